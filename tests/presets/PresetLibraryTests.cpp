/*
 * Tests the preset library on disk: where its folder lives, how user and factory presets are
 * listed, saved and loaded, and how failures are reported. Each test runs under a TemporaryHome,
 * so getPresetDirectory resolves inside a scratch home, and the write helper creates that folder
 * only when it first puts a file there. Listing takes each .orvenna file's name field as its
 * display name and falls back to the file name. Save tests check how preset names become file
 * names. Failure tests block folders or files, or cap file size with FileSizeLimit, then check the
 * messages and that earlier files survive.
 */
#include "PresetTestSupport.h"

#include "plugin/PluginProcessor.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetLibrary.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace ostrevane::orvenna::dsp;
using namespace ostrevane::orvenna::plugin;

namespace
{
using namespace presettest;
namespace presets = ostrevane::orvenna::presets;

// Factory entries in the order listPresets returns them, after any user entries.
const juce::StringArray factoryOrder { "Click Trace", "Cycle Sketch", "Dust Machine", "Evolving Texture", "FM Knock",
                                       "Init",        "Punchy Drums", "Snap Gate",    "Soft Lift" };

juce::StringArray namesOf (const std::vector<presets::PresetEntry>& entries)
{
    juce::StringArray names;
    for (const auto& entry : entries)
        names.add (entry.name);
    return names;
}

juce::StringArray fileNamesIn (const juce::File& directory)
{
    juce::StringArray names;
    // The search is non-recursive but includes folders, so stray files or folders left by a save
    // show up. sort (false) compares case-sensitively.
    for (const auto& file : directory.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (file.getFileName());
    names.sort (false);
    return names;
}

class PresetLibrary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Never let a test write into a real home folder.
        ASSERT_TRUE (directory.isAChildOf (home.folder)) << directory.getFullPathName();
    }

