/*
 * Exercises the preset bar end to end: the preset box's menu, loading from the box, from the file
 * chooser and with the previous and next buttons, the save dialog with its file-name note and
 * replace question, and the A/B comparison buttons. Tests drive the editor through
 * EditorTestAccess and by pumping the message loop, never through native dialogs. Results are
 * checked on disk in the fixture's temporary preset folder, on the processor's parameters and
 * preset name, and in the status line. Dialogs open and close asynchronously, so each check that
 * depends on one first pumps messages until the dialog pointer becomes non-null or null again. The
 * tests expect the last-preset record to appear after a successful load or save and to stay absent
 * after a failure or cancellation.
 */
#include "EditorTestSupport.h"

#include "presets/PresetLibrary.h"
#include "ui/Palette.h"

#include <vector>

namespace
{
using namespace editor_test;
using Access = EditorTestAccess;
namespace presets = ostrevane::orvenna::presets;

// The factory section as describeMenu prints it when there are no user presets: ids 1 to 9 in name
// order. When user presets are present, every factory id is shifted up by their count.
const std::vector<std::string> factoryItems { "Click Trace#1",      "Cycle Sketch#2", "Dust Machine#3",
                                              "Evolving Texture#4", "FM Knock#5",     "Init#6",
                                              "Punchy Drums#7",     "Snap Gate#8",    "Soft Lift#9" };

/** The box's menu as text: "[heading]", "---" for a separator, "name#id" for an item. */
std::vector<std::string> describeMenu (juce::ComboBox& box)
{
    std::vector<std::string> rows;
    // MenuItemIterator walks the root menu's items in order and yields headings and separators as
    // items too, which is why the flags below are needed to tell them apart.
    for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu()); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSectionHeader)
            rows.push_back ("[" + item.text.toStdString() + "]");
        else if (item.isSeparator)
            rows.push_back ("---");
        else
            rows.push_back (item.text.toStdString() + "#" + std::to_string (item.itemID));
    }
    return rows;
}

// Finds a button by its visible text among the dialog's direct children; returns null when no
// button has that text.
juce::TextButton* dialogButton (juce::AlertWindow& dialog, const juce::String& text)
{
    for (auto* child : dialog.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == text)
            return button;
    return nullptr;
}

/** The dialog's message: the framework keeps it, after the title, in a label for screen readers. */
juce::String messageOf (juce::AlertWindow& dialog)
{
    // Takes the first label with text and strips the "Title. " prefix, e.g. "Replace Preset.
    // Replace the preset \"My Punch\"?" gives the question alone. If the prefix is absent,
    // fromFirstOccurrenceOf returns an empty string, so the message check fails.
    for (auto* child : dialog.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getText().isNotEmpty())
            return label->getText().fromFirstOccurrenceOf (dialog.getName() + ". ", false, false);
    return {};
}

/** A key pressed while the dialog's window is in front, delivered as the window system would. */
bool pressKey (juce::AlertWindow& dialog, int keyCode)
{
    // Sends the key through the native peer, so it reaches the focused component and the dialog's
    // key handling by the same route as a real key. Returns false when the dialog has no peer or
    // nothing handled the key.
    auto* peer = dialog.getPeer();
    return peer != nullptr && peer->handleKeyPress (juce::KeyPress (keyCode));
}

class PresetBarTest : public EditorFixture
{
protected:
    /** Saves the present parameters as a user preset, as another session would have. */
    void writeUserPreset (const juce::String& name)
    {
        // Saves the current parameter values, so tests set parameters first and reset them
        // afterwards; this tells a loaded preset apart from the live state.
        ASSERT_TRUE (presets::savePresetToDirectory (processor.parameterTree, name, presetFolder()).success);
    }

    void writeBrokenFile (const juce::String& fileName)
    {
        // The temporary home starts without the preset folder, so it is created first.
        ASSERT_TRUE (presetFolder().createDirectory());
        // Text that loading rejects; the file still gets an entry in the box under its file name.
        ASSERT_TRUE (presetFolder().getChildFile (fileName).replaceWithText ("not a preset"));
    }

    // sendNotificationSync runs the box's change handler before returning, so the effects of a
    // pick can be checked on the next line without pumping messages.
    void pick (int itemId) { Access::presetBox (editorRef()).setSelectedId (itemId, juce::sendNotificationSync); }

    juce::String status() { return Access::statusLabel (editorRef()).getText(); }

    juce::String lastRecordedName() const
    {
        // A missing record file loads as empty text, which parses to a void var; the property
        // lookup then falls back to the default, giving an empty name.
        return juce::JSON::parse (lastPresetRecord().loadFileAsString()).getProperty ("name", {}).toString();
    }

    juce::AlertWindow& openSaveDialog()
    {
        Access::saveButton (editorRef()).triggerClick();
        // The dialog opens asynchronously after the click, so messages are pumped until the editor
        // holds it.
        EXPECT_TRUE (pumpMessagesUntil ([this] { return Access::saveDialog (editorRef()) != nullptr; }));
        return *Access::saveDialog (editorRef());
    }

