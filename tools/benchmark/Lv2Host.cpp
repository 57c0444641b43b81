/*
 * Hosts LV2 plug-ins through lilv. Lv2World loads either every installed bundle or one bundle
 * folder, and Lv2Plugin instantiates a plug-in from it by URI, passing a URID map and options for
 * block length and sample rate. Control ports are fixed to values held in the state, atom ports
 * get fixed-size buffers, and audio ports are connected to the caller's buffers on each process
 * call. Values queued by setParameter are written as patch:Set messages into the input atom ports
 * on the next process call, then dropped. Both classes keep their lilv data in a private State
 * behind a unique_ptr.
 */
#include "benchmark/Lv2Host.h"

#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/parameters/parameters.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace orvenna::lv2host
{
namespace
{
// Above the largest rsz:minimumSize a JUCE plug-in asks for.
constexpr std::size_t atomBufferBytes = 32768;

struct NodeDeleter
{
    // Lets Node own a LilvNode, so each node made for a look-up is freed when it goes out of
    // scope.
    void operator() (LilvNode* node) const { lilv_node_free (node); }
};
using Node = std::unique_ptr<LilvNode, NodeDeleter>;

/** Maps URIs to URIDs the way an LV2 host does. */
class UridMap
{
public:
    LV2_URID map (const std::string& uri)
    {
        // emplace leaves an existing entry alone, so a URI keeps its first ID: mapping a, b, then
        // a again gives 1, 2, 1. IDs start at 1 because 0 means no URID in LV2.
        const auto [entry, inserted] = ids.emplace (uri, static_cast<LV2_URID> (ids.size() + 1));
        return entry->second;
    }

    LV2_URID_Map* feature() { return &mapFeature; }

private:
    static LV2_URID mapCallback (LV2_URID_Map_Handle handle, const char* uri)
    {
        return static_cast<UridMap*> (handle)->map (uri);
    }

    std::unordered_map<std::string, LV2_URID> ids;
    // The feature's handle is this object, so a UridMap must not move once the feature has been
    // handed out.
    LV2_URID_Map mapFeature { this, mapCallback };
};
} // namespace

struct Lv2World::State
{
    LilvWorld* world = lilv_world_new();

    State() = default;
    ~State() { lilv_world_free (world); }
    State (const State&) = delete;
    State& operator= (const State&) = delete;

    /** The plug-in with this URI, or null when the world does not know it. */
    const LilvPlugin* findPlugin (const std::string& uri) const
    {
        const Node node (lilv_new_uri (world, uri.c_str()));
        return lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), node.get());
    }
};

Lv2World::Lv2World() : worldState (std::make_unique<State>())
{
    lilv_world_load_all (worldState->world);
}

Lv2World::Lv2World (const std::string& bundleFolder) : worldState (std::make_unique<State>())
{
    const Node bundle (lilv_new_file_uri (worldState->world, nullptr, bundleFolder.c_str()));
    lilv_world_load_bundle (worldState->world, bundle.get());
}

Lv2World::~Lv2World() = default;

struct Lv2Plugin::State
{
    State (const Lv2World::State& world, const std::string& uri, double sampleRate, int maxBlockSize);
    ~State();
    State (const State&) = delete;
    State& operator= (const State&) = delete;

    struct AtomBuffer
    {
        bool isInput = false;
        std::vector<std::uint64_t> words; // 64-bit words keep the atoms aligned
    };

    struct PendingSet
    {
        LV2_URID property;
        float value;
    };

    void connectPorts (LilvWorld* world, const LilvPlugin& plugin);
    void writeInputSequence (AtomBuffer& buffer);
    void process (const float* const* input, float* const* output, int numFrames);

