#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

/** Renders of every factory program over recorded drums, made the same way by any host build: the
    Linux program orvenna_vst3_reference_renders writes them from the Linux VST3, and the Windows
    tests compare the Windows VST3's renders with those files. */
namespace orvenna::testing
{

/** Two bars of a kick, snare and hi-hat pattern at 120 BPM, mixed from the recorded hits of a
    Hydrogen drum kit (Debian's hydrogen-drumkits), at the recordings' rate; an empty buffer when
    the kit cannot be read. */
struct RecordedDrums
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
};
RecordedDrums readRecordedDrumPattern();

/** The pattern processed by a fresh instance switched to the factory program, as a host does it:
    the program chosen, the change delivered, then playback from a fresh prepare. */
juce::AudioBuffer<float> renderFactoryProgram (juce::AudioPluginInstance& instance, int program, const RecordedDrums& drums);

/** The file name of a program's reference render. */
juce::String referenceRenderName (int program);

bool writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate);
juce::AudioBuffer<float> readWav (const juce::File& file);

} // namespace orvenna::testing