    bool waitForDialogToClose()
    {
        // The dialog's completion runs from the message loop, so its effects on disk and in the
        // status line are visible only once this returns true.
        return pumpMessagesUntil ([this] { return Access::saveDialog (editorRef()) == nullptr; });
    }

    // Counts every file in the preset folder, whatever its extension.
    int presetFileCount() const { return presetFolder().getNumberOfChildFiles (juce::File::findFiles, "*"); }

    /** Types the name into a fresh save dialog and presses its Save button. */
    void saveAs (const juce::String& name)
    {
        auto& dialog = openSaveDialog();
        dialog.getTextEditor ("presetName")->setText (name);
        // Save closes this dialog even when a replace question follows, so callers wait for the
        // close first and only then look for the question.
        dialogButton (dialog, "Save")->triggerClick();
        ASSERT_TRUE (waitForDialogToClose());
    }

    juce::AlertWindow* replaceQuestion()
    {
        // Waits with a limit of 500 and then returns the pointer as it stands, null if no question
        // appeared, so callers can assert either way.
        pumpMessagesUntil ([this] { return Access::replaceDialog (editorRef()) != nullptr; }, 500);
        return Access::replaceDialog (editorRef());
    }

    bool waitForQuestionToClose()
    {
        return pumpMessagesUntil ([this] { return Access::replaceDialog (editorRef()) == nullptr; });
    }

    float savedAttack (const juce::String& fileName) const
    {
        // Reads attack straight from the saved JSON, which shows whether a save overwrote the file
        // without loading anything into the processor.
        const auto document = juce::JSON::parse (presetFolder().getChildFile (fileName).loadFileAsString());
        return static_cast<float> (document.getProperty ("attack", {}));
    }
};

TEST_F (PresetBarTest, WithoutUserPresetsTheBoxListsTheFactoryPresetsAndSelectsTheCurrentOne)
{
    // A fresh processor's preset name is Init, so the box selects factory id 6, and the status
    // line starts empty.
    auto& box = Access::presetBox (editorRef());

    auto expected = std::vector<std::string> { "[Factory]" };
    expected.insert (expected.end(), factoryItems.begin(), factoryItems.end());
    EXPECT_EQ (describeMenu (box), expected);
    EXPECT_EQ (box.getSelectedId(), 6);
    EXPECT_EQ (box.getText(), "Init");
    EXPECT_TRUE (status().isEmpty());
}

// User entries sort case-insensitively ("alpha" before "Beta"), the broken file is listed by its
// file name, and a user preset may share a factory name. Factory ids follow the four user items,
// so Init moves from 6 to 6 + 4 = 10.
TEST_F (PresetBarTest, UserPresetsComeFirstUnderTheirOwnHeading)
{
    writeUserPreset ("Beta");
    writeUserPreset ("alpha");
    writeUserPreset ("Init");
    writeBrokenFile ("broken.orvenna");
    auto& box = Access::presetBox (editorRef());

    auto expected = std::vector<std::string> { "[User]", "alpha#1", "Beta#2", "broken#3", "Init#4", "---", "[Factory]" };
    for (const auto& item : factoryItems)
    {
        const auto name = item.substr (0, item.find ('#'));
        // Rebuilds each factory item with its id raised by the four user entries, e.g. "Init#6"
        // becomes "Init#10"; headings and separators take no ids.
        expected.push_back (name + "#" + std::to_string (std::stoi (item.substr (item.find ('#') + 1)) + 4));
    }
    EXPECT_EQ (describeMenu (box), expected);
    // A user entry and a factory entry are both named Init, and the expectation is that the lower
    // id, 4, is selected.
    EXPECT_EQ (box.getSelectedId(), 4) << "the user preset named like the current one is the first match";
}

TEST_F (PresetBarTest, PickingAFactoryPresetAppliesItAsTheProgram)
{
    // Loading a factory preset as a program sets the program index and the engine parameter, and
    // the status shows the bare name without "Loaded".
    pick (5); // FM Knock

    EXPECT_EQ (processor.getCurrentPresetName(), "FM Knock");
    EXPECT_EQ (processor.getCurrentProgramIndex(), 5);
    EXPECT_EQ (valueOf (processor, "syn_engine"), 2.0f);
    EXPECT_EQ (status(), "FM Knock");
    EXPECT_EQ (lastRecordedName(), "FM Knock");
    EXPECT_EQ (Access::knob (editorRef(), editor::enginePrimaryKnob).parameterId, "syn_fm_ratio")
        << "the engine knobs follow at once, not at the next timer tick";
}