    juce::File write (const juce::String& fileName, const juce::String& text)
    {
        // The folder is made only here, on the first write, because some tests expect it to be
        // absent.
        directory.createDirectory();
        const auto file = directory.getChildFile (fileName);
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    // home is declared before directory, so the temporary home is already in place when
    // getPresetDirectory runs during construction. Swapping the two would point directory into the
    // real home.
    TemporaryHome home;
    const juce::File directory = presets::getPresetDirectory();
    OrvennaAudioProcessor processor;
};

TEST_F (PresetLibrary, FolderLiesUnderTheApplicationDataFolder)
{
    // Computing the path does not create the folder.
    EXPECT_EQ (directory, home.folder.getChildFile (".config/Ostrevane/Orvenna/Presets"));
    EXPECT_FALSE (directory.exists());
}

TEST_F (PresetLibrary, MissingFolderListsExactlyTheFactoryPresets)
{
    EXPECT_TRUE (presets::listUserPresets (directory).empty());

    const auto entries = presets::listPresets (directory);
    EXPECT_EQ (namesOf (entries), factoryOrder);

    for (const auto& entry : entries)
    {
        EXPECT_TRUE (entry.isFactory);
        EXPECT_EQ (entry.file, juce::File());
        // Factory entries carry no file, and their index leads back to the same preset name.
        EXPECT_EQ (presets::getFactoryPresetName (*presets::getFactoryPreset (entry.factoryIndex)), entry.name);
    }
}

TEST_F (PresetLibrary, ListsUserEntriesByDisplayNameBeforeTheFactoryEntries)
{
    // Display names are trimmed. Unparsable, nameless, blank-named and non-string-named files fall
    // back to their file name without the extension.
    write ("zeta.orvenna", R"({"name": "  Alpha "})");
    write ("init.orvenna", R"({"name": "init"})");
    write ("broken.orvenna", "{ not json");
    const unsigned char binary[] { 0x7b, 0x22, 0xff, 0x00, 0xc3, 0x28, 0xa0, 0xfe, 0x5b, 0x5b, 0xe2, 0x82 };
    ASSERT_TRUE (directory.getChildFile ("binary.orvenna").replaceWithData (binary, sizeof (binary)));
    write ("noname.orvenna", "{}");
    write ("blank.orvenna", R"({"name": "   "})");
    write ("number.orvenna", R"({"name": 5})");
    write ("Beta.ORVENNA.txt", R"({"name": "other extension"})");
    write ("notes.json", R"({"name": "other extension"})");
    // Files in subfolders, files with other extensions and folders named like presets are all left
    // out of the list.
    directory.getChildFile ("sub").createDirectory();
    directory.getChildFile ("sub/nested.orvenna").replaceWithText (R"({"name": "in a subfolder"})");
    directory.getChildFile ("folder.orvenna").createDirectory();

    const auto entries = presets::listPresets (directory);

    // User entries come first, sorted by display name, so the user's lower-case init still lands
    // ahead of factory Init.
    juce::StringArray expected { "Alpha", "binary", "blank", "broken", "init", "noname", "number" };
    expected.addArray (factoryOrder);
    EXPECT_EQ (namesOf (entries), expected);

    EXPECT_EQ (entries[0].file, directory.getChildFile ("zeta.orvenna"));
    EXPECT_FALSE (entries[0].isFactory);
    // User entries use -1 as their factory index.
    EXPECT_EQ (entries[0].factoryIndex, -1);
}

TEST_F (PresetLibrary, EqualDisplayNamesAreOrderedByPath)
{
    // Same and same count as equal display names, so the tie falls back to the path and puts
    // A.orvenna ahead of b.orvenna.
    write ("b.orvenna", R"({"name": "Same"})");
    write ("A.orvenna", R"({"name": "same"})");

    const auto entries = presets::listUserPresets (directory);

    ASSERT_EQ (entries.size(), 2u);
    EXPECT_EQ (entries[0].file.getFileName(), "A.orvenna");
    EXPECT_EQ (entries[1].file.getFileName(), "b.orvenna");
}

TEST_F (PresetLibrary, SavedPresetLoadsBackWithItsName)
{
    // Applying another factory preset after the save moves the state, so the final comparison
    // shows the file restoring the saved values.
    ASSERT_TRUE (presets::applyFactoryPreset (processor.parameterTree, 5));
    setValue (processor.parameterTree, "attack", 4.5f);
    const auto saved = readAllValues (processor.parameterTree);

    const auto result = presets::savePresetToDirectory (processor.parameterTree, "Knock 2", directory);
    ASSERT_TRUE (result.success) << result.errorMessage;
    EXPECT_EQ (result.file, directory.getChildFile ("Knock 2.orvenna"));
    EXPECT_TRUE (result.errorMessage.isEmpty());

    ASSERT_TRUE (presets::applyFactoryPreset (processor.parameterTree, 7));
    const auto loaded = presets::loadPresetFromFile (processor.parameterTree, result.file);

    ASSERT_TRUE (loaded.success) << loaded.errorMessage;
    EXPECT_EQ (loaded.name, "Knock 2");
    expectValuesNear (readAllValues (processor.parameterTree), saved);
}

TEST_F (PresetLibrary, FileHoldsTheOneLineDocumentWithoutByteOrderMark)
{
    const auto name = juce::String::fromUTF8 ("Caf\xc3\xa9 \xe2\x9c\x93");
    const auto result = presets::savePresetToDirectory (processor.parameterTree, name, directory);
    ASSERT_TRUE (result.success);

    juce::MemoryBlock bytes;
    ASSERT_TRUE (result.file.loadFileAsData (bytes));
    const auto text = bytes.toString();

    // The first byte must be the opening brace, which rules out a byte-order mark.
    EXPECT_EQ (static_cast<const char*> (bytes.getData())[0], '{');
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    // The file's text is exactly the writer's one-line output, and the multi-byte name is kept
    // both in the file name and in the document.
    EXPECT_EQ (text, presets::presetToJson (processor.parameterTree, name));
    EXPECT_EQ (result.file.getFileName(), name + ".orvenna");
    EXPECT_EQ (presets::readPresetDisplayName (result.file), name);
}

struct FileNameCase
{
    const char* label;
    juce::String presetName;
    juce::String fileName;
    juce::String listedName;
};

class PresetFileNames : public PresetLibrary, public ::testing::WithParamInterface<FileNameCase>
{
};

TEST_P (PresetFileNames, DropCharactersFileSystemsRefuseAndKeepTheDocumentName)
{
    const auto& c = GetParam();

    const auto result = presets::savePresetToDirectory (processor.parameterTree, c.presetName, directory);

    ASSERT_TRUE (result.success) << result.errorMessage;
    EXPECT_EQ (result.file.getParentDirectory(), directory);
    EXPECT_EQ (result.file.getFileName(), c.fileName);
    // Exactly one entry in the folder means the save left no other file behind.
    EXPECT_EQ (fileNamesIn (directory), juce::StringArray (c.fileName));

    const auto document = juce::JSON::parse (result.file);
    // The document keeps the name as typed. Only the file name is cleaned.
    EXPECT_EQ (document["name"].toString(), c.presetName);
    EXPECT_EQ (namesOf (presets::listUserPresets (directory)), juce::StringArray (c.listedName));
}

// Refused characters are dropped and the rest trimmed, and an empty result becomes Untitled. The
// listed name is the trimmed document name, or the file name when that is blank. A leading ~ and
// .. are kept, and .. plus the extension gives ...orvenna inside the folder.
INSTANTIATE_TEST_SUITE_P (
    Cases, PresetFileNames,
    ::testing::Values (FileNameCase { "forbidden characters and spaces", " My:Kit? ", "MyKit.orvenna", "My:Kit?" },
                       FileNameCase { "only forbidden characters", "???", "Untitled.orvenna", "???" },
                       FileNameCase { "empty", "", "Untitled.orvenna", "Untitled" },
                       FileNameCase { "spaces", "   ", "Untitled.orvenna", "Untitled" },
                       FileNameCase { "every forbidden character", "a\"*/:<>?\\|b", "ab.orvenna", "a\"*/:<>?\\|b" },
                       FileNameCase { "home folder mark", "~Bass", "~Bass.orvenna", "~Bass" },
                       FileNameCase { "parent folder mark", "..", "...orvenna", ".." }),
    [] (const auto& testCase) { return juce::String (testCase.param.label).replaceCharacter (' ', '_').toStdString(); });

TEST_F (PresetLibrary, NamesDifferingOnlyInRemovedCharactersShareOneFile)
{
    setValue (processor.parameterTree, "attack", 5.0f);
    // A/B loses its slash and maps to the same file as AB, so the second save replaces the first.
    ASSERT_TRUE (presets::savePresetToDirectory (processor.parameterTree, "A/B", directory).success);
    setValue (processor.parameterTree, "attack", -5.0f);
    const auto second = presets::savePresetToDirectory (processor.parameterTree, "AB", directory);
    ASSERT_TRUE (second.success);

    EXPECT_EQ (fileNamesIn (directory), juce::StringArray ("AB.orvenna"));
    const auto document = juce::JSON::parse (second.file);
    EXPECT_EQ (document["name"].toString(), "AB");
    // The replaced file holds the second save's name and attack value.
    EXPECT_EQ (static_cast<float> (document["attack"]), -5.0f);
}

TEST_F (PresetLibrary, BrokenFileFailsToLoadAndChangesNothing)
{
    const auto file = write ("broken.orvenna", "{\"attack\": 3,");
    setEveryParameterAwayFromDefault (processor.parameterTree);
    const auto before = readAllValues (processor.parameterTree);

    const auto result = presets::loadPresetFromFile (processor.parameterTree, file);

    EXPECT_FALSE (result.success);
    EXPECT_EQ (result.errorMessage, "Preset JSON root must be an object");
    EXPECT_EQ (readAllValues (processor.parameterTree), before);
}

TEST_F (PresetLibrary, OversizedFileIsRefusedUnreadAndListedByItsFileName)
{
    juce::String huge = "{\"name\": \"Huge\", \"pad\": \"";
    // Two MiB of padding makes the file oversized.
    huge << juce::String::repeatedString ("x", 2 * 1024 * 1024) << "\"}";
    const auto file = write ("huge.orvenna", huge);
    const auto before = readAllValues (processor.parameterTree);

    // The display name falls back to the file name, so the oversized document's name field is
    // never used.
    EXPECT_EQ (presets::readPresetDisplayName (file), "huge");
    const auto result = presets::loadPresetFromFile (processor.parameterTree, file);
    EXPECT_EQ (result.errorMessage, "Preset JSON root must be an object");
    EXPECT_EQ (readAllValues (processor.parameterTree), before);
}

TEST_F (PresetLibrary, MissingFilesAndFoldersDoNotExist)
{
    directory.getChildFile ("folder.orvenna").createDirectory();

    // A missing file, a folder with the preset extension and a default-constructed juce::File all
    // count as missing, and each message carries that file's full path.
    for (const auto& file :
         { directory.getChildFile ("missing.orvenna"), directory.getChildFile ("folder.orvenna"), juce::File() })
    {
        const auto result = presets::loadPresetFromFile (processor.parameterTree, file);
        EXPECT_FALSE (result.success);
        EXPECT_TRUE (result.name.isEmpty());
        EXPECT_EQ (result.errorMessage, "Preset file does not exist: " + file.getFullPathName());
    }
}

TEST_F (PresetLibrary, FolderThatCannotBeCreatedIsReported)
{
    const auto blocker = home.folder.getChildFile ("blocker");
    // A plain file named blocker sits where a parent folder is needed, so the preset folder cannot
    // be created.
    ASSERT_TRUE (blocker.replaceWithText ("a file where a folder should be"));
    const auto unreachable = blocker.getChildFile ("Presets");

    const auto result = presets::savePresetToDirectory (processor.parameterTree, "Any", unreachable);

    EXPECT_FALSE (result.success);
    EXPECT_EQ (result.file, juce::File());
    EXPECT_EQ (result.errorMessage, "Could not create preset directory: " + unreachable.getFullPathName());
}

TEST_F (PresetLibrary, FileThatCannotBeWrittenIsReportedAndLeftAsItWas)
{
    const auto occupied = directory.getChildFile ("Taken.orvenna");
    // A folder occupies the target file name. The save must fail, report the target path and leave
    // the folder and its contents alone.
    ASSERT_TRUE (occupied.getChildFile ("keep.txt").create().wasOk());

    const auto result = presets::savePresetToDirectory (processor.parameterTree, "Taken", directory);

    EXPECT_FALSE (result.success);
    EXPECT_EQ (result.file, occupied);
    EXPECT_EQ (result.errorMessage, "Could not write preset file: " + occupied.getFullPathName());
    EXPECT_TRUE (occupied.getChildFile ("keep.txt").existsAsFile());
    // Only the occupying folder remains, so the failed save left nothing else behind.
    EXPECT_EQ (fileNamesIn (directory), juce::StringArray ("Taken.orvenna"));
}

/** Lets a process write no more than a few bytes into any file, so that writes fail part-way. */
class FileSizeLimit
{
public:
    // Saves the current soft and hard file-size limits, then lowers only the soft limit, which any
    // process may do. SIGXFSZ is ignored first, so a write past the limit fails with an error the
    // code can report instead of ending the test process.
    explicit FileSizeLimit (rlim_t bytes)
    {
        getrlimit (RLIMIT_FSIZE, &previous);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        rlimit limited = previous;
        limited.rlim_cur = bytes;
        setrlimit (RLIMIT_FSIZE, &limited);
    }

