/*
 * Checks that the processor accepts only a stereo input bus feeding a stereo output bus. Also
 * checks that processBlock records the input sparkline from the block as it arrives, and leaves
 * the events in the MIDI buffer in place.
 */
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

using namespace ostrevane::orvenna::dsp;
using namespace ostrevane::orvenna::plugin;

namespace
{
using Set = juce::AudioChannelSet;

// A bus layout a host might offer, a description for failure messages, and whether it must be
// accepted.
struct LayoutCase
{
    const char* description;
    std::vector<Set> inputs;
    std::vector<Set> outputs;
    bool supported;
};

class BusLayouts : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P (BusLayouts, OnlyStereoInAndStereoOutIsAccepted)
{
    const auto& c = GetParam();
    OrvennaAudioProcessor processor;

    // Each listed set becomes one bus, so an empty list gives a layout with no bus on that side.
    juce::AudioProcessor::BusesLayout layout;
    for (const auto& set : c.inputs)
        layout.inputBuses.add (set);
    for (const auto& set : c.outputs)
        layout.outputBuses.add (set);

    EXPECT_EQ (processor.isBusesLayoutSupported (layout), c.supported) << c.description;
}

INSTANTIATE_TEST_SUITE_P (HostOffers, BusLayouts,
                          ::testing::Values (LayoutCase { "stereo to stereo", { Set::stereo() }, { Set::stereo() }, true },
                                             LayoutCase { "mono to stereo", { Set::mono() }, { Set::stereo() }, false },
                                             LayoutCase { "stereo to mono", { Set::stereo() }, { Set::mono() }, false },
                                             LayoutCase { "no input bus", {}, { Set::stereo() }, false },
                                             LayoutCase { "disabled input", { Set::disabled() }, { Set::stereo() }, false },
                                             LayoutCase {
                                                 "surround", { Set::create5point1() }, { Set::create5point1() }, false }));

TEST (Processing, InputSparklineIsTakenFromTheBlockAsItEnters)
{
    OrvennaAudioProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    // Keeps a Viewing on the processor's meterViewers alive across processBlock, so the sparkline
    // is read with a viewer present.
    const ostrevane::orvenna::plugin::MeterViewers::Viewing window (processor.meterViewers);

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    // Only the first sample of channel 1 is non-zero, so the sparkline's first entry must be -0.25
    // and its second 0.
    buffer.setSample (1, 0, -0.25f);

    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    EXPECT_FLOAT_EQ (readSparkline (processor.inputSparkline)[0], -0.25f);
    EXPECT_FLOAT_EQ (readSparkline (processor.inputSparkline)[1], 0.0f);
}

TEST (Processing, MidiIsLeftUnchanged)
{
    OrvennaAudioProcessor processor;
    processor.prepareToPlay (44100.0, 32);

    juce::AudioBuffer<float> buffer (2, 32);
    buffer.clear();
    juce::MidiBuffer midi;
    // One note-on at sample offset 3; after processing, the buffer must still hold exactly one
    // event.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 3);
    processor.processBlock (buffer, midi);

    EXPECT_EQ (midi.getNumEvents(), 1);
}
} // namespace