TEST_F (PresetBarTest, PickingAUserPresetLoadsItWithoutRefillingTheBox)
{
    setValue (processor, "attack", 5.0f);
    setValue (processor, "syn_engine", 3.0f);
    writeUserPreset ("Alpha");
    setValue (processor, "attack", 0.0f);
    setValue (processor, "syn_engine", 0.0f);
    // This is the first editorRef call, so the editor is built now and its box already lists Alpha
    // as id 1.
    const auto entriesBefore = Access::presetEntries (editorRef()).size();

    pick (1);

    // Loading a user preset restores attack 5, leaves the program index at 0 and keeps the box's
    // entries as they were. The engine knob already matches engine 3 at this point, before any
    // timer tick.
    EXPECT_EQ (valueOf (processor, "attack"), 5.0f);
    EXPECT_EQ (processor.getCurrentPresetName(), "Alpha");
    EXPECT_EQ (processor.getCurrentProgramIndex(), 0);
    EXPECT_EQ (status(), "Loaded Alpha");
    EXPECT_EQ (lastRecordedName(), "Alpha");
    EXPECT_EQ (Access::knob (editorRef(), editor::enginePrimaryKnob).parameterId, "syn_ws_drive");
    EXPECT_EQ (Access::presetEntries (editorRef()).size(), entriesBefore);
    EXPECT_EQ (Access::presetBox (editorRef()).getSelectedId(), 1);
}

TEST_F (PresetBarTest, ABrokenUserFileShowsItsErrorAndChangesNothing)
{
    writeBrokenFile ("broken.orvenna");
    setValue (processor, "attack", 4.0f);
    editorRef();

    pick (1);

    // The broken file's load error is shown verbatim as the status, and the parameter, the preset
    // name and the record are untouched.
    EXPECT_EQ (status(), "Preset JSON root must be an object");
    EXPECT_EQ (valueOf (processor, "attack"), 4.0f);
    EXPECT_EQ (processor.getCurrentPresetName(), "Init");
    EXPECT_FALSE (lastPresetRecord().exists());
}

TEST_F (PresetBarTest, ChoosingAFileOutsideTheFolderLoadsItAndSelectsTheProgramEntry)
{
    // The file lies outside the preset folder, so it has no entry in the box. The box keeps
    // showing Init while the processor's preset name changes.
    const auto outside = home.folder.getChildFile ("Elsewhere/Outside Kit.orvenna");
    ASSERT_TRUE (outside.getParentDirectory().createDirectory());
    setValue (processor, "sustain", -9.0f);
    // The preset is written with sustain at -9 and sustain is then reset to 0, so only a real load
    // brings -9 back.
    ASSERT_TRUE (outside.replaceWithText (presets::presetToJson (processor.parameterTree, "Outside Kit")));
    setValue (processor, "sustain", 0.0f);

    Access::chooseFile (editorRef(), outside);

    EXPECT_EQ (valueOf (processor, "sustain"), -9.0f);
    EXPECT_EQ (status(), "Loaded Outside Kit");
    EXPECT_EQ (processor.getCurrentPresetName(), "Outside Kit");
    EXPECT_EQ (lastRecordedName(), "Outside Kit");
    EXPECT_EQ (Access::presetBox (editorRef()).getText(), "Init");
}

TEST_F (PresetBarTest, CancellingOrFailingTheChooserChangesNothingElse)
{
    setValue (processor, "attack", 3.0f);

    // An empty File stands for a cancelled chooser and leaves the status empty. A missing file
    // shows an error with its full path, and no parameter changes.
    Access::chooseFile (editorRef(), juce::File());
    EXPECT_TRUE (status().isEmpty());

    const auto missing = home.folder.getChildFile ("missing.orvenna");
    Access::chooseFile (editorRef(), missing);
    EXPECT_EQ (status(), "Preset file does not exist: " + missing.getFullPathName());
    EXPECT_EQ (valueOf (processor, "attack"), 3.0f);
    EXPECT_EQ (processor.getCurrentPresetName(), "Init");
}

TEST_F (PresetBarTest, SaveDialogOffersTheCurrentName)
{
    processor.setCurrentPresetName ("Drum Bus");
    // The name field is prefilled with the processor's current preset name, and the dialog takes
    // the palette's surface colour. Cancel closes it at the end so that no modal state is left
    // open.
    auto& dialog = openSaveDialog();

    EXPECT_EQ (dialog.getName(), "Save Preset");
    ASSERT_NE (dialog.getTextEditor ("presetName"), nullptr);
    EXPECT_EQ (dialog.getTextEditorContents ("presetName"), "Drum Bus");
    EXPECT_TRUE (dialog.isCurrentlyModal());
    EXPECT_EQ (dialog.findColour (juce::AlertWindow::backgroundColourId), ostrevane::orvenna::ui::palette::surface);
    EXPECT_NE (dialogButton (dialog, "Save"), nullptr);
    EXPECT_NE (dialogButton (dialog, "Cancel"), nullptr);

    dialogButton (dialog, "Cancel")->triggerClick();
    EXPECT_TRUE (waitForDialogToClose());
}