    UridMap urids;
    // Mapped once, so that a block costs no look-up.
    const LV2_URID chunkType = urids.map (LV2_ATOM__Chunk);
    const LV2_URID patchSet = urids.map (LV2_PATCH__Set);
    const LV2_URID patchProperty = urids.map (LV2_PATCH__property);
    const LV2_URID patchValue = urids.map (LV2_PATCH__value);
    // Both the minimum and maximum block length options point at this one value, so the plug-in is
    // told the two are equal.
    std::int32_t maxBlockLength;
    float sampleRateOption;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature;
    LV2_Feature optionsFeature;
    LV2_Feature boundedBlockFeature;
    // Null-terminated, as lilv_plugin_instantiate expects; the entries point at members of this
    // State, which is why it cannot be copied.
    std::vector<const LV2_Feature*> features;
    LV2_Atom_Forge forge;

    LilvInstance* instance = nullptr;
    std::vector<std::uint32_t> audioInputs;
    std::vector<std::uint32_t> audioOutputs;
    std::vector<float> controlValues;
    std::vector<AtomBuffer> atomBuffers;
    std::vector<PendingSet> pending;
};

Lv2Plugin::State::State (const Lv2World::State& world, const std::string& uri, double sampleRate, int maxBlockSize)
    : maxBlockLength (maxBlockSize),
      sampleRateOption (static_cast<float> (sampleRate)),
      mapFeature { LV2_URID__map, urids.feature() },
      optionsFeature { LV2_OPTIONS__options, nullptr },
      boundedBlockFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr }
{
    const auto intType = urids.map (LV2_ATOM__Int);
    options = {
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (std::int32_t), intType, &maxBlockLength },
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__minBlockLength), sizeof (std::int32_t), intType, &maxBlockLength },
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_PARAMETERS__sampleRate), sizeof (float), urids.map (LV2_ATOM__Float),
          &sampleRateOption },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr }
    };
    optionsFeature.data = options.data();
    features = { &mapFeature, &optionsFeature, &boundedBlockFeature, nullptr };
    lv2_atom_forge_init (&forge, urids.feature());

    const auto* plugin = world.findPlugin (uri);
    if (plugin == nullptr)
        return;

    // If the plug-in is missing or instantiation fails, instance stays null and isValid reports
    // false.
    instance = lilv_plugin_instantiate (plugin, sampleRate, features.data());
    if (instance == nullptr)
        return;

    connectPorts (world.world, *plugin);
    // Only a plug-in with exactly numChannels audio inputs and outputs is kept; any other is freed
    // and left invalid, so process can index both lists by channel.
    if (audioInputs.size() != std::size_t { numChannels } || audioOutputs.size() != std::size_t { numChannels })
    {
        lilv_instance_free (instance);
        instance = nullptr;
        return;
    }
    lilv_instance_activate (instance);
}

Lv2Plugin::State::~State()
{
    // instance is non-null only after lilv_instance_activate ran in the constructor, so
    // deactivation always pairs with an activation.
    if (instance == nullptr)
        return;

    lilv_instance_deactivate (instance);
    lilv_instance_free (instance);
}

void Lv2Plugin::State::connectPorts (LilvWorld* world, const LilvPlugin& plugin)
{
    const auto uri = [world] (const char* text) { return Node (lilv_new_uri (world, text)); };
    const auto audioPort = uri (LV2_CORE__AudioPort);
    const auto controlPort = uri (LV2_CORE__ControlPort);
    const auto atomPort = uri (LV2_ATOM__AtomPort);
    const auto inputPort = uri (LV2_CORE__InputPort);

    const auto numPorts = lilv_plugin_get_num_ports (&plugin);
    std::vector<float> defaults (numPorts);
    // Ports without a default come back as NaN and are set to 0 below.
    lilv_plugin_get_port_ranges_float (&plugin, nullptr, nullptr, defaults.data());

    // Sized up front: the plug-in keeps the addresses it is given.
    controlValues.assign (numPorts, 0.0f);
    // Reserving one buffer per port means emplace_back below never reallocates, so no AtomBuffer
    // moves after its words are connected.
    atomBuffers.reserve (numPorts);

    for (std::uint32_t index = 0; index < numPorts; ++index)
    {
        const auto* port = lilv_plugin_get_port_by_index (&plugin, index);
        const bool isInput = lilv_port_is_a (&plugin, port, inputPort.get());

        if (lilv_port_is_a (&plugin, port, audioPort.get()))
        {
            (isInput ? audioInputs : audioOutputs).push_back (index);
        }
        else if (lilv_port_is_a (&plugin, port, controlPort.get()))
        {
            controlValues[index] = std::isnan (defaults[index]) ? 0.0f : defaults[index];
            lilv_instance_connect_port (instance, index, &controlValues[index]);
        }
        else if (lilv_port_is_a (&plugin, port, atomPort.get()))
        {
            auto& buffer = atomBuffers.emplace_back();
            buffer.isInput = isInput;
            buffer.words.assign (atomBufferBytes / sizeof (std::uint64_t), 0);
            lilv_instance_connect_port (instance, index, buffer.words.data());
        }
        else
        {
            lilv_instance_connect_port (instance, index, nullptr);
        }
    }
}

