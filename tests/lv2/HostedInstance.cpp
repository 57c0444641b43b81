/*
 * Hosts the built LV2 plug-in in-process through lilv for tests. The constructor supplies URID
 * mapping plus block-size and sample-rate options, instantiates the plug-in, connects a buffer to
 * every port and activates it. setParameter only queues changes; they reach the plug-in when run()
 * forges them into the atom input as patch:Set messages before processing a block. Results are
 * read back by asking the plug-in to save its state, catching the one string the wrapper writes,
 * unpacking it from JUCE's text encoding and binary XML header, and searching the XML for a
 * parameter's value. The methods other than isValid expect a successfully created instance.
 */
#include "lv2/HostedInstance.h"

#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace orvenna::lv2test
{
namespace
{
// 16384 bytes per atom port: 2048 64-bit words, and the capacity given both to the forge and to
// each output sequence.
constexpr std::size_t atomBufferBytes = 16384;

// The wrapper stores the processor's state with JUCE's own text encoding of binary data
// (MemoryBlock::toBase64Encoding): the byte count, a dot, then six bits per character from this
// alphabet, packed from the lowest bit of the first byte upwards.
std::string decodeJuceBase64 (const std::string& text)
{
    static const std::string alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
    const auto dot = text.find ('.');
    if (dot == std::string::npos)
        return {};

    // The decimal count before the dot sizes the result. Bits that would land past it are dropped,
    // and bytes no character reaches stay zero.
    std::string bytes (std::strtoul (text.c_str(), nullptr, 10), '\0');
    std::size_t bit = 0;

    for (auto c = text.begin() + static_cast<std::ptrdiff_t> (dot) + 1; c != text.end(); ++c)
    {
        const auto digit = alphabet.find (*c);
        // Each character adds six bits, lowest first. The first fills bits 0 to 5 of byte 0. The
        // second fills bits 6 and 7 of byte 0, then bits 0 to 3 of byte 1. So four characters make
        // three bytes.
        for (int b = 0; b < 6; ++b, ++bit)
            if (((digit >> b) & 1) != 0 && bit / 8 < bytes.size())
                bytes[bit / 8] = static_cast<char> (bytes[bit / 8] | (1 << (bit % 8)));
    }

    return bytes;
}

// The processor's state is JUCE's binary wrapping of XML: 4 bytes of magic number, 4 bytes of
// length, then the text.
std::string xmlOfProcessorState (const std::string& blob)
{
    constexpr std::size_t headerBytes = 8;
    // A blob of eight bytes or fewer has no text after the header and gives an empty string.
    if (blob.size() <= headerBytes)
        return {};

    const auto text = blob.substr (headerBytes);
    // The text ends at its first NUL, so a terminator stored in the blob is not part of the XML.
    return text.substr (0, text.find ('\0'));
}

struct StateCapture
{
    LV2_URID key;
    std::string value;
};

// Store callback for the state interface's save. It keeps only the value stored under the wanted
// key and reports success for every key, so the plug-in goes on saving all its properties.
LV2_State_Status captureStateValue (LV2_State_Handle handle, std::uint32_t key, const void* value, std::size_t size,
                                    std::uint32_t, std::uint32_t)
{
    auto& capture = *static_cast<StateCapture*> (handle);
    // strnlen bounds the copy by the given size and stops at a NUL, so a stored terminating zero
    // does not end up in the string.
    if (key == capture.key)
        capture.value.assign (static_cast<const char*> (value), strnlen (static_cast<const char*> (value), size));

    return LV2_STATE_SUCCESS;
}
} // namespace

LV2_URID UridMap::map (const std::string& uri)
{
    // ids.size() is read before the insert, so new URIs get 1, 2, 3 and so on, and 0 is never
    // handed out. A URI already present keeps its first id, because emplace does not overwrite.
    const auto [entry, inserted] = ids.emplace (uri, static_cast<LV2_URID> (ids.size() + 1));
    return entry->second;
}

LV2_URID UridMap::mapCallback (LV2_URID_Map_Handle handle, const char* uri)
{
    return static_cast<UridMap*> (handle)->map (uri);
}

HostedInstance::HostedInstance (const BuiltBundle& bundleToHost, double sampleRate)
    : bundle (bundleToHost),
      sampleRateOption (static_cast<float> (sampleRate)),
      mapFeature { LV2_URID__map, urids.feature() },
      optionsFeature { LV2_OPTIONS__options, nullptr },
      boundedBlockFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr }
{
    const auto intType = urids.map (LV2_ATOM__Int);
    // The min and max block lengths both point at the same value, promising the plug-in that every
    // block is exactly blockSize frames. The last entry terminates the array.
    options = {
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (std::int32_t), intType, &maxBlockLength },
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__minBlockLength), sizeof (std::int32_t), intType, &maxBlockLength },
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_PARAMETERS__sampleRate), sizeof (float), urids.map (LV2_ATOM__Float),
          &sampleRateOption },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr }
    };
    // Set only after options is filled, since the feature must point at the vector's final
    // storage. features is null-terminated as lilv expects.
    optionsFeature.data = options.data();
    features = { &mapFeature, &optionsFeature, &boundedBlockFeature, nullptr };
    lv2_atom_forge_init (&forge, urids.feature());

    // If the plug-in is missing or instantiation fails, instance stays null: isValid() reports
    // false and the destructor does nothing.
    if (bundle.plugin() == nullptr)
        return;

    instance = lilv_plugin_instantiate (bundle.plugin(), sampleRate, features.data());
    if (instance == nullptr)
        return;

    // Ports are connected before activation.
    connectPorts();
    lilv_instance_activate (instance);
}