TEST_F (PresetBarTest, SavingMyKitWritesTheCleanedFileAndKeepsTheTypedName)
{
    auto& dialog = openSaveDialog();
    // Spaces around the name are trimmed, and characters a file name cannot hold are dropped for
    // the file and the status: " My:Kit? " gives MyKit.orvenna. The processor, the record and the
    // box keep the trimmed typed name "My:Kit?".
    dialog.getTextEditor ("presetName")->setText (" My:Kit? ");

    dialogButton (dialog, "Save")->triggerClick();
    ASSERT_TRUE (waitForDialogToClose());

    EXPECT_TRUE (presetFolder().getChildFile ("MyKit.orvenna").existsAsFile());
    EXPECT_EQ (status(), "Saved MyKit");
    EXPECT_EQ (processor.getCurrentPresetName(), "My:Kit?");
    EXPECT_EQ (lastRecordedName(), "My:Kit?");
    EXPECT_EQ (Access::presetBox (editorRef()).getText(), "My:Kit?");
    // The new file is the only user preset, so it is id 1.
    EXPECT_EQ (Access::presetBox (editorRef()).getSelectedId(), 1);
}

TEST_F (PresetBarTest, ReturnSavesAndABlankNameSavesAsUntitled)
{
    auto& dialog = openSaveDialog();
    // A name of only spaces trims to empty and is saved as Untitled; Return acts as Save.
    dialog.getTextEditor ("presetName")->setText ("   ");

    EXPECT_TRUE (pressKey (dialog, juce::KeyPress::returnKey));
    ASSERT_TRUE (waitForDialogToClose());

    EXPECT_TRUE (presetFolder().getChildFile ("Untitled.orvenna").existsAsFile());
    EXPECT_EQ (status(), "Saved Untitled");
    EXPECT_EQ (processor.getCurrentPresetName(), "Untitled");
}

class SaveDialogDismissal : public PresetBarTest, public ::testing::WithParamInterface<bool>
{
};

// Runs once with the Cancel button and once with the Escape key. Neither writes a file, sets a
// status, renames the preset or writes the record.
TEST_P (SaveDialogDismissal, SavesNothingAndSaysNothing)
{
    const auto byEscape = GetParam();
    auto& dialog = openSaveDialog();
    dialog.getTextEditor ("presetName")->setText ("Never Saved");

    if (byEscape)
        EXPECT_TRUE (pressKey (dialog, juce::KeyPress::escapeKey));
    else
        dialogButton (dialog, "Cancel")->triggerClick();
    ASSERT_TRUE (waitForDialogToClose());

    EXPECT_EQ (presetFileCount(), 0);
    EXPECT_TRUE (status().isEmpty());
    EXPECT_EQ (processor.getCurrentPresetName(), "Init");
    EXPECT_FALSE (lastPresetRecord().exists());
}

// The name generator gives the two instances readable suffixes instead of 0 and 1.
INSTANTIATE_TEST_SUITE_P (CancelOrEscape, SaveDialogDismissal, ::testing::Bool(),
                          [] (const auto& testInfo) { return testInfo.param ? "Escape" : "Cancel"; });

