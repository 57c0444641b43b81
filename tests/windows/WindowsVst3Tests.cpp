// The Windows VST3 as a Windows DAW finds it: the module's entry points, the bundle's layout, and
// its sound, compared with the Linux VST3's renders of the same recorded drums.
#include "PluginHostSupport.h"
#include "RecordedDrumRenders.h"

#include "presets/FactoryPresets.h"

#include <gtest/gtest.h>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cmath>

namespace
{
using namespace orvenna::testing;
namespace presets = ostrevane::orvenna::presets;

TEST (WindowsVst3Module, ExportsTheWindowsEntryPoints)
{
    auto* module = LoadLibraryW (juce::File (ORVENNA_VST3_BINARY).getFullPathName().toWideCharPointer());
    ASSERT_NE (module, nullptr) << "error " << GetLastError();

    for (const auto* symbol : { "GetPluginFactory", "InitDll", "ExitDll" })
        EXPECT_NE (reinterpret_cast<void*> (GetProcAddress (module, symbol)), nullptr) << symbol;

    FreeLibrary (module);
}

TEST (WindowsVst3Module, IsABundleWithTheModuleInsideContents)
{
    const auto module = juce::File (ORVENNA_VST3_BINARY);
    EXPECT_EQ (module.getFileName(), "Orvenna.vst3");
    EXPECT_EQ (module.getParentDirectory().getFileName(), "x86_64-win");
    EXPECT_EQ (vst3BundleFolder().getFileName(), "Orvenna.vst3");
    EXPECT_TRUE (vst3BundleFolder().isDirectory());
}

/** The level of the difference between two renders relative to the reference's level, in dB;
    minus infinity when they are equal to the bit. */
double differenceDecibels (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& reference)
{
    double difference = 0.0;
    double level = 0.0;
    for (int channel = 0; channel < reference.getNumChannels(); ++channel)
        for (int i = 0; i < reference.getNumSamples(); ++i)
        {
            const double wanted = reference.getSample (channel, i);
            const double error = actual.getSample (channel, i) - wanted;
            difference += error * error;
            level += wanted * wanted;
        }
    return difference == 0.0 ? -std::numeric_limits<double>::infinity() : 10.0 * std::log10 (difference / level);
}

class WindowsVst3Sound : public ::testing::TestWithParam<int>
{
};

TEST_P (WindowsVst3Sound, EveryFactoryProgramSoundsAsOnLinux)
{
    const auto program = GetParam();
    const auto drums = readRecordedDrumPattern();
    ASSERT_GT (drums.audio.getNumSamples(), 0) << "cannot read the drum kit " << ORVENNA_DRUM_KIT_DIR;

    const auto referenceFile = juce::File (ORVENNA_LINUX_REFERENCE_DIR).getChildFile (referenceRenderName (program));
    const auto reference = readWav (referenceFile);
    ASSERT_EQ (reference.getNumSamples(), drums.audio.getNumSamples())
        << referenceFile.getFullPathName() << " is missing or of another length: tools/run-tests.sh writes it";

    auto instance = createBuiltVst3Instance (drums.sampleRate, 512);
    ASSERT_NE (instance, nullptr);
    const auto rendered = renderFactoryProgram (*instance, program, drums);
    ASSERT_EQ (rendered.getNumChannels(), reference.getNumChannels());

    const auto decibels = differenceDecibels (rendered, reference);
    const auto name = presets::getFactoryPresetName (*presets::getFactoryPreset (program));
    std::cout << "Windows and Linux VST3, " << name << ": difference " << decibels << " dB\n";
    RecordProperty ("difference_db", juce::String (decibels).toStdString());
    EXPECT_LT (decibels, -120.0) << name;

    // The comparison means something only if the reference holds the drums.
    EXPECT_GT (reference.getRMSLevel (0, 0, reference.getNumSamples()), 0.01f) << name;
}

INSTANTIATE_TEST_SUITE_P (FactoryPrograms, WindowsVst3Sound, ::testing::Range (0, presets::getNumFactoryPresets()));
} // namespace
