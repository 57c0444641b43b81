#pragma once

#include "editor/StatusLine.h"
#include "presets/PresetLibrary.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

class OrvennaAudioProcessor;
struct EditorTestAccess;

namespace ostrevane::orvenna::editor
{

/** Where the preset bar's controls sit inside the bar: previous and next, the box, Load and Save on
    the first row; under Load and Save, the A and B slots and the copy between them. */
struct PresetBarLayout
{
    juce::Rectangle<int> previousButton;
    juce::Rectangle<int> nextButton;
    juce::Rectangle<int> presetBox;
    juce::Rectangle<int> loadButton;
    juce::Rectangle<int> saveButton;
    juce::Rectangle<int> slotAButton;
    juce::Rectangle<int> slotBButton;
    juce::Rectangle<int> copyButton;
};

PresetBarLayout computePresetBarLayout (juce::Rectangle<int> bar);

/** The entry a step of +1 or -1 from `current` reaches in a list of `count`, wrapping at both ends;
    from no entry (-1) a step forward reaches the first and a step back the last. -1 for an empty list. */
int steppedPresetIndex (int current, int count, int step);

/** The preset bar at the right of the window's header: the preset box with buttons stepping through
    its list, Load with its file chooser, Save with its name dialog, the A/B comparison of two
    settings slots (kept by the processor), and the status line that reports each action. The status line sits
    in the window's footer: the bar owns and writes it, the window places it.

    Saving never loses a preset silently: the dialog shows the file name a name really gets when
    cleaning changes it, a name that would make no file or a hidden one is refused, and replacing an
    existing user preset is asked first. */
class PresetBar : public juce::Component, public juce::Button::Listener, public juce::ComboBox::Listener
{
public:
    /** presetApplied runs after every load that reached the parameters, so the window can follow. */
    PresetBar (OrvennaAudioProcessor& owner, std::function<void()> presetApplied);
    ~PresetBar() override;

    StatusLine& getStatusLabel() { return statusLabel; }

    /** Loads the preset `step` entries on from the selected one in the box's list, wrapping. */
    void stepPreset (int step);

    /** Shows which comparison slot is active, should a restored state have changed it. */
    void refreshComparisonSlots();

    void resized() override;

    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;

private:
    friend struct ::EditorTestAccess;

    void refreshPresetList (const juce::String& nameToSelect);
    void loadPresetAtIndex (int index);
    void loadPresetFile();
    void loadChosenPresetFile (const juce::File& file);
    void savePresetFile();
    void showFileNameOf (const juce::String& text);
    void saveDialogFinished (int result);
    void savePresetWithName (const juce::String& text);
    void askToReplace (const juce::String& name, const juce::File& file);
    void replaceDialogFinished (int result, const juce::String& name);
    void writePreset (const juce::String& name);
    void presetLoaded (const juce::String& name);
    void switchComparisonSlot();
    void copyComparisonSlot();
    void showStatus (const juce::String& text);
    void showError (const juce::String& text);
    std::unique_ptr<juce::AlertWindow> makeDialog (const juce::String& title, const juce::String& message);

    OrvennaAudioProcessor& processorRef;
    std::function<void()> presetApplied;
    juce::TextButton previousButton { "<" };
    juce::TextButton nextButton { ">" };
    juce::ComboBox presetBox;
    juce::TextButton loadButton { "Load" };
    juce::TextButton saveButton { "Save" };
    juce::TextButton slotAButton { "A" };
    juce::TextButton slotBButton { "B" };
    juce::TextButton copyButton;
    StatusLine statusLabel;
    std::vector<presets::PresetEntry> presetEntries;
    std::unique_ptr<juce::FileChooser> fileChooser;
    juce::Label fileNameNote; // in the save dialog, under the name
    std::unique_ptr<juce::AlertWindow> saveDialog;
    std::unique_ptr<juce::AlertWindow> replaceDialog;
    bool refreshingPresetList = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};

} // namespace ostrevane::orvenna::editor