// One way of answering the replace question. name labels the test instance, replace chooses the
// outcome, and byKey uses Return or Escape instead of clicking a button.
struct ReplaceAnswer
{
    const char* name;
    bool replace;
    bool byKey;
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo (const ReplaceAnswer& answer, std::ostream* os)
{
    *os << answer.name;
}

class ReplaceQuestion : public PresetBarTest, public ::testing::WithParamInterface<ReplaceAnswer>
{
};

TEST_P (ReplaceQuestion, IsAskedBeforeAnExistingUserPresetIsOverwritten)
{
    // The existing file holds attack 5 and the live value is -3, so the file's attack shows
    // whether the save went through. It is still 5 while the question is open, so nothing is
    // written before the answer.
    const auto answer = GetParam();
    setValue (processor, "attack", 5.0f);
    writeUserPreset ("My Punch");
    const auto before = presetFolder().getChildFile ("My Punch.orvenna").loadFileAsString();
    setValue (processor, "attack", -3.0f);

    saveAs ("My Punch");
    auto* question = replaceQuestion();
    ASSERT_NE (question, nullptr) << "the question comes before anything is written";
    EXPECT_EQ (question->getName(), "Replace Preset");
    EXPECT_TRUE (question->isCurrentlyModal());
    EXPECT_EQ (messageOf (*question), "Replace the preset \"My Punch\"?");
    EXPECT_EQ (savedAttack ("My Punch.orvenna"), 5.0f);

    if (answer.byKey)
        EXPECT_TRUE (pressKey (*question, answer.replace ? juce::KeyPress::returnKey : juce::KeyPress::escapeKey));
    else
        dialogButton (*question, answer.replace ? "Replace" : "Cancel")->triggerClick();
    ASSERT_TRUE (waitForQuestionToClose());

    EXPECT_EQ (presetFileCount(), 1);
    if (answer.replace)
    {
        EXPECT_EQ (savedAttack ("My Punch.orvenna"), -3.0f);
        EXPECT_EQ (status(), "Saved My Punch");
        EXPECT_EQ (processor.getCurrentPresetName(), "My Punch");
        EXPECT_EQ (lastRecordedName(), "My Punch");
    }
    else
    {
        // Declining leaves the file exactly as it was before the save attempt.
        EXPECT_EQ (presetFolder().getChildFile ("My Punch.orvenna").loadFileAsString(), before);
        EXPECT_TRUE (status().isEmpty());
        EXPECT_EQ (processor.getCurrentPresetName(), "Init");
        EXPECT_FALSE (lastPresetRecord().exists());
    }
    // Whatever the answer, no modal component is left behind.
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

INSTANTIATE_TEST_SUITE_P (Answers, ReplaceQuestion,
                          ::testing::Values (ReplaceAnswer { "Replace", true, false }, ReplaceAnswer { "Cancel", false, false },
                                             ReplaceAnswer { "Return", true, true }, ReplaceAnswer { "Escape", false, true }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST_F (PresetBarTest, TheQuestionNamesThePresetThatWouldBeLostWhenOnlyRemovedCharactersDiffer)
{
    // Dropping the slash from "drums/kick" gives the same file as the typed "drumskick". The
    // question names the preset stored in that file, not the typed name, and Cancel leaves that
    // stored name unchanged.
    writeUserPreset ("drums/kick"); // its file is drumskick.orvenna

    saveAs ("drumskick");
    auto* question = replaceQuestion();
    ASSERT_NE (question, nullptr);
    EXPECT_EQ (messageOf (*question), "Replace the preset \"drums/kick\"?");

    dialogButton (*question, "Cancel")->triggerClick();
    ASSERT_TRUE (waitForQuestionToClose());
    EXPECT_EQ (presets::readPresetDisplayName (presetFolder().getChildFile ("drumskick.orvenna")), "drums/kick");
}

TEST_F (PresetBarTest, ANewNameIsSavedWithoutAQuestion)
{
    // No file is named Fresh, so the save completes without a replace question even though another
    // user preset exists.
    writeUserPreset ("Other");

    saveAs ("Fresh");

    EXPECT_EQ (Access::replaceDialog (editorRef()), nullptr);
    EXPECT_TRUE (presetFolder().getChildFile ("Fresh.orvenna").existsAsFile());
    EXPECT_EQ (status(), "Saved Fresh");
}

// A typed save name that gives no usable file name, together with the exact status text expected
// for it.
struct RefusedName
{
    const char* typed;
    const char* message;
};

void PrintTo (const RefusedName& c, std::ostream* os)
{
    *os << c.typed;
}

class RefusedSaveName : public PresetBarTest, public ::testing::WithParamInterface<RefusedName>
{
};

TEST_P (RefusedSaveName, WritesNothingAndSaysWhyInTheWarningColour)
{
    // A refused name closes the dialog with no question and no file. The status shows the reason
    // in the palette's warning colour, and the preset name stays Init.
    saveAs (GetParam().typed);

    EXPECT_EQ (Access::replaceDialog (editorRef()), nullptr);
    EXPECT_EQ (presetFileCount(), 0);
    EXPECT_EQ (status(), GetParam().message);
    EXPECT_TRUE (Access::statusLabel (editorRef()).isShowingError());
    EXPECT_EQ (Access::statusLabel (editorRef()).findColour (juce::Label::textColourId),
               ostrevane::orvenna::ui::palette::warning);
    EXPECT_EQ (processor.getCurrentPresetName(), "Init");
    EXPECT_FALSE (lastPresetRecord().exists());
}

// Names are trimmed in the message, so " /:| " appears as "/:|". Names made only of unusable
// characters are refused, and so are names that start with a dot after cleaning, e.g. "../escape"
// loses its slash and still starts with a dot.
INSTANTIATE_TEST_SUITE_P (
    NamesWithoutAUsableFile, RefusedSaveName,
    ::testing::Values (RefusedName { "???", "Cannot save \"???\": no character of the name can be used in a file name" },
                       RefusedName { " /:| ", "Cannot save \"/:|\": no character of the name can be used in a file name" },
                       RefusedName { "..", "Cannot save \"..\": a preset file name cannot start with a dot" },
                       RefusedName { "../escape", "Cannot save \"../escape\": a preset file name cannot start with a dot" },
                       RefusedName { ".hidden", "Cannot save \".hidden\": a preset file name cannot start with a dot" }));

// A name typed into the save dialog and the note expected under the field. An empty note is
// expected for an unchanged or blank name.
struct FileNameNoteCase
{
    const char* typed;
    const char* note;
};

void PrintTo (const FileNameNoteCase& c, std::ostream* os)
{
    *os << c.typed;
}

class SaveDialogFileName : public PresetBarTest, public ::testing::WithParamInterface<FileNameNoteCase>
{
};

TEST_P (SaveDialogFileName, ShowsTheFileTheNameReallyGetsAsItIsTyped)
{
    auto& dialog = openSaveDialog();
    // The note starts empty because "Init" needs no change to be a file name.
    EXPECT_TRUE (Access::fileNameNote (editorRef()).isEmpty()) << "Init is its own file name";

    // Typed as a user types: each key changes the text and the note follows.
    auto& field = *dialog.getTextEditor ("presetName");
    field.selectAll();
    // Selecting all and then inserting replaces the whole name, the way typing over a selection
    // does, so the note is updated through the same change handling as real typing.
    field.insertTextAtCaret (GetParam().typed);

    // The note may update asynchronously, so this polls until it matches; on failure, the streamed
    // text shows the note actually present.
    EXPECT_TRUE (pumpMessagesUntil ([this] { return Access::fileNameNote (editorRef()) == GetParam().note; }, 500))
        << Access::fileNameNote (editorRef());
    dialogButton (dialog, "Cancel")->triggerClick();
    EXPECT_TRUE (waitForDialogToClose());
}

// Gives the cleaned file name for " My:Kit? " and "drums/kick", no note for an unchanged or blank
// name, and distinct notes when no file name can be made or the file would be hidden.
INSTANTIATE_TEST_SUITE_P (Names, SaveDialogFileName,
                          ::testing::Values (FileNameNoteCase { " My:Kit? ", "Saved as the file \"MyKit\"." },
                                             FileNameNoteCase { "drums/kick", "Saved as the file \"drumskick\"." },
                                             FileNameNoteCase { "Kick 2", "" }, FileNameNoteCase { "   ", "" },
                                             FileNameNoteCase { "???", "No file name can be made from this name." },
                                             FileNameNoteCase { "../escape", "This name would make a hidden file." }));

TEST_F (PresetBarTest, TheSaveDialogTakesTypingAtOnceWithTheNameSelected)
{
    processor.setCurrentPresetName ("Drum Bus");
    auto& dialog = openSaveDialog();
    auto& field = *dialog.getTextEditor ("presetName");

    // The field holds keyboard focus with all of "Drum Bus" selected, 8 characters, so the range
    // is 0 to 8 and typed keys replace the name.
    EXPECT_TRUE (field.hasKeyboardFocus (false));
    EXPECT_EQ (field.getHighlightedRegion(), juce::Range<int> (0, 8));
    // Whenever the dialog's window gets the focus back, the name field is where it goes.
    EXPECT_EQ (dialog.createFocusTraverser()->getDefaultComponent (&dialog), &field);

    // Keys reach the dialog's window as the window system delivers them; no click came first.
    auto* peer = dialog.getPeer();
    ASSERT_NE (peer, nullptr);
    // Each character is sent as its own key press with no modifiers. Because the whole name was
    // selected, "Kit" replaces "Drum Bus" instead of being appended to it.
    for (const auto character : juce::String ("Kit"))
        peer->handleKeyPress (juce::KeyPress (static_cast<int> (character), juce::ModifierKeys(), character));
    EXPECT_EQ (field.getText(), "Kit");

    EXPECT_TRUE (pressKey (dialog, juce::KeyPress::returnKey));
    ASSERT_TRUE (waitForDialogToClose());
    EXPECT_EQ (status(), "Saved Kit");
}

TEST_F (PresetBarTest, ClosingTheWindowWithTheReplaceQuestionOpenIsSafe)
{
    // The file holds attack 5 and the live value is 1, so a changed file would show that closing
    // the window answered the question.
    setValue (processor, "attack", 5.0f);
    writeUserPreset ("Kit");
    setValue (processor, "attack", 1.0f);
    saveAs ("Kit");
    ASSERT_NE (replaceQuestion(), nullptr);

    editorWindow.reset();
    // Pumping lets any pending asynchronous callbacks of the closed dialogs run after the editor
    // is gone.
    pumpMessagesFor (200);

    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_EQ (savedAttack ("Kit.orvenna"), 5.0f);
}

TEST_F (PresetBarTest, FailuresShowInTheWarningColourAndOutcomesInTheDimText)
{
    writeBrokenFile ("broken.orvenna");
    auto& line = Access::statusLabel (editorRef());

    // Id 1 is the broken user file, so this pick ends in an error; the next successful pick
    // returns the status to the dim text colour.
    pick (1);
    EXPECT_TRUE (line.isShowingError());
    EXPECT_EQ (line.findColour (juce::Label::textColourId), ostrevane::orvenna::ui::palette::warning);

    pick (2 + 5); // the factory "Init", after the heading, the user entry and the separator
    EXPECT_FALSE (line.isShowingError());
    EXPECT_EQ (line.findColour (juce::Label::textColourId), ostrevane::orvenna::ui::palette::textDim);
}

TEST_F (PresetBarTest, AFailedSaveShowsItsMessage)
{
    // A file where the preset folder should be: the folder cannot be made.
    ASSERT_TRUE (presetFolder().getParentDirectory().createDirectory());
    // A plain file at the preset folder's path stops the directory from being created, and the
    // save reports this with the full path.
    ASSERT_TRUE (presetFolder().replaceWithText ("in the way"));
    auto& dialog = openSaveDialog();
    dialog.getTextEditor ("presetName")->setText ("Kit");

    dialogButton (dialog, "Save")->triggerClick();
    ASSERT_TRUE (waitForDialogToClose());

    EXPECT_EQ (status(), "Could not create preset directory: " + presetFolder().getFullPathName());
    EXPECT_EQ (processor.getCurrentPresetName(), "Init");
}

TEST_F (PresetBarTest, ClosingTheWindowWithTheSaveDialogOpenIsSafe)
{
    auto& dialog = openSaveDialog();
    // The typed name is never saved: after the editor closes, the preset folder does not even
    // exist.
    dialog.getTextEditor ("presetName")->setText ("Orphan");

    editorWindow.reset();
    pumpMessagesFor (200);

    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_FALSE (presetFolder().exists());
}

TEST_F (PresetBarTest, ClosingTheWindowWithTheChooserOpenIsSafe)
{
    // Only the framework's own chooser shows up as a modal component the test can see and close,
    // so the test is skipped when a native dialog program is available.
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "a native file dialog program is installed; the framework's own chooser is tested";
    Access::loadButton (editorRef()).triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([this] { return Access::fileChooser (editorRef()) != nullptr; }));
    // The chooser's window is the currently modal component, and closing the editor is expected to
    // take it down as well.
    const auto* chooserWindow = juce::Component::getCurrentlyModalComponent();
    ASSERT_NE (chooserWindow, nullptr) << "the chooser is on screen";

    editorWindow.reset();
    pumpMessagesFor (200);

    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST_F (PresetBarTest, DismissingTheChooserChangesNothing)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "a native file dialog program is installed; the framework's own chooser is tested";
    Access::loadButton (editorRef()).triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }));

