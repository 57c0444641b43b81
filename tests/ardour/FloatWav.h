#pragma once

#include <filesystem>
#include <vector>

namespace orvenna::ardourtest
{

/** The samples of a 32-bit float WAV file, interleaved; empty when the file is not one. */
struct FloatWav
{
    int numChannels = 0;
    int sampleRate = 0;
    std::vector<float> samples;

    long numFrames() const { return numChannels > 0 ? static_cast<long> (samples.size()) / numChannels : 0; }
};

FloatWav readFloatWav (const std::filesystem::path& file);

/** Raw interleaved stereo 32-bit floats at the rate; empty when the file cannot be read. */
FloatWav readRawStereo (const std::filesystem::path& file, int sampleRate);

/** The largest absolute sample. */
float peakOf (const std::vector<float>& samples);

/** The RMS level of all samples, in dBFS. */
double rmsDecibelsOf (const std::vector<float>& samples);

/** The number of hits, among the given onset frames, where the 20 ms after the onset peak at least
    6 dB above the 20 ms before it. */
int countHits (const FloatWav& wav, const std::vector<long>& onsetFrames);

/** The number of samples that differ, bit for bit. */
long countDifferentSamples (const std::vector<float>& a, const std::vector<float>& b);

} // namespace orvenna::ardourtest