    // Undoes the constructor in reverse order. Raising the soft limit back is allowed because the
    // hard limit was never changed.
    ~FileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

private:
    // The limits in force before construction, which the destructor restores.
    rlimit previous {};
    // The handler that SIG_IGN replaced, put back on destruction.
    void (*previousHandler) (int) = nullptr;
};

TEST_F (PresetLibrary, WriteCutShortLeavesTheEarlierFileIntact)
{
    // A first save with default values produces the file whose text must survive.
    const auto earlier = presets::savePresetToDirectory (processor.parameterTree, "Kept", directory);
    ASSERT_TRUE (earlier.success);
    const auto earlierText = earlier.file.loadFileAsString();

    setEveryParameterAwayFromDefault (processor.parameterTree);
    presets::PresetSaveResult result;
    {
        // The limit lasts only for this block, so later file reads and test output are not capped.
        // A full document is longer than 100 bytes, so the second save fails part-way.
        const FileSizeLimit limit (100);
        result = presets::savePresetToDirectory (processor.parameterTree, "Kept", directory);
    }

    EXPECT_FALSE (result.success);
    EXPECT_EQ (result.errorMessage, "Could not write preset file: " + earlier.file.getFullPathName());
    // The earlier text is unchanged and no partial or extra file remains.
    EXPECT_EQ (earlier.file.loadFileAsString(), earlierText);
    EXPECT_EQ (fileNamesIn (directory), juce::StringArray ("Kept.orvenna"));
}

TEST_F (PresetLibrary, LastPresetRecordIsReplacedEachTime)
{
    const auto record = home.folder.getChildFile (".config/Ostrevane/Orvenna/last_preset.json");

    // Two writes in a row leave only the second record, holding just the name, with no other file
    // in its folder.
    ASSERT_TRUE (presets::writeLastPresetRecord ("First"));
    ASSERT_TRUE (presets::writeLastPresetRecord ("Snap Gate"));

    EXPECT_EQ (record.loadFileAsString(), "{\"name\": \"Snap Gate\"}");
    EXPECT_EQ (fileNamesIn (record.getParentDirectory()), juce::StringArray ("last_preset.json"));
}

TEST_F (PresetLibrary, LastPresetRecordReportsAFolderThatCannotBeCreated)
{
    const auto config = home.folder.getChildFile (".config");
    ASSERT_TRUE (config.createDirectory().wasOk());
    // A file named Ostrevane blocks the folder path the record needs.
    ASSERT_TRUE (config.getChildFile ("Ostrevane").replaceWithText ("not a folder"));

    EXPECT_FALSE (presets::writeLastPresetRecord ("Any"));
}

TEST_F (PresetLibrary, LastPresetRecordReportsAFileThatCannotBeWritten)
{
    // Creating keep.txt inside a folder called last_preset.json turns the record's path into a
    // folder, so writing the record must fail.
    ASSERT_TRUE (home.folder.getChildFile (".config/Ostrevane/Orvenna/last_preset.json/keep.txt").create().wasOk());

    EXPECT_FALSE (presets::writeLastPresetRecord ("Any"));
}

} // namespace