    // exitModalState(0) dismisses the chooser without a chosen file, as cancelling it would.
    juce::Component::getCurrentlyModalComponent()->exitModalState (0);
    pumpMessagesFor (100);

    EXPECT_TRUE (status().isEmpty());
    EXPECT_EQ (processor.getCurrentPresetName(), "Init");
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}
} // namespace

namespace
{
/** A click on a button, delivered as the framework delivers it: through the message loop. */
void press (juce::Button& button)
{
    // triggerClick posts the click to the message loop, so the loop is pumped briefly for the
    // button's handler to run.
    button.triggerClick();
    pumpMessagesFor (30);
}

// One case for steppedPresetIndex: the current index, the entry count, the step, and the expected
// result.
struct StepCase
{
    int current;
    int count;
    int step;
    int expected;
};

void PrintTo (const StepCase& c, std::ostream* os)
{
    *os << c.current << " of " << c.count << " by " << c.step;
}

class PresetStep : public ::testing::TestWithParam<StepCase>
{
};

TEST_P (PresetStep, WrapsAtBothEnds)
{
    EXPECT_EQ (editor::steppedPresetIndex (GetParam().current, GetParam().count, GetParam().step), GetParam().expected);
}

// Stepping wraps around the count: 8 of 9 plus 1 gives 0, and 0 minus 1 gives 8. With no current
// entry (-1), the step goes to the first or the last entry; 12 of 9 gives 0; with no entries at
// all, the result is -1.
INSTANTIATE_TEST_SUITE_P (Steps, PresetStep,
                          ::testing::Values (StepCase { 3, 9, 1, 4 }, StepCase { 3, 9, -1, 2 }, StepCase { 8, 9, 1, 0 },
                                             StepCase { 0, 9, -1, 8 }, StepCase { -1, 9, 1, 0 }, StepCase { -1, 9, -1, 8 },
                                             StepCase { 0, 1, 1, 0 }, StepCase { 0, 0, 1, -1 }, StepCase { 12, 9, 1, 0 }));

class PresetStepping : public PresetBarTest
{
protected:
    void SetUp() override
    {
        // Each test here starts with one user preset, Mine, saved with attack 7, after which the
        // live attack goes back to 0. The editor is not open yet, so its box lists Mine.
        editor_test::setValue (processor, "attack", 7.0f);
        writeUserPreset ("Mine");
        editor_test::setValue (processor, "attack", 0.0f);
    }