void Lv2Plugin::State::writeInputSequence (AtomBuffer& buffer)
{
    // Each block, the forge writes from the start of the buffer, up to its full capacity.
    lv2_atom_forge_set_buffer (&forge, reinterpret_cast<std::uint8_t*> (buffer.words.data()), atomBufferBytes);

    LV2_Atom_Forge_Frame sequence;
    lv2_atom_forge_sequence_head (&forge, &sequence, 0);

    for (const auto& set : pending)
    {
        LV2_Atom_Forge_Frame object;
        // Every change is stamped at frame 0, so all of them take effect at the start of the
        // block, in the order they were queued.
        lv2_atom_forge_frame_time (&forge, 0);
        lv2_atom_forge_object (&forge, &object, 0, patchSet);
        lv2_atom_forge_key (&forge, patchProperty);
        lv2_atom_forge_urid (&forge, set.property);
        lv2_atom_forge_key (&forge, patchValue);
        lv2_atom_forge_float (&forge, set.value);
        lv2_atom_forge_pop (&forge, &object);
    }

    lv2_atom_forge_pop (&forge, &sequence);
}

void Lv2Plugin::State::process (const float* const* input, float* const* output, int numFrames)
{
    // Every input atom port receives the same pending changes; they are cleared only after all
    // ports are written, and are not sent again.
    for (auto& buffer : atomBuffers)
    {
        if (buffer.isInput)
        {
            writeInputSequence (buffer);
        }
        else
        {
            // An output sequence starts as an empty chunk of the buffer's capacity.
            auto* atom = reinterpret_cast<LV2_Atom*> (buffer.words.data());
            // Reset each block because the plug-in overwrites size with what it wrote; the
            // capacity excludes the atom header itself.
            atom->size = static_cast<std::uint32_t> (atomBufferBytes - sizeof (LV2_Atom));
            atom->type = chunkType;
        }
    }
    pending.clear();

    // Reconnected every block because the caller may pass different buffers each time; the plug-in
    // must be valid, or instance and the port lists are empty.
    for (std::size_t channel = 0; channel < numChannels; ++channel)
    {
        // A plug-in never writes to an input port; lilv's connection just takes any pointer.
        lilv_instance_connect_port (instance, audioInputs[channel], const_cast<float*> (input[channel]));
        lilv_instance_connect_port (instance, audioOutputs[channel], output[channel]);
    }

    lilv_instance_run (instance, static_cast<std::uint32_t> (numFrames));
}

Lv2Plugin::Lv2Plugin (const Lv2World& world, const std::string& uri, double sampleRate, int maxBlockSize)
    : pluginState (std::make_unique<State> (world.state(), uri, sampleRate, maxBlockSize))
{
}

Lv2Plugin::~Lv2Plugin() = default;

bool Lv2Plugin::isValid() const
{
    return pluginState->instance != nullptr;
}

void Lv2Plugin::setParameter (const std::string& parameterUri, float value)
{
    // The value is only queued: it reaches the plug-in as a patch:Set on the next process call.
    // Setting the same URI twice sends both, with the later one last.
    pluginState->pending.push_back ({ pluginState->urids.map (parameterUri), value });
}

void Lv2Plugin::process (const float* const* input, float* const* output, int numFrames)
{
    pluginState->process (input, output, numFrames);
}

} // namespace orvenna::lv2host
