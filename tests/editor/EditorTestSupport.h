/*
 * Gives editor tests direct access to the editor's controls, preset-bar members and timer through
 * EditorTestAccess, so a test can inspect and drive them without native dialogs or timer waits.
 * EditorFixture owns a temporary home, a processor and an editor that is opened on first use and
 * built on that processor. The two free helpers read and write parameters through the processor's
 * parameter tree; the setter goes through the normalised 0..1 range, as a host would. Member order
 * in the fixture matters: the home is built first and destroyed last, and the editor is destroyed
 * before the processor it refers to.
 */
#pragma once

#include "editor/EditorLayout.h"
#include "host/X11Screen.h"
#include "editor/PluginEditor.h"
#include "plugin/PluginProcessor.h"
#include "presets/PresetTestSupport.h"
#include "support/MessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace ostrevane::orvenna::dsp;
using namespace ostrevane::orvenna::plugin;

/** Reaches the editor's children, timer and dialog completions, so tests drive them as a user would
    without native dialogs or waiting for timers. */
struct EditorTestAccess
{
    using Editor = OrvennaAudioProcessorEditor;

    // at() throws std::out_of_range on a bad index instead of reading past the vector, so naming a
    // control that does not exist fails loudly; the int index is cast because the vectors take
    // size_t.
    static KnobControl& knob (Editor& e, int index) { return *e.knobControls.at (static_cast<size_t> (index)); }
    static ChoiceControl& choice (Editor& e, int index) { return *e.choiceControls.at (static_cast<size_t> (index)); }
    // Returns the first toggle only; at() throws if the editor has none.
    static ToggleControl& toggle (Editor& e) { return *e.toggleControls.at (0); }
    static ostrevane::orvenna::ui::MotionLaneComponent& lane (Editor& e, int index)
    {
        return *e.motionLanes.at (static_cast<size_t> (index));
    }
    static size_t numKnobs (const Editor& e) { return e.knobControls.size(); }
    static size_t numChoices (const Editor& e) { return e.choiceControls.size(); }
    static size_t numToggles (const Editor& e) { return e.toggleControls.size(); }
    static size_t numLanes (const Editor& e) { return e.motionLanes.size(); }

    static ostrevane::orvenna::ui::EngineCyclerComponent& engineCycler (Editor& e) { return e.engineCycler; }
    static ostrevane::orvenna::ui::WaveformSparklineComponent& inputMeter (Editor& e) { return e.inputMeter; }
    static ostrevane::orvenna::ui::WaveformSparklineComponent& outputMeter (Editor& e) { return e.outputMeter; }
    static ostrevane::orvenna::ui::TriggerLamp& triggerLamp (Editor& e) { return e.triggerLamp; }
    static juce::TextButton& zoomButton (Editor& e) { return e.zoomButton; }
    static juce::Component& screen (Editor& e) { return e.screen; }
    static juce::ComboBox& presetBox (Editor& e) { return e.presetBar.presetBox; }
    static juce::TextButton& loadButton (Editor& e) { return e.presetBar.loadButton; }
    static juce::TextButton& saveButton (Editor& e) { return e.presetBar.saveButton; }
    static juce::TextButton& previousButton (Editor& e) { return e.presetBar.previousButton; }
    static juce::TextButton& nextButton (Editor& e) { return e.presetBar.nextButton; }
    static juce::TextButton& slotAButton (Editor& e) { return e.presetBar.slotAButton; }
    static juce::TextButton& slotBButton (Editor& e) { return e.presetBar.slotBButton; }
    static juce::TextButton& copyButton (Editor& e) { return e.presetBar.copyButton; }
    static ostrevane::orvenna::editor::StatusLine& statusLabel (Editor& e) { return e.presetBar.statusLabel; }
    static const std::vector<ostrevane::orvenna::presets::PresetEntry>& presetEntries (Editor& e)
    {
        return e.presetBar.presetEntries;
    }
    // Raw pointers that are null while no dialog or chooser is open; tests poll them with
    // pumpMessagesUntil to see one appear or close, while the unique_ptr keeps ownership.
    static juce::AlertWindow* saveDialog (Editor& e) { return e.presetBar.saveDialog.get(); }
    static juce::AlertWindow* replaceDialog (Editor& e) { return e.presetBar.replaceDialog.get(); }
    static juce::String fileNameNote (Editor& e) { return e.presetBar.fileNameNote.getText(); }
    static juce::FileChooser* fileChooser (Editor& e) { return e.presetBar.fileChooser.get(); }

    // Calls the timer's callback directly, so one timer update happens at once without waiting the
    // timer interval.
    static void tick (Editor& e) { e.timerCallback(); }
    static bool isTimerRunning (const Editor& e) { return e.isTimerRunning(); }
    static int timerInterval (const Editor& e) { return e.getTimerInterval(); }
    static int lastEngineIndex (const Editor& e) { return e.lastEngineIndex; }

    /** What the Load button's chooser does with the file the user picked (an empty file: cancelled). */
    static void chooseFile (Editor& e, const juce::File& file) { e.presetBar.loadChosenPresetFile (file); }
};

namespace editor_test
{
namespace editor = ostrevane::orvenna::editor;

using orvenna::testing::pumpMessagesFor;
using orvenna::testing::pumpMessagesUntil;

// Reads the plain, not normalised, value from the parameter's atomic; getRawParameterValue gives
// null for an unknown id, so a misspelt id fails here on the dereference.
inline float valueOf (OrvennaAudioProcessor& processor, const juce::String& id)
{
    return processor.parameterTree.getRawParameterValue (id)->load();
}

inline void setValue (OrvennaAudioProcessor& processor, const juce::String& id, float plainValue)
{
    auto* parameter = processor.parameterTree.getParameter (id);
    // ASSERT_NE in a void helper returns from this helper only; the calling test carries on, and
    // its later checks fail instead.
    ASSERT_NE (parameter, nullptr) << id;
    // setValueNotifyingHost takes a normalised value, so the plain value is first mapped into the
    // parameter's 0..1 range.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

/** A processor and its editor; the per-user folders live in a temporary home for the test's lifetime. */
class EditorFixture : public ::testing::Test
{
protected:
    using Access = EditorTestAccess;

    // The body runs after the members are built, so the handler is installed after the processor
    // exists but before any editor window is opened.
    EditorFixture() { orvenna::testing::installTolerantXErrorHandler(); }

    void openEditor() { editorWindow = std::make_unique<OrvennaAudioProcessorEditor> (processor); }

    // Opens the editor on first use, so tests can write files and set parameters before the editor
    // reads them. Resetting editorWindow closes it, and a later call opens a fresh one.
    OrvennaAudioProcessorEditor& editorRef()
    {
        if (editorWindow == nullptr)
            openEditor();
        return *editorWindow;
    }

    // Paths inside the temporary home where the tests expect the per-user presets and the
    // last-preset record; nothing here creates them.
    juce::File presetFolder() const { return home.folder.getChildFile (".config/Ostrevane/Orvenna/Presets"); }
    juce::File lastPresetRecord() const { return home.folder.getChildFile (".config/Ostrevane/Orvenna/last_preset.json"); }

    // Declared first, so it is built before and destroyed after the processor and editor that use
    // its folders.
    presettest::TemporaryHome home;
    OrvennaAudioProcessor processor;
    // Declared last, so it is destroyed first, while the processor it was built on is still alive.
    std::unique_ptr<OrvennaAudioProcessorEditor> editorWindow;
};

} // namespace editor_test
