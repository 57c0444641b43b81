#pragma once

#include "tools/render/AudioFiles.h"

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

/** What a run of the real orvenna-render program printed and returned. */
struct RunResult
{
    int exitStatus = -1;
    juce::String output; // stdout and stderr together
};

/** Runs the built orvenna-render with the arguments. */
RunResult runRenderer (const juce::StringArray& arguments);

/** Kicks and snares in turn, 250 ms apart, each at full level and so well above what still rings
    from the hit before: every hit is one clear transient. */
juce::AudioBuffer<float> makeHitTrain (double sampleRate, int numHits, bool stereo);

/** The hit train's known number of hits. */
inline constexpr int hitTrainHits = 8;

/** A temporary folder per test, removed afterwards, with helpers for files in it. */
class RenderFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }
    juce::String path (const juce::String& name) const { return file (name).getFullPathName(); }

    /** Writes the hit train in the format of the name's extension. */
    juce::File writeHitTrain (const juce::String& name, double sampleRate = 44100.0, bool stereo = true,
                              ostrevane::orvenna::render::SampleEncoding encoding = { 16, false });

    /** Reads a file back, failing the test when it cannot be read. */
    ostrevane::orvenna::render::AudioFileContent readBack (const juce::File& audioFile) const;

    /** The names in the folder, hidden files included, sorted. */
    juce::StringArray folderContents() const;

    juce::File folder;
};

/** The largest difference between two buffers of the same shape; infinity when the shapes differ. */
float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);
