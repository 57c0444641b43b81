/*
 * Reads 32-bit float WAV files and raw stereo float files into interleaved sample vectors, then
 * measures them by peak, RMS level, onset hits and bit-exact differences. readFloatWav walks the
 * RIFF chunks. It notes from the "fmt " chunk whether the samples are 32-bit floats, and it
 * returns at the first "data" chunk that comes after it. Any malformed or non-float input yields
 * an empty FloatWav. The measures read only the samples, except countHits, which also needs the
 * channel count and the rate.
 */
#include "FloatWav.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace orvenna::ardourtest
{
namespace
{
// Copies four bytes in the host's byte order; callers keep at + 4 within the vector, which the
// chunk loop's at + 8 bound ensures for the size field.
std::uint32_t readU32 (const std::vector<char>& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    std::memcpy (&value, bytes.data() + at, sizeof (value));
    return value;
}

std::uint16_t readU16 (const std::vector<char>& bytes, std::size_t at)
{
    std::uint16_t value = 0;
    std::memcpy (&value, bytes.data() + at, sizeof (value));
    return value;
}

// The WAVE format tags for IEEE float and for the extensible header, whose subformat then decides.
constexpr std::uint16_t formatFloat = 3;
constexpr std::uint16_t formatExtensible = 0xfffe;
} // namespace

FloatWav readFloatWav (const std::filesystem::path& file)
{
    std::ifstream stream (file, std::ios::binary);
    const std::vector<char> bytes ((std::istreambuf_iterator<char> (stream)), std::istreambuf_iterator<char>());
    FloatWav wav;

    // Too short, or not RIFF/WAVE: the empty default, with zero channels and no samples.
    if (bytes.size() < 12 || std::memcmp (bytes.data(), "RIFF", 4) != 0 || std::memcmp (bytes.data() + 8, "WAVE", 4) != 0)
        return wav;

    bool isFloat = false;

    // Each chunk is a 4-byte ID, a 4-byte size and its body; the loop stops when no full chunk
    // header is left.
    for (std::size_t at = 12; at + 8 <= bytes.size();)
    {
        const auto size = static_cast<std::size_t> (readU32 (bytes, at + 4));
        const auto body = at + 8;

        // A chunk that claims more bytes than the file holds rejects the whole file rather than
        // reading it short.
        if (body + size > bytes.size())
            return {};

        if (std::memcmp (bytes.data() + at, "fmt ", 4) == 0 && size >= 16)
        {
            const auto format = readU16 (bytes, body);
            // With an extensible header, the subformat's first two bytes sit 24 bytes into the fmt
            // body; bits per sample sit at 14.
            const auto subFormat = size >= 26 ? readU16 (bytes, body + 24) : format;
            isFloat = readU16 (bytes, body + 14) == 32
                      && (format == formatFloat || (format == formatExtensible && subFormat == formatFloat));
            wav.numChannels = readU16 (bytes, body + 2);
            wav.sampleRate = static_cast<int> (readU32 (bytes, body + 4));
        }
        else if (std::memcmp (bytes.data() + at, "data", 4) == 0 && isFloat)
        {
            // Rounds down to whole floats, so a 10-byte body gives 2 samples; a data chunk before
            // any float fmt chunk is skipped.
            wav.samples.resize (size / sizeof (float));
            std::memcpy (wav.samples.data(), bytes.data() + body, wav.samples.size() * sizeof (float));
            return wav;
        }

        // Odd-sized bodies are padded to even length: a 3-byte chunk at 12 has its body at 20, and
        // the next chunk starts at 24.
        at = body + size + (size & 1);
    }

    return {};
}

FloatWav readRawStereo (const std::filesystem::path& file, int sampleRate)
{
    std::ifstream stream (file, std::ios::binary);
    const std::vector<char> bytes ((std::istreambuf_iterator<char> (stream)), std::istreambuf_iterator<char>());
    // Rounds down to whole stereo frames: 20 bytes give 2 frames, so 4 samples, and the last 4
    // bytes are ignored.
    FloatWav raw { 2, sampleRate, std::vector<float> (bytes.size() / (2 * sizeof (float)) * 2) };
    std::memcpy (raw.samples.data(), bytes.data(), raw.samples.size() * sizeof (float));
    return raw;
}

float peakOf (const std::vector<float>& samples)
{
    float peak = 0.0f;

    for (const auto sample : samples)
        peak = std::max (peak, std::abs (sample));

    return peak;
}

double rmsDecibelsOf (const std::vector<float>& samples)
{
    double sum = 0.0;

    for (const auto sample : samples)
        sum += static_cast<double> (sample) * sample;

    // The 1e-20 floor turns silence or an empty vector into -200 dB instead of minus infinity, and
    // size 1 avoids dividing by zero.
    return 10.0 * std::log10 (std::max (sum / static_cast<double> (std::max<std::size_t> (samples.size(), 1)), 1.0e-20));
}

int countHits (const FloatWav& wav, const std::vector<long>& onsetFrames)
{
    // 20 ms in frames, so 960 at 48 kHz.
    const auto window = static_cast<long> (wav.sampleRate) / 50;
    const auto peakBetween = [&wav] (long first, long last)
    {
        // Clamping shrinks windows at the edges: an onset at frame 100 compares against frames 0
        // to 99 only.
        first = std::clamp (first, 0L, wav.numFrames());
        last = std::clamp (last, 0L, wav.numFrames());
        float peak = 0.0f;
        for (auto i = first * wav.numChannels; i < last * wav.numChannels; ++i)
            peak = std::max (peak, std::abs (wav.samples[static_cast<std::size_t> (i)]));
        return peak;
    };

    return static_cast<int> (std::count_if (
        onsetFrames.begin(), onsetFrames.end(),
        [&] (long onset) { return peakBetween (onset, onset + window) >= 2.0f * peakBetween (onset - window, onset); }));
}

long countDifferentSamples (const std::vector<float>& a, const std::vector<float>& b)
{
    // Different lengths count every sample of the longer one as different.
    if (a.size() != b.size())
        return static_cast<long> (std::max (a.size(), b.size()));

    long count = 0;

    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::memcmp (&a[i], &b[i], sizeof (float)) != 0)
            ++count;

    return count;
}

} // namespace orvenna::ardourtest
