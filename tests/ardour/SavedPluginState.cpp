/*
 * Reads and rewrites the XML state the processor saved in an Ardour session named "orvenna", for
 * VST3 or LV2. findPlace locates the encoded text: the session file's <chunk> element for VST3, or
 * the StateString literal in the LV2 state.ttl. stateBytes decodes that text, either standard
 * base64 followed by extracting the VST3 component state, or the framework's
 * "<bytes>.<characters>" encoding. readXmlBlock then splits the "VC2!" block into the XML and the
 * bytes that follow it. writeSavedState takes the same path, swaps the XML and re-encodes each
 * layer in reverse order. It splices the result over the old span, so the rest of the file keeps
 * its bytes. A failure at any step gives nullopt or false.
 */
#include "SavedPluginState.h"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string_view>

namespace orvenna::ardourtest
{
namespace
{
namespace fs = std::filesystem;

const fs::path sessionFileName = "orvenna.ardour";

// Binary mode keeps the text byte for byte, so offsets found in it match the file; nullopt only
// when the file cannot be opened.
std::optional<std::string> readText (const fs::path& path)
{
    std::ifstream in (path, std::ios::binary);
    if (! in)
        return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Truncates and rewrites the whole file; the result reports whether the stream is still good after
// writing.
bool writeText (const fs::path& path, const std::string& text)
{
    std::ofstream out (path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool> (out);
}

/** Where the text between the first `open` and the `close` after it lies. */
struct Span
{
    // npos marks "not found", so callers test start rather than length.
    std::size_t start = std::string::npos;
    std::size_t length = 0;
};

// Only the first `open` counts: in "a<x>b</x>" with "<x>" and "</x>" the span starts at 4 with
// length 1; a missing `close` also gives the empty Span.
Span findBetween (const std::string& text, const std::string& open, const std::string& close)
{
    const auto begin = text.find (open);
    if (begin == std::string::npos)
        return {};
    const auto start = begin + open.size();
    const auto end = text.find (close, start);
    return end == std::string::npos ? Span {} : Span { start, end - start };
}

// A 6-bit alphabet read as a stream of bits. RFC 4648 base64 (VST3 chunks in Ardour's session
// file) takes each byte's bits from the highest; the framework's own encoding (its LV2 state
// string, "<bytes>.<characters>") from the lowest, with its own alphabet and no padding.
struct Alphabet
{
    std::string_view characters;
    bool lowestBitFirst;
};

constexpr Alphabet standardBase64 { "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/", false };
constexpr Alphabet frameworkBase64 { ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+", true };

// index counts bits across the whole string; byte index / 8 gives bit 0 as its lowest or highest
// bit depending on the order.
int bitAt (const std::string& bytes, std::size_t index, bool lowestBitFirst)
{
    const auto byte = static_cast<unsigned char> (bytes[index / 8]);
    const auto shift = lowestBitFirst ? index % 8 : 7 - index % 8;
    return (byte >> shift) & 1;
}

// Reads six bits per character, padding past the end with zero bits: one byte 0xFF in the standard
// alphabet gives 111111 (63, '/'), then 110000 (48, 'w'), then "==" to make the length a multiple
// of four.
std::string encode (const std::string& bytes, const Alphabet& alphabet)
{
    const auto numBits = bytes.size() * 8;
    std::string text;
    for (std::size_t first = 0; first < numBits; first += 6)
    {
        int value = 0;
        for (std::size_t bit = 0; bit < 6; ++bit)
        {
            const auto set = first + bit < numBits && bitAt (bytes, first + bit, alphabet.lowestBitFirst);
            value |= set << (alphabet.lowestBitFirst ? bit : 5 - bit);
        }
        text += alphabet.characters[static_cast<std::size_t> (value)];
    }
    // Only standard base64 is padded; the framework form carries its byte count in front instead.
    if (! alphabet.lowestBitFirst)
        text.append ((4 - text.size() % 4) % 4, '=');
    return text;
}

// numBytes fixes the output size, so surplus bits are dropped and missing ones stay zero; '=' and
// whitespace are skipped, and any other character outside the alphabet fails.
std::optional<std::string> decode (const std::string& text, const Alphabet& alphabet, std::size_t numBytes)
{
    std::string bytes (numBytes, '\0');
    std::size_t bitIndex = 0;
    for (const auto c : text)
    {
        if (c == '=' || c == '\n' || c == '\r' || c == ' ')
            continue;
        const auto value = alphabet.characters.find (c);
        if (value == std::string_view::npos)
            return std::nullopt;
        for (std::size_t bit = 0; bit < 6; ++bit, ++bitIndex)
        {
            if (bitIndex / 8 >= numBytes || ! ((value >> (alphabet.lowestBitFirst ? bit : 5 - bit)) & 1))
                continue;
            const auto shift = alphabet.lowestBitFirst ? bitIndex % 8 : 7 - bitIndex % 8;
            bytes[bitIndex / 8] = static_cast<char> (bytes[bitIndex / 8] | (1 << shift));
        }
    }
    return bytes;
}

// The byte count is the alphabet characters times six, over eight, rounded down: "/w==" has 2 such
// characters, 12 bits, so 1 byte.
std::optional<std::string> decodeStandard (const std::string& text)
{
    std::size_t numCharacters = 0;
    for (const auto c : text)
        numCharacters += standardBase64.characters.find (c) != std::string_view::npos;
    return decode (text, standardBase64, numCharacters * 6 / 8);
}

// The digits before the dot are the byte count; no dot, or nothing before it, fails.
std::optional<std::string> decodeFramework (const std::string& text)
{
    const auto dot = text.find ('.');
    if (dot == std::string::npos || dot == 0)
        return std::nullopt;
    return decode (text.substr (dot + 1), frameworkBase64, std::stoul (text.substr (0, dot)));
}

std::string encodeFramework (const std::string& bytes)
{
    return std::to_string (bytes.size()) + "." + encode (bytes, frameworkBase64);
}

// Assembles numBytes bytes from `at`, lowest first; callers check bounds beforehand.
std::uint64_t readLittleEndian (const std::string& bytes, std::size_t at, std::size_t numBytes)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < numBytes; ++i)
        value |= std::uint64_t (static_cast<unsigned char> (bytes[at + i])) << (8 * i);
    return value;
}

// The inverse: littleEndian (1, 4) gives the bytes 01 00 00 00.
std::string littleEndian (std::uint64_t value, std::size_t numBytes)
{
    std::string bytes;
    for (std::size_t i = 0; i < numBytes; ++i)
        bytes += static_cast<char> ((value >> (8 * i)) & 0xff);
    return bytes;
}

// The processor's state: the framework's binary XML ("VC2!", the text's length, the text, a zero
// byte). A VST3 wrapper follows it with its own private data, kept here as it is.
const std::string xmlMagic = "VC2!";

struct XmlBlock
{
    std::string xml;
    std::string after;
};

// Layout: magic, 4-byte length, the XML, one byte, then whatever follows; the length must leave
// room for that byte, which is dropped here and written as zero by xmlBlockBytes.
std::optional<XmlBlock> readXmlBlock (const std::string& bytes)
{
    if (bytes.size() < 8 || bytes.compare (0, 4, xmlMagic) != 0)
        return std::nullopt;
    const auto length = readLittleEndian (bytes, 4, 4);
    if (8 + length + 1 > bytes.size())
        return std::nullopt;
    return XmlBlock { bytes.substr (8, length), bytes.substr (8 + length + 1) };
}

// The length field is recomputed from the current XML, so edited text of any length stays
// consistent.
std::string xmlBlockBytes (const XmlBlock& block)
{
    return xmlMagic + littleEndian (block.xml.size(), 4) + block.xml + '\0' + block.after;
}

// A VST3 preset chunk ("VST3", version, class ID, the chunk list's offset; the component state;
// the list "List", count, and per entry its ID, offset and size). Ardour's holds the component
// state alone, at offset 48.
constexpr std::size_t vst3HeaderSize = 48;

// The list offset is the 8 bytes at 40; the list must hold exactly one "Comp" entry at offset 48.
// A 100-byte component, for example, puts the list at 148.
std::optional<std::string> vst3ComponentState (const std::string& chunk)
{
    if (chunk.size() < vst3HeaderSize || chunk.compare (0, 4, "VST3") != 0)
        return std::nullopt;
    const auto list = readLittleEndian (chunk, 40, 8);
    if (list + 8 + 20 > chunk.size() || chunk.compare (list, 4, "List") != 0 || readLittleEndian (chunk, list + 4, 4) != 1
        || chunk.compare (list + 8, 4, "Comp") != 0 || readLittleEndian (chunk, list + 12, 8) != vst3HeaderSize)
        return std::nullopt;
    // The entry's size field gives the length; substr stops at the chunk's end if it overstates
    // it.
    return chunk.substr (vst3HeaderSize, readLittleEndian (chunk, list + 20, 8));
}

// Keeps the old header's first 40 bytes (magic, version, class ID) and moves the list to just
// after the new component.
std::string vst3Chunk (const std::string& header, const std::string& component)
{
    return header.substr (0, 40) + littleEndian (vst3HeaderSize + component.size(), 8) + component + "List" + littleEndian (1, 4)
           + "Comp" + littleEndian (vst3HeaderSize, 8) + littleEndian (component.size(), 8);
}

/** Where the state's text is kept in a file, and how it reads as the processor's XML block. */
struct StatePlace
{
    // The file to write back, its whole text, and the span of the encoded state within it.
    fs::path file;
    std::string text;
    Span span;
};

/** The text of `file` and where in it the state stands, between `open` and `close`. */
std::optional<StatePlace> placeBetween (const fs::path& file, const std::string& open, const std::string& close)
{
    auto text = readText (file);
    if (! text)
        return std::nullopt;
    const auto span = findBetween (*text, open, close);
    if (span.start == std::string::npos)
        return std::nullopt;
    return StatePlace { file, std::move (*text), span };
}

// Takes the first <chunk> in the session file, which fits a session with a single instance.
std::optional<StatePlace> findVst3Place (const fs::path& sessionFolder)
{
    return placeBetween (sessionFolder / sessionFileName, "<chunk>", "</chunk>");
}

std::optional<StatePlace> findLv2Place (const fs::path& sessionFolder)
{
    const auto folder = lv2StateFolder (sessionFolder);
    if (! folder)
        return std::nullopt;
    // The literal ends at the next quote; neither alphabet contains one, so encoded text cannot
    // end it early.
    return placeBetween (sessionFolder / *folder / "state.ttl", ":StateString> \"", "\"");
}

std::optional<StatePlace> findPlace (const fs::path& sessionFolder, const std::string& format)
{
    return format == "VST3" ? findVst3Place (sessionFolder) : findLv2Place (sessionFolder);
}

std::optional<std::string> stateBytes (const StatePlace& place, const std::string& format)
{
    const auto encoded = place.text.substr (place.span.start, place.span.length);
    if (format != "VST3")
        return decodeFramework (encoded);
    const auto chunk = decodeStandard (encoded);
    // VST3 needs two layers: base64 to the preset chunk, then the component state inside it.
    return chunk ? vst3ComponentState (*chunk) : std::nullopt;
}

} // namespace

std::optional<fs::path> lv2StateFolder (const fs::path& sessionFolder)
{
    const auto session = readText (sessionFolder / sessionFileName);
    if (! session)
        return std::nullopt;
    const auto stateDir = findBetween (*session, "state-dir=\"", "\"");
    if (stateDir.start == std::string::npos)
        return std::nullopt;
    const auto name = session->substr (stateDir.start, stateDir.length);

    // Ardour keeps each LV2 instance's states in plugins/<its processor's id>/.
    std::error_code error;
    for (const auto& instance : fs::directory_iterator (sessionFolder / "plugins", error))
        if (fs::exists (instance.path() / name / "state.ttl"))
            return fs::relative (instance.path() / name, sessionFolder);
    return std::nullopt;
}

// Each stage runs only when the one before it succeeded; the first failure makes the result
// nullopt.
std::optional<std::string> readSavedState (const fs::path& sessionFolder, const std::string& format)
{
    const auto place = findPlace (sessionFolder, format);
    const auto bytes = place ? stateBytes (*place, format) : std::nullopt;
    const auto block = bytes ? readXmlBlock (*bytes) : std::nullopt;
    return block ? std::optional<std::string> (block->xml) : std::nullopt;
}

bool writeSavedState (const fs::path& sessionFolder, const std::string& format, const std::string& xml)
{
    auto place = findPlace (sessionFolder, format);
    const auto bytes = place ? stateBytes (*place, format) : std::nullopt;
    auto block = bytes ? readXmlBlock (*bytes) : std::nullopt;
    if (! block)
        return false;

    // Only the XML changes; the bytes after the block, such as a VST3 wrapper's own data, are
    // kept.
    block->xml = xml;
    const auto newBytes = xmlBlockBytes (*block);
    std::string encoded;
    if (format == "VST3")
    {
        const auto encodedChunk = place->text.substr (place->span.start, place->span.length);
        // The dereference holds because stateBytes already decoded this same text for this place.
        encoded = encode (vst3Chunk (*decodeStandard (encodedChunk), newBytes), standardBase64);
    }
    else
    {
        encoded = encodeFramework (newBytes);
    }

    // Replaces only the encoded span, so the surrounding session or Turtle text stays as it was.
    place->text.replace (place->span.start, place->span.length, encoded);
    return writeText (place->file, place->text);
}

} // namespace orvenna::ardourtest
