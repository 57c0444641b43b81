// Presets in real sessions: user presets by name, saving the effective settings, and what the
// renderer says about hand-edited documents.
#include "RenderFixture.h"

#include "plugin/PluginProcessor.h"
#include "presets/PresetLibrary.h"

#include <cstdlib>

using namespace ostrevane::orvenna;
using namespace ostrevane::orvenna::render;

namespace
{
/** A fixture whose runs see their own per-user folder, with the preset folder inside it. */
class RenderPresets : public RenderFixture
{
protected:
    // Child processes inherit the environment, so pointing HOME into the test folder makes each
    // renderer run look for user presets in presetFolder.
    void SetUp() override
    {
        RenderFixture::SetUp();
        // The value is copied at once because the setenv below may invalidate the pointer getenv
        // returned.
        const auto* earlier = std::getenv ("HOME");
        earlierHome = earlier != nullptr ? juce::String (earlier) : juce::String();
        ::setenv ("HOME", path ("home").toRawUTF8(), 1);
        // The whole chain of parent folders under home is created here, so each test starts with
        // an empty preset folder.
        ASSERT_TRUE (presetFolder().createDirectory());
    }

    void TearDown() override
    {
        // A HOME that was empty before is restored as unset rather than as an empty value.
        if (earlierHome.isEmpty())
            ::unsetenv ("HOME");
        else
            ::setenv ("HOME", earlierHome.toRawUTF8(), 1);
        // The base TearDown deletes the folder, so it runs after HOME points away from it.
        RenderFixture::TearDown();
    }

    /** The folder the plug-in saves user presets into, as this test's runs see it. */
    juce::File presetFolder() const { return file ("home/.config/Ostrevane/Orvenna/Presets"); }