    juce::String shownPreset() { return Access::presetBox (editorRef()).getText(); }
};

TEST_F (PresetStepping, NextLoadsTheFollowingPresetAsTheBoxDoes)
{
    ASSERT_EQ (shownPreset(), "Init");
    // Next from Init selects Punchy Drums, and the name, the record and the status match what
    // picking it in the box gives.
    press (Access::nextButton (editorRef()));

    EXPECT_EQ (shownPreset(), "Punchy Drums");
    EXPECT_EQ (processor.getCurrentProgram(), 1);
    EXPECT_EQ (processor.getCurrentPresetName(), "Punchy Drums");
    EXPECT_EQ (lastRecordedName(), "Punchy Drums");
    EXPECT_EQ (status(), "Punchy Drums");
}

TEST_F (PresetStepping, PastTheLastPresetWrapsToTheFirstAndBack)
{
    // Soft Lift is factory id 9, raised by one for the single user entry.
    pick (10); // Soft Lift, the last factory preset
    ASSERT_EQ (shownPreset(), "Soft Lift");

    // Past the last entry, Next wraps to the first entry, the user preset Mine, and reloads attack
    // 7. Previous wraps back and reloads Soft Lift's own values.
    press (Access::nextButton (editorRef()));
    EXPECT_EQ (shownPreset(), "Mine") << "the user presets come first";
    EXPECT_EQ (valueOf (processor, "attack"), 7.0f) << "and load as the box loads them";
    EXPECT_EQ (processor.getCurrentPresetName(), "Mine");

    press (Access::previousButton (editorRef()));
    EXPECT_EQ (shownPreset(), "Soft Lift");
    EXPECT_EQ (processor.getCurrentProgram(), 3);
    EXPECT_EQ (valueOf (processor, "attack"), -2.5f);
}

//==============================================================================
class ComparisonButtons : public PresetBarTest
{
protected:
    // A slot button is toggled on while its comparison slot is the active one.
    bool aIsShownActive() { return Access::slotAButton (editorRef()).getToggleState(); }
    bool bIsShownActive() { return Access::slotBButton (editorRef()).getToggleState(); }
};

TEST_F (ComparisonButtons, ShowTheActiveSlotAndSwitchWithEveryValue)
{
    EXPECT_TRUE (aIsShownActive());
    EXPECT_FALSE (bIsShownActive());
    EXPECT_EQ (Access::copyButton (editorRef()).getButtonText(), juce::String (juce::CharPointer_UTF8 ("A\xe2\x86\x92"
                                                                                                       "B")));

    // Switching slots swaps in the other slot's parameters, preset name and engine controls.
    // Clicking the slot that is already active does nothing, and no preset file is written.
    press (Access::slotBButton (editorRef()));
    EXPECT_EQ (processor.getActiveComparisonSlot(), ostrevane::orvenna::plugin::ComparisonSlots::Slot::b);
    EXPECT_TRUE (bIsShownActive());
    EXPECT_FALSE (aIsShownActive());
    EXPECT_EQ (status(), "Settings B");

    // This fixture has no user presets, so the box ids are the factory ones.
    pick (7); // Punchy Drums in B
    editor_test::setValue (processor, "syn_engine", 3.0f);
    press (Access::slotAButton (editorRef()));
    EXPECT_EQ (valueOf (processor, "attack"), 0.0f);
    EXPECT_EQ (valueOf (processor, "syn_engine"), 0.0f);
    EXPECT_EQ (Access::presetBox (editorRef()).getText(), "Init") << "the box shows the slot's preset";
    EXPECT_EQ (Access::lastEngineIndex (editorRef()), 0) << "the engine controls follow at once";

    press (Access::slotAButton (editorRef())); // already active: nothing happens
    EXPECT_EQ (valueOf (processor, "attack"), 0.0f);
    EXPECT_TRUE (aIsShownActive());

    press (Access::slotBButton (editorRef()));
    EXPECT_EQ (valueOf (processor, "attack"), 6.0f);
    EXPECT_EQ (valueOf (processor, "syn_engine"), 3.0f);
    EXPECT_EQ (Access::presetBox (editorRef()).getText(), "Punchy Drums");
    EXPECT_EQ (presetFileCount(), 0) << "no preset file is touched";
}

TEST_F (ComparisonButtons, CopyPutsTheActiveSettingsIntoTheOtherSlot)
{
    // Copy writes slot A's values over slot B while A stays active, so B's earlier attack of -5 is
    // replaced by A's 0.
    press (Access::slotBButton (editorRef()));
    editor_test::setValue (processor, "attack", -5.0f);
    press (Access::slotAButton (editorRef()));
    ASSERT_EQ (valueOf (processor, "attack"), 0.0f);

    press (Access::copyButton (editorRef()));
    EXPECT_EQ (status(), "Copied A to B");
    EXPECT_TRUE (aIsShownActive()) << "copying does not switch";

    press (Access::slotBButton (editorRef()));
    EXPECT_EQ (valueOf (processor, "attack"), 0.0f);
}

TEST_F (ComparisonButtons, FollowAStateTheHostRestoresWhileTheWindowIsOpen)
{
    // The state saved from a processor switched to slot B carries that slot. After it is restored
    // into the fixture's processor, one timer tick, called directly, must move the buttons to B.
    OrvennaAudioProcessor other;
    other.switchComparisonSlot();
    juce::MemoryBlock blob;
    other.getStateInformation (blob);

    auto& window = editorRef();
    processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
    Access::tick (window);
    EXPECT_TRUE (bIsShownActive());
    EXPECT_FALSE (aIsShownActive());
}
} // namespace