HostedInstance::~HostedInstance()
{
    if (instance == nullptr)
        return;

    lilv_instance_deactivate (instance);
    lilv_instance_free (instance);
}

void HostedInstance::connectPorts()
{
    const auto* plugin = bundle.plugin();
    const auto numPorts = lilv_plugin_get_num_ports (plugin);
    const auto audioPort = bundle.uri (LV2_CORE__AudioPort);
    const auto controlPort = bundle.uri (LV2_CORE__ControlPort);
    const auto atomPort = bundle.uri (LV2_ATOM__AtomPort);
    const auto inputPort = bundle.uri (LV2_CORE__InputPort);

    std::vector<float> defaults (numPorts);
    // Fills only the defaults; a port without a default comes back as NaN.
    lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, defaults.data());

    // Reserved up front: the plug-in keeps the addresses it is given.
    audioBuffers.reserve (numPorts);
    atomBuffers.reserve (numPorts);
    // One slot per port, indexed by port number, so each control port is given the slot for its
    // own index.
    controlValues.assign (numPorts, 0.0f);

    for (std::uint32_t index = 0; index < numPorts; ++index)
    {
        const auto* port = lilv_plugin_get_port_by_index (plugin, index);
        void* data = nullptr;

        if (lilv_port_is_a (plugin, port, audioPort.get()))
        {
            // Each audio port gets its own zeroed block of blockSize samples, so run() processes
            // silence.
            data = audioBuffers.emplace_back (blockSize, 0.0f).data();
        }
        else if (lilv_port_is_a (plugin, port, controlPort.get()))
        {
            // A described default is used where there is one, otherwise 0.
            controlValues[index] = std::isnan (defaults[index]) ? 0.0f : defaults[index];
            data = &controlValues[index];
        }
        else if (lilv_port_is_a (plugin, port, atomPort.get()))
        {
            auto& buffer = atomBuffers.emplace_back();
            // Remembered so writeInputSequence can pick the input and run() can reset only the
            // outputs.
            buffer.isInput = lilv_port_is_a (plugin, port, inputPort.get());
            buffer.words.assign (atomBufferBytes / sizeof (std::uint64_t), 0);
            data = buffer.words.data();
        }

        // Ports of any other type are connected with null.
        lilv_instance_connect_port (instance, index, data);
    }
}