    juce::String earlierHome;
};

TEST_F (RenderPresets, UserPresetIsFoundByNameAndWinsOverAFactoryPresetOfTheSameName)
{
    // The lookup below asks for "mine" in lower case, which must still find this file.
    ASSERT_TRUE (presetFolder()
                     .getChildFile ("Mine.orvenna")
                     .replaceWithText (R"({"name":"Mine","attack":12,"synth_engine":6,"synth_level":1})"));
    // The file is named "My Init" but its document's name is "Init", the same as a factory preset.
    // The "--preset Init" lookup must therefore match the name inside the document.
    ASSERT_TRUE (
        presetFolder().getChildFile ("My Init.orvenna").replaceWithText (R"({"name":"Init","synth_engine":2,"synth_level":1})"));
    const auto input = writeHitTrain ("in.wav");

    const auto byName = runRenderer ({ input.getFullPathName(), path ("name.wav"), "--preset", "mine" });
    ASSERT_EQ (byName.exitStatus, 0) << byName.output;
    // Click in the report shows that the user file's settings were used.
    EXPECT_TRUE (byName.output.contains ("engines fired   Click")) << byName.output;
    ASSERT_EQ (runRenderer ({ input.getFullPathName(), path ("file.wav"), "--preset",
                              presetFolder().getChildFile ("Mine.orvenna").getFullPathName() })
                   .exitStatus,
               0);
    // Loading by name and by path must give bit-identical audio.
    EXPECT_EQ (largestDifference (readBack (file ("name.wav")).audio, readBack (file ("file.wav")).audio), 0.0f);

    const auto init = runRenderer ({ input.getFullPathName(), path ("init.wav"), "--preset", "Init" });
    // FM comes from the user file's engine, which shows that the user preset was picked before the
    // factory one.
    EXPECT_TRUE (init.output.contains ("engines fired   FM")) << "the user's Init comes first, as in the chooser\n"
                                                              << init.output;

    const auto listing = juce::StringArray::fromLines (runRenderer ({ "--list-presets" }).output.trim());
    // 11 lines: the 2 user presets plus the factory presets.
    ASSERT_EQ (listing.size(), 11) << listing.joinIntoString ("\n");
    EXPECT_TRUE (listing[0].startsWith ("Init ") && listing[0].contains ("user") && listing[0].contains ("My Init.orvenna"));
    EXPECT_TRUE (listing[1].startsWith ("Mine ") && listing[1].contains ("user"));
    EXPECT_TRUE (listing[2].startsWith ("Click Trace ") && listing[2].endsWith ("factory"));
    EXPECT_TRUE (listing[7].startsWith ("Init ") && listing[7].endsWith ("factory"));
}

TEST_F (RenderPresets, SavedPresetHoldsTheEffectiveSettingsAndLoadsInThePlugin)
{
    const auto saved = presetFolder().getChildFile ("Kit.orvenna");
    // Without input and output paths, the run only writes the preset.
    const auto save = runRenderer ({ "--preset", "Punchy Drums", "--set", "attack=-4 dB", "--set", "mot_sus_en=on", "--set",
                                     "eng_cycle_en=on", "--save-preset", saved.getFullPathName() });
    ASSERT_EQ (save.exitStatus, 0) << save.output;

    OrvennaAudioProcessor plugin;
    // A real plug-in parameter tree loads the file, which proves the plug-in can read what the
    // renderer saved.
    const auto loaded = presets::loadPresetFromFile (plugin.parameterTree, saved);
    ASSERT_TRUE (loaded.success) << loaded.errorMessage;
    EXPECT_EQ (loaded.name, "Kit");
    EXPECT_FLOAT_EQ (plugin.parameterTree.getRawParameterValue ("attack")->load(), -4.0f);
    EXPECT_FLOAT_EQ (plugin.parameterTree.getRawParameterValue ("mot_sus_en")->load(), 1.0f);

    // The same sound as the settings it was saved from (the engine cycler is not part of a preset).
    const auto input = writeHitTrain ("in.wav");
    // HOME is redirected, so "kit" finds the Kit.orvenna just saved in the user preset folder.
    ASSERT_EQ (runRenderer ({ input.getFullPathName(), path ("saved.wav"), "--preset", "kit" }).exitStatus, 0);
    // The cycler setting is left out here because the saved preset does not keep it.
    ASSERT_EQ (runRenderer ({ input.getFullPathName(), path ("direct.wav"), "--preset", "Punchy Drums", "--set", "attack=-4 dB",
                              "--set", "mot_sus_en=on" })
                   .exitStatus,
               0);
    EXPECT_EQ (largestDifference (readBack (file ("saved.wav")).audio, readBack (file ("direct.wav")).audio), 0.0f);
}

/** A hand-edited document and what the renderer must say about it. */
struct EditedPresetCase
{
    const char* name;
    // Writes the edited document to the given file before the run.
    std::function<void (const juce::File&)> write;
    // 0 when the render must succeed, 2 when the preset must be refused.
    int expectedStatus;
    juce::StringArray expectedLines; // each must appear in the output
};

class EditedPresets : public RenderFixture, public ::testing::WithParamInterface<EditedPresetCase>
{
};

TEST_P (EditedPresets, TellTheUserWhatWasIgnoredClampedOrUnreadable)
{
    const auto preset = file ("edited.orvenna");
    // Writes the case's document before the renderer reads it.
    GetParam().write (preset);
    const auto run =
        runRenderer ({ writeHitTrain ("in.wav").getFullPathName(), path ("out.wav"), "--preset", preset.getFullPathName() });
    EXPECT_EQ (run.exitStatus, GetParam().expectedStatus) << run.output;
    for (const auto& expected : GetParam().expectedLines)
        EXPECT_TRUE (run.output.contains (expected)) << "expected: " << expected << "\ngot:\n" << run.output;
    // An output file must exist after a successful render and must not exist after a refused one.
    EXPECT_EQ (file ("out.wav").existsAsFile(), GetParam().expectedStatus == 0);
}

std::function<void (const juce::File&)> text (const juce::String& content)
{
    // content is captured by value because the writer runs long after text() has returned.
    return [content] (const juce::File& target) { target.replaceWithText (content); };
}

const EditedPresetCase editedPresetCases[] {
    { "UnknownKeysWithTheirNearestKnownKey",
      text (R"({"atack":3,"synth_enigne":2,"motion":{"sustian":{},"attack":{"depht":0.2}},"colour":1})"),
      0,
      { "orvenna-render: warning: unknown key \"atack\" ignored (did you mean \"attack\"?)",
        "unknown key \"synth_enigne\" ignored (did you mean \"synth_engine\"?)",
        "unknown key \"sustian\" in \"motion\" ignored (did you mean \"sustain\"?)",
        "unknown key \"depht\" in motion lane \"attack\" ignored (did you mean \"depth\"?)",
        "unknown key \"colour\" ignored\n" } },
    { "ClampedValues",
      text (R"({"output_gain":10,"synth_noise_duration":2,"motion":{"attack":{"rate":20}}})"),
      0,
      { "warning: value 10 of \"output_gain\" is outside 0.251189 to 3.98107: clamped to 3.98107 (12.0 dB)",
        "value 2 of \"synth_noise_duration\" is outside 5 to 500: clamped to 5 (5.0 ms)",
        "value 20 of \"motion.attack.rate\" is outside 0 to 12: clamped to 12" } },
    { "InvalidJson",
      text ("{\n  \"attack\": 3,\n  \"sustain\" 2\n}"),
      2,
      { "cannot load preset ", "not valid JSON near line 3, column 13" } },
    { "TooLarge",
      text ("{\"name\":\"" + juce::String::repeatedString ("x", 300 * 1024) + "\"}"),
      2,
      { "larger than the limit of 256 kB for a preset file" } },
    { "NestedTooDeep",
      text ("{\"a\":" + juce::String::repeatedString ("[", 40) + juce::String::repeatedString ("]", 40) + "}"),
      2,
      { "nested more than 32 levels deep" } },
    { "NotUtf8",
      [] (const juce::File& target)
      {
          // A lone high byte with no continuation bytes is not valid UTF-8, and sizeof - 1 leaves
          // out the terminating zero.
          const char bytes[] = "{\"name\":\"caf\xe9\"}";
          target.replaceWithData (bytes, sizeof (bytes) - 1);
      },
      2,
      { "not UTF-8 text" } },
    { "ArrayAtTheTop", text ("[1, 2]"), 2, { "the document is an array, not a JSON object" } },
    { "Empty", text (""), 2, { "the file is empty" } },
    { "WrongTypeKeepsThePluginsMessage", text (R"({"attack":"3"})"), 2, { "Expected numeric preset field: attack" } },
};

// Each instantiated test is named after its case, so a failure names the edit. Case names must
// stay valid identifiers for gtest.
INSTANTIATE_TEST_SUITE_P (EachEdit, EditedPresets, ::testing::ValuesIn (editedPresetCases),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
} // namespace
