/*
 * Checks, for each preset name in a table, the file stem presetFileStem derives and the verdict
 * checkPresetFileName gives. For names judged usable it then saves a preset into a temporary home
 * and requires the written file to be the one presetFileFor named beforehand.
 */
#include "editor/PresetFileName.h"

#include "plugin/PluginProcessor.h"
#include "presets/PresetLibrary.h"
#include "presets/PresetTestSupport.h"

#include <gtest/gtest.h>

namespace
{
namespace editor = ostrevane::orvenna::editor;
namespace presets = ostrevane::orvenna::presets;
using Check = editor::PresetFileNameCheck;

struct NameCase
{
    const char* name;
    const char* stem;
    Check check;
};

// Names each case by its preset name in gtest's output.
void PrintTo (const NameCase& c, std::ostream* os)
{
    *os << c.name;
}

class PresetFileNameOf : public ::testing::TestWithParam<NameCase>
{
};

TEST_P (PresetFileNameOf, IsTheFileThePresetLibraryWrites)
{
    const auto& c = GetParam();
    EXPECT_EQ (presets::presetFileStem (c.name), c.stem);
    EXPECT_EQ (editor::checkPresetFileName (c.name), c.check);
    // Only usable names go on to the save; names judged nothingLeft have an empty stem, and names
    // judged hidden have a stem that starts with a dot.
    if (c.check != Check::usable)
        return;

    // The file the library names beforehand is the file it writes.
    const presettest::TemporaryHome home;
    OrvennaAudioProcessor processor;
    const auto folder = home.folder.getChildFile ("Presets");
    const auto result = presets::savePresetToDirectory (processor.parameterTree, c.name, folder);
    ASSERT_TRUE (result.success) << result.errorMessage;
    EXPECT_EQ (result.file, presets::presetFileFor (folder, c.name));
}

INSTANTIATE_TEST_SUITE_P (
    Names, PresetFileNameOf,
    ::testing::Values (NameCase { "Big Kick", "Big Kick", Check::usable }, NameCase { " My:Kit? ", "MyKit", Check::usable },
                       NameCase { "drums/kick", "drumskick", Check::usable }, NameCase { "a\"*<>|\\b", "ab", Check::usable },
                       NameCase { "v1.2", "v1.2", Check::usable }, NameCase { "???", "", Check::nothingLeft },
                       NameCase { " / ", "", Check::nothingLeft }, NameCase { "..", "..", Check::hidden },
                       NameCase { "../escape", "..escape", Check::hidden }, NameCase { "/.hidden", ".hidden", Check::hidden }));
} // namespace