void HostedInstance::setParameter (const std::string& parameterUri, float value)
{
    // The URI is mapped now, but nothing is sent until the next run(). Several calls queue several
    // messages, which are sent in call order.
    pending.push_back ({ urids.map (parameterUri), value });
}

void HostedInstance::writeInputSequence()
{
    // The atom input is the control port that carries patch messages.
    const auto input = std::find_if (atomBuffers.begin(), atomBuffers.end(), [] (const auto& b) { return b.isInput; });
    // The buffer is rewritten from its start on every run, so earlier messages are never delivered
    // twice.
    lv2_atom_forge_set_buffer (&forge, reinterpret_cast<std::uint8_t*> (input->words.data()), atomBufferBytes);

    LV2_Atom_Forge_Frame sequence;
    lv2_atom_forge_sequence_head (&forge, &sequence, 0);

    for (const auto& set : pending)
    {
        LV2_Atom_Forge_Frame object;
        // Every message is stamped at frame 0, so all take effect from the block's start.
        lv2_atom_forge_frame_time (&forge, 0);
        lv2_atom_forge_object (&forge, &object, 0, urids.map (LV2_PATCH__Set));
        lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__property));
        lv2_atom_forge_urid (&forge, set.property);
        lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__value));
        lv2_atom_forge_float (&forge, set.value);
        lv2_atom_forge_pop (&forge, &object);
    }

    lv2_atom_forge_pop (&forge, &sequence);
    // With the queue cleared, a run without new calls sends an empty sequence.
    pending.clear();
}

void HostedInstance::run()
{
    writeInputSequence();

    // An output sequence starts as an empty chunk of the buffer's capacity.
    for (auto& buffer : atomBuffers)
    {
        if (buffer.isInput)
            continue;

        auto* atom = reinterpret_cast<LV2_Atom*> (buffer.words.data());
        // The plug-in replaces size with what it wrote, so the capacity is restored before each
        // block: 16384 minus the 8-byte atom header gives 16376.
        atom->size = static_cast<std::uint32_t> (atomBufferBytes - sizeof (LV2_Atom));
        atom->type = urids.map (LV2_ATOM__Chunk);
    }

    lilv_instance_run (instance, blockSize);
}

bool HostedInstance::applyPreset (const std::string& presetUri)
{
    // Reads the preset's state from the bundle's world by its URI; an unknown URI yields null, so
    // the call returns false.
    auto* state = lilv_state_new_from_world (bundle.world(), urids.feature(), bundle.uri (presetUri).get());
    if (state == nullptr)
        return false;

    lilv_state_restore (state, instance, nullptr, nullptr, 0, features.data());
    lilv_state_free (state);
    return true;
}

std::string HostedInstance::savedStateText()
{
    const auto* stateInterface =
        static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));
    if (stateInterface == nullptr)
        return {};

    // The wrapper stores the processor's whole state as one string under this key.
    StateCapture capture { urids.map (std::string (ORVENNA_LV2_URI) + ":StateString"), {} };
    // save calls captureStateValue once per stored property; only the StateString value is kept.
    stateInterface->save (lilv_instance_get_handle (instance), captureStateValue, &capture,
                          LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features.data());
    return xmlOfProcessorState (decodeJuceBase64 (capture.value));
}

std::optional<float> HostedInstance::savedParameterValue (const std::string& id)
{
    const auto xml = savedStateText();
    // Matches the attribute text as JUCE writes it, id first and then value; strtof stops at the
    // closing quote. Empty or unmatched XML gives nullopt.
    const auto element = "<PARAM id=\"" + id + "\" value=\"";
    const auto at = xml.find (element);
    if (at == std::string::npos)
        return std::nullopt;

    return std::strtof (xml.c_str() + at + element.size(), nullptr);
}

} // namespace orvenna::lv2test
