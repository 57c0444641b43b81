#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace ostrevane::orvenna::render
{

/** The drum sounds the loop is made of. */
enum class DrumVoice
{
    Kick,
    Snare,
    Hat
};

/** One drum hit: when it starts (in samples), which drum, how loud (0..1). */
struct DrumHit
{
    int startSample = 0;
    DrumVoice voice = DrumVoice::Kick;
    float velocity = 1.0f;
};

/** The hits of a two-bar rock pattern in 4/4: kicks, snares on two and four, closed hats on the
    eighth notes. Hits that fall on the same step share one start sample. */
std::vector<DrumHit> makeDrumPattern (double sampleRate, double bpm, int bars);

/** Renders hits into a mono buffer long enough for the given bars; synthesised, so the demo and
    the tests need no recorded material. Deterministic: the same arguments give the same samples. */
juce::AudioBuffer<float> renderDrumHits (const std::vector<DrumHit>& hits, double sampleRate, int lengthInSamples);

/** The number of distinct start times among the hits: what a listener counts as separate hits. */
int countDistinctOnsets (const std::vector<DrumHit>& hits);

} // namespace ostrevane::orvenna::render
