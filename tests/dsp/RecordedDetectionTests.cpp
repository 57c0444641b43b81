/*
 * Checks that the transient detector finds about the same onsets in recorded drum material whether
 * it runs at 48 kHz or at a higher rate. Each test writes or picks source audio, has sox resample
 * it into a fresh temporary folder through the Resampled fixture, and reads it back. countOnsets
 * then feeds the detector one peak per sample and merges nearby transient samples into onsets.
 * Loops must give counts within 25 % of the 48 kHz count. Every one-shot found at 48 kHz must
 * still be found at each higher rate.
 */
#include "dsp/TransientShaper.h"
#include "support/DrumMaterial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace ostrevane::orvenna::dsp;

using namespace test_support;

namespace
{
/** Transient samples closer than this belong to one onset. */
constexpr double onsetMergeSeconds = 0.005;

/** How many onsets the detector finds in the audio, linked across channels as the engine runs it. */
int countOnsets (const juce::AudioBuffer<float>& audio, double sampleRate)
{
    TransientShaper shaper (sampleRate);
    // At 48 kHz this window is 240 samples; at 192 kHz it is 960, so the merge span stays 5 ms at
    // every rate.
    const auto mergeWindow = static_cast<int> (std::lround (onsetMergeSeconds * sampleRate));
    int onsets = 0;
    // Starting one sample beyond the window lets a transient on the very first sample count: 0 -
    // (-241) = 241 > 240 at 48 kHz.
    int lastTransient = -mergeWindow - 1;
    for (int n = 0; n < audio.getNumSamples(); ++n)
    {
        // The loudest channel's absolute value drives one shared detector, so a hit on either side
        // is seen once and not per channel.
        float peak = 0.0f;
        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            peak = std::max (peak, std::abs (audio.getSample (channel, n)));

        shaper.detect (peak);
        if (! shaper.isTransient())
            continue;
        // lastTransient moves on every transient sample, not only on new onsets, so a long run of
        // transient samples with gaps of at most the window stays one onset however long it lasts.
        if (n - lastTransient > mergeWindow)
            ++onsets;
        lastTransient = n;
    }
    return onsets;
}

/** The audio after a stretch of silence, so that a one-shot starts from rest. */
juce::AudioBuffer<float> afterSilence (const juce::AudioBuffer<float>& audio, double sampleRate)
{
    // At 48 kHz this is 4800 zero samples ahead of the audio.
    const int silence = static_cast<int> (0.1 * sampleRate);
    juce::AudioBuffer<float> padded (audio.getNumChannels(), silence + audio.getNumSamples());
    padded.clear();
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        padded.copyFrom (channel, silence, audio, channel, 0, audio.getNumSamples());
    return padded;
}

class Resampled : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A random hex suffix keeps concurrent or leftover runs from sharing a folder; TearDown
        // removes it with everything in it.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile ("orvenna-detection-" + juce::String::toHexString (juce::Random().nextInt64()), {});
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    /** The file at another rate, read back. */
    AudioFile resampled (const juce::File& source, double sampleRate)
    {
        const auto destination = folder.getNonexistentChildFile (source.getFileNameWithoutExtension(), ".wav");
        // An empty AudioFile signals a failed resample; callers assert on its sample count before
        // counting onsets.
        if (! resampleWithSox (source, sampleRate, destination))
            return {};
        return readAudioFile (destination);
    }

    juce::File folder;
};

constexpr double referenceRate = 48000.0;
constexpr double higherRates[] = { 88200.0, 96000.0, 176400.0, 192000.0 };
} // namespace

// The detector asks for the same growth per 48 kHz sample period at every rate above 48 kHz, so a
// session's transients (and all that follows them) stay when its sample rate goes up.
TEST_F (Resampled, LoopsGiveAboutAsManyOnsetsAtHighRatesAsAt48kHz)
{
    for (const auto& loop : drumLoops())
    {
        const auto source = folder.getChildFile (juce::String (loop.name.data(), loop.name.size()) + ".wav");
        ASSERT_TRUE (writeWavFile (source, renderLoop (loop), materialSampleRate, 24));

        const auto atReference = resampled (source, referenceRate);
        ASSERT_GT (atReference.audio.getNumSamples(), 0) << "sox could not resample " << loop.name;
        const int referenceCount = countOnsets (atReference.audio, referenceRate);
        ASSERT_GT (referenceCount, 0) << loop.name;

        // The map orders its entries by rate, so the reported table runs from 48 kHz upwards.
        std::map<double, int> counts { { referenceRate, referenceCount } };
        for (double rate : higherRates)
        {
            const auto audio = resampled (source, rate);
            ASSERT_GT (audio.audio.getNumSamples(), 0);
            counts[rate] = countOnsets (audio.audio, rate);
            // The tolerance scales with the loop: a reference count of 40 accepts anything from 30
            // to 50.
            EXPECT_NEAR (counts[rate], referenceCount, 0.25 * referenceCount)
                << loop.name << " at " << rate << " Hz, of " << loop.distinctHits() << " distinct hits";
        }

        std::string table;
        for (const auto& [rate, count] : counts)
            table += " " + std::to_string (static_cast<int> (rate)) + " Hz: " + std::to_string (count);
        RecordProperty (std::string (loop.name), table);
        std::cout << loop.name << " (" << loop.distinctHits() << " hits):" << table << '\n';
    }
}

TEST_F (Resampled, EveryOneShotDetectedAt48kHzIsDetectedAtEveryHigherRate)
{
    int detectedAtReference = 0;
    for (const auto& file : oneShotFiles())
    {
        const auto atReference = resampled (file, referenceRate);
        ASSERT_GT (atReference.audio.getNumSamples(), 0) << file.getFileName();
        // A one-shot the detector misses at 48 kHz sets no expectation for the higher rates and is
        // skipped.
        if (countOnsets (afterSilence (atReference.audio, referenceRate), referenceRate) == 0)
            continue;

        ++detectedAtReference;
        for (double rate : higherRates)
            EXPECT_GT (countOnsets (afterSilence (resampled (file, rate).audio, rate), rate), 0)
                << file.getFileName() << " at " << rate << " Hz";
    }
    // Guards against a run in which every one-shot was skipped and so nothing was compared.
    EXPECT_GT (detectedAtReference, 0);
}
