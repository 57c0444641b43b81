/*
 * Runs the preset bar: stepping through, picking, loading and saving presets, and switching or
 * copying the processor's A/B comparison slots. The combo box is rebuilt from presets::listPresets
 * whenever the list may have changed, and each item id is one more than its entry's index in
 * presetEntries, so ids and entries stay aligned. Every successful load or slot switch ends in
 * presetApplied, which lets the owner refresh. Saving is a modal chain: a name dialog, then a
 * replace question if the file already exists. The bar owns each dialog until that dialog's
 * callback resets it, and a SafePointer guards each callback.
 */
#include "editor/PresetBar.h"

#include "editor/EditorControls.h"
#include "editor/PresetFileName.h"
#include "plugin/PluginProcessor.h"
#include "ui/Palette.h"

#include <algorithm>

namespace ostrevane::orvenna::editor
{
namespace palette = ui::palette;

namespace
{
// The modal result of the Save and Replace buttons; Cancel returns 0, so the finish handlers act
// only on this value.
constexpr int saveResult = 1;
// Height in pixels of the note under the name field; its width is 80 % of the save dialog's width.
constexpr int fileNameNoteHeight = 18;

/** The name the window saves under: the typed text trimmed, "Untitled" when nothing is typed. */
juce::String nameToSave (const juce::String& text)
{
    // For example, "  Bass  " gives "Bass" and "   " gives "Untitled"; savePresetFile fills the
    // dialog using the same rule.
    const auto name = text.trim();
    return name.isEmpty() ? juce::String ("Untitled") : name;
}

/** Why a name cannot be saved, for the status line; empty when it can. */
juce::String refusalOf (const juce::String& name)
{
    // An empty result means the name is usable; savePresetWithName treats any other text as a
    // refusal and shows it as an error.
    switch (checkPresetFileName (name))
    {
        case PresetFileNameCheck::nothingLeft:
            return "Cannot save \"" + name + "\": no character of the name can be used in a file name";
        case PresetFileNameCheck::hidden: return "Cannot save \"" + name + "\": a preset file name cannot start with a dot";
        case PresetFileNameCheck::usable: break;
    }
    return {};
}

/** What the save dialog says under the name: the file it will write when cleaning changes the name. */
juce::String fileNameNoteFor (const juce::String& text)
{
    // The note is worked out from the same name the save will use, so an empty field previews the
    // file for "Untitled".
    const auto name = nameToSave (text);
    switch (checkPresetFileName (name))
    {
        case PresetFileNameCheck::nothingLeft: return "No file name can be made from this name.";
        case PresetFileNameCheck::hidden: return "This name would make a hidden file.";
        case PresetFileNameCheck::usable: break;
    }
    const auto stem = presets::presetFileStem (name);
    // The note appears only when presetFileStem changes the name; when the stem equals the name,
    // the empty text leaves the note blank.
    return stem == name ? juce::String() : "Saved as the file \"" + stem + "\".";
}
} // namespace

// Traced with the bar at x = 0: previous is 0–22, next 26–48, box 52–332, load 340–398 and save
// 404–462, all 22 high. The second row starts at y = 28 and is 20 high. Slot A takes 340–367 and
// slot B 371–398, so together they fill the load column, and copy matches the save column.
PresetBarLayout computePresetBarLayout (juce::Rectangle<int> bar)
{
    PresetBarLayout layout;
    auto top = bar.removeFromTop (22);
    layout.previousButton = top.removeFromLeft (22);
    top.removeFromLeft (4);
    layout.nextButton = top.removeFromLeft (22);
    top.removeFromLeft (4);
    layout.presetBox = top.removeFromLeft (280);
    top.removeFromLeft (8);
    layout.loadButton = top.removeFromLeft (58);
    top.removeFromLeft (6);
    layout.saveButton = top.removeFromLeft (58);

    bar.removeFromTop (6);
    const auto bottom = bar.removeFromTop (20);
    layout.slotAButton = bottom.withX (layout.loadButton.getX()).withWidth (27);
    layout.slotBButton = bottom.withX (layout.loadButton.getX() + 31).withWidth (27);
    layout.copyButton = bottom.withX (layout.saveButton.getX()).withWidth (layout.saveButton.getWidth());
    return layout;
}

// Returns -1 when there are no entries. An out-of-range current, such as -1 when nothing is
// selected, jumps to the first entry going forward and to the last otherwise. The double modulo
// keeps a negative remainder in range: count 5, current 0, step -1 gives ((-1 % 5) + 5) % 5 = 4.
int steppedPresetIndex (int current, int count, int step)
{
    if (count <= 0)
        return -1;
    if (current < 0 || current >= count)
        return step > 0 ? 0 : count - 1;
    return ((current + step) % count + count) % count;
}

PresetBar::PresetBar (OrvennaAudioProcessor& owner, std::function<void()> presetAppliedToUse)
    : processorRef (owner),
      presetApplied (std::move (presetAppliedToUse))
{
    // The bar itself is only a frame: the header behind it takes any click between the controls.
    setInterceptsMouseClicks (false, true);

    styleComboBox (presetBox);
    presetBox.setTooltip ("Load a factory or user preset into the current plugin state.");
    presetBox.addListener (this);
    addAndMakeVisible (presetBox);
    // The list is filled and the current preset selected without notification, so constructing the
    // bar loads nothing.
    refreshPresetList (processorRef.getCurrentPresetName());

    // The literal is split because B is a hex digit: written as one string, the \x escape would
    // take it in.
    copyButton.setButtonText (juce::String (juce::CharPointer_UTF8 ("A\xe2\x86\x92"
                                                                    "B")));
    for (auto* button : { &previousButton, &nextButton, &loadButton, &saveButton, &slotAButton, &slotBButton, &copyButton })
    {
        styleTextButton (*button);
        button->addListener (this);
        addAndMakeVisible (*button);
    }
    previousButton.setTooltip ("Load the previous preset in the list.");
    nextButton.setTooltip ("Load the next preset in the list.");
    loadButton.setTooltip ("Load an Orvenna preset file.");
    saveButton.setTooltip ("Save the current Orvenna preset.");
    slotAButton.setTooltip ("Compare: switch to settings A.");
    slotBButton.setTooltip ("Compare: switch to settings B.");
    // These buttons never change their own state; refreshComparisonSlots sets it from the
    // processor's active slot.
    slotAButton.setClickingTogglesState (false);
    slotBButton.setClickingTogglesState (false);
    refreshComparisonSlots();

    styleLabel (statusLabel, 10.0f, palette::textDim, juce::Justification::centred);
    statusLabel.setText ({}, juce::dontSendNotification);
    statusLabel.setTooltip ("Preset and plugin status messages.");

    // The note is only styled here; it appears inside the save dialog as a custom component, never
    // on the bar itself.
    styleLabel (fileNameNote, 11.0f, palette::amber, juce::Justification::centredLeft);
}

PresetBar::~PresetBar()
{
    for (auto* button : { &previousButton, &nextButton, &loadButton, &saveButton, &slotAButton, &slotBButton, &copyButton })
        button->removeListener (this);
    presetBox.removeListener (this);
}

void PresetBar::resized()
{
    const auto layout = computePresetBarLayout (getLocalBounds());
    previousButton.setBounds (layout.previousButton);
    nextButton.setBounds (layout.nextButton);
    presetBox.setBounds (layout.presetBox);
    loadButton.setBounds (layout.loadButton);
    saveButton.setBounds (layout.saveButton);
    slotAButton.setBounds (layout.slotAButton);
    slotBButton.setBounds (layout.slotBButton);
    copyButton.setBounds (layout.copyButton);
}

void PresetBar::buttonClicked (juce::Button* button)
{
    // switchComparisonSlot takes no slot, so this value is used to ignore a click on the button of
    // the slot that is already active.
    const auto activeButton =
        processorRef.getActiveComparisonSlot() == plugin::ComparisonSlots::Slot::a ? &slotAButton : &slotBButton;

    if (button == &loadButton)
        loadPresetFile();
    else if (button == &saveButton)
        savePresetFile();
    else if (button == &previousButton)
        stepPreset (-1);
    else if (button == &nextButton)
        stepPreset (1);
    else if ((button == &slotAButton || button == &slotBButton) && button != activeButton)
        switchComparisonSlot();
    else if (button == &copyButton)
        copyComparisonSlot();
}

void PresetBar::stepPreset (int step)
{
    // Entries without a name have no item in the box and are stepped over.
    auto index = presetBox.getSelectedId() - 1;
    // The loop runs at most once per entry, so a list with no named entries ends without selecting
    // anything. With entries [A, "", C], A selected and step +1, index goes 0 → 1 (unnamed,
    // skipped) → 2, and id 3 is selected. The synchronous notification loads it at once through
    // comboBoxChanged.
    for (size_t tries = 0; tries < presetEntries.size(); ++tries)
    {
        index = steppedPresetIndex (index, static_cast<int> (presetEntries.size()), step);
        if (presetEntries[static_cast<size_t> (index)].name.isNotEmpty())
        {
            presetBox.setSelectedId (index + 1, juce::sendNotificationSync);
            return;
        }
    }
}

void PresetBar::refreshComparisonSlots()
{
    const auto aIsActive = processorRef.getActiveComparisonSlot() == plugin::ComparisonSlots::Slot::a;
    slotAButton.setToggleState (aIsActive, juce::dontSendNotification);
    slotBButton.setToggleState (! aIsActive, juce::dontSendNotification);
    // The copy direction always runs from the active slot to the other one, so the tooltip follows
    // the active slot.
    copyButton.setTooltip (aIsActive ? "Copy settings A into slot B." : "Copy settings B into slot A.");
}

void PresetBar::switchComparisonSlot()
{
    // The processor switches first, so the toggles, the list selection and the status all read the
    // new slot's state.
    processorRef.switchComparisonSlot();
    refreshComparisonSlots();
    refreshPresetList (processorRef.getCurrentPresetName());
    showStatus (processorRef.getActiveComparisonSlot() == plugin::ComparisonSlots::Slot::a ? "Settings A" : "Settings B");
    presetApplied();
}

void PresetBar::copyComparisonSlot()
{
    processorRef.copyComparisonSlotToOther();
    showStatus (processorRef.getActiveComparisonSlot() == plugin::ComparisonSlots::Slot::a ? "Copied A to B" : "Copied B to A");
}

void PresetBar::comboBoxChanged (juce::ComboBox* box)
{
    // Ignores the box's own changes while refreshPresetList rebuilds it.
    if (box == &presetBox && ! refreshingPresetList)
        loadPresetAtIndex (presetBox.getSelectedId() - 1);
}

void PresetBar::refreshPresetList (const juce::String& nameToSelect)
{
    // The flag is restored on every exit from this method.
    const juce::ScopedValueSetter<bool> refreshing (refreshingPresetList, true);

    // An empty name argument falls back to the processor's current preset name.
    auto target = nameToSelect.trim();
    if (target.isEmpty())
        target = processorRef.getCurrentPresetName().trim();

    // Entries are read again from the preset directory each time. An entry without a name gets no
    // item, which leaves a gap in the ids rather than shifting them.
    presetEntries = presets::listPresets (presets::getPresetDirectory());
    presetBox.clear (juce::dontSendNotification);

    const auto hasUserPresets = std::any_of (presetEntries.begin(), presetEntries.end(),
                                             [] (const presets::PresetEntry& entry) { return ! entry.isFactory; });
    if (hasUserPresets)
        presetBox.addSectionHeading ("User");

    for (size_t i = 0; i < presetEntries.size(); ++i)
    {
        const auto& entry = presetEntries[i];
        // A Factory heading, preceded by a separator, goes before a factory entry that follows a
        // user entry. The User heading goes only at the top, and only when any user entry exists.
        if (i > 0 && ! presetEntries[i - 1].isFactory && entry.isFactory)
        {
            presetBox.addSeparator();
            presetBox.addSectionHeading ("Factory");
        }
        else if (i == 0 && entry.isFactory)
        {
            presetBox.addSectionHeading ("Factory");
        }

        if (entry.name.isNotEmpty())
            presetBox.addItem (entry.name, static_cast<int> (i) + 1);
    }

    // The selection prefers an entry whose name matches the target, which an empty target never
    // does. Next comes the factory entry whose factoryIndex equals the processor's current
    // program. With neither, id 0 leaves the box showing no selection.
    const auto byName =
        std::find_if (presetEntries.begin(), presetEntries.end(),
                      [&target] (const presets::PresetEntry& entry) { return target.isNotEmpty() && entry.name == target; });
    const auto program = processorRef.getCurrentProgramIndex();
    const auto byProgram =
        std::find_if (presetEntries.begin(), presetEntries.end(),
                      [program] (const presets::PresetEntry& entry) { return entry.isFactory && entry.factoryIndex == program; });
    const auto selected = byName != presetEntries.end() ? byName : byProgram;

    presetBox.setSelectedId (
        selected != presetEntries.end() ? static_cast<int> (std::distance (presetEntries.begin(), selected)) + 1 : 0,
        juce::dontSendNotification);
}

void PresetBar::loadPresetAtIndex (int index)
{
    // Id 0, meaning no selection, arrives here as -1 and is ignored, as is any index past the
    // list.
    if (index < 0 || index >= static_cast<int> (presetEntries.size()))
        return;

    const auto entry = presetEntries[static_cast<size_t> (index)];

    if (entry.isFactory)
    {
        // The pick is recorded and shown even if the program could not be applied; the engine
        // controls then follow whatever the parameters hold.
        processorRef.setCurrentProgram (entry.factoryIndex);
        presets::writeLastPresetRecord (entry.name);
        showStatus (entry.name);
        presetApplied();
        return;
    }

    // A user entry is read from its file into the parameter tree; a name stored in the file takes
    // the place of the listed name.
    const auto result = presets::loadPresetFromFile (processorRef.parameterTree, entry.file);
    if (result.success)
        presetLoaded (result.name.isNotEmpty() ? result.name : entry.name);
    else
        showError (result.errorMessage);
}

void PresetBar::loadPresetFile()
{
    // The chooser is kept as a member so it lives while the asynchronous browser is open. It
    // starts in the preset directory and shows only .orvenna files.
    fileChooser = std::make_unique<juce::FileChooser> ("Load preset", presets::getPresetDirectory(), "*.orvenna", true);

    // The chooser belongs to the bar and drops its callback when destroyed with it.
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [this] (const juce::FileChooser& chooser) { loadChosenPresetFile (chooser.getResult()); });
}

void PresetBar::loadChosenPresetFile (const juce::File& file)
{
    // A cancelled chooser yields an empty File, which loads nothing.
    if (file == juce::File())
        return;

    const auto result = presets::loadPresetFromFile (processorRef.parameterTree, file);
    if (! result.success)
    {
        showError (result.errorMessage);
        return;
    }

    const auto name = result.name.isNotEmpty() ? result.name : file.getFileNameWithoutExtension();
    presetLoaded (name);
    // The list is rebuilt so the box selects the loaded preset by name. A file from outside the
    // preset directory matches no entry, so the selection falls back to the factory program or to
    // none.
    refreshPresetList (name);
}

void PresetBar::presetLoaded (const juce::String& name)
{
    // Both paths that load a user file end here: the processor and the last-preset record take the
    // name, and then the owner is told.
    processorRef.setCurrentPresetName (name);
    presets::writeLastPresetRecord (name);
    showStatus ("Loaded " + name);
    presetApplied();
}

void PresetBar::savePresetFile()
{
    auto name = processorRef.getCurrentPresetName().trim();
    if (name.isEmpty())
        name = "Untitled";

    saveDialog = makeDialog ("Save Preset", "Enter a name for this preset.");
    saveDialog->addTextEditor ("presetName", name, "Name:", false);
    // The note gets its size before being added to the dialog's layout.
    fileNameNote.setSize (saveDialog->proportionOfWidth (0.8f), fileNameNoteHeight);
    saveDialog->addCustomComponent (&fileNameNote);
    showFileNameOf (name);
    saveDialog->addButton ("Save", saveResult, juce::KeyPress (juce::KeyPress::returnKey));
    saveDialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The name takes the keys at once, all selected, so typing replaces it; the explicit order puts
    // it before the buttons, so it also gets the focus back whenever the dialog's window regains it.
    auto& nameField = *saveDialog->getTextEditor ("presetName");
    nameField.setExplicitFocusOrder (1);
    nameField.setSelectAllWhenFocused (true);
    // The reference stays valid while the dialog lives, since the text editor belongs to the
    // dialog. Each keystroke updates the file-name preview.
    nameField.onTextChange = [this, &nameField] { showFileNameOf (nameField.getText()); };

    // The callback arrives after the dialog closes, possibly after the bar has gone.
    saveDialog->enterModalState (true,
                                 juce::ModalCallbackFunction::create (
                                     [safeThis = juce::Component::SafePointer<PresetBar> (this)] (int result)
                                     {
                                         if (safeThis != nullptr)
                                             safeThis->saveDialogFinished (result);
                                     }),
                                 false);
    // Focus is taken after entering the modal state, and selecting all lets typing replace the
    // suggested name.
    nameField.grabKeyboardFocus();
    nameField.selectAll();
}

void PresetBar::showFileNameOf (const juce::String& text)
{
    fileNameNote.setText (fileNameNoteFor (text), juce::dontSendNotification);
}

void PresetBar::saveDialogFinished (int result)
{
    // The text is read before the reset, which destroys the dialog and its text editor.
    if (saveDialog != nullptr && result == saveResult)
        savePresetWithName (saveDialog->getTextEditorContents ("presetName"));

    saveDialog.reset();
}

void PresetBar::savePresetWithName (const juce::String& text)
{
    const auto name = nameToSave (text);
    // A refused name stops the save before any file is looked up.
    if (const auto refusal = refusalOf (name); refusal.isNotEmpty())
    {
        showError (refusal);
        return;
    }

    // Names that differ only in removed characters share a file: the question names the preset
    // that would be lost.
    const auto file = presets::presetFileFor (presets::getPresetDirectory(), name);
    if (file.existsAsFile())
        askToReplace (name, file);
    else
        writePreset (name);
}

void PresetBar::askToReplace (const juce::String& name, const juce::File& file)
{
    // The question shows the display name stored in the existing file, which can differ from the
    // name just typed.
    replaceDialog = makeDialog ("Replace Preset", "Replace the preset \"" + presets::readPresetDisplayName (file) + "\"?");
    replaceDialog->addButton ("Replace", saveResult, juce::KeyPress (juce::KeyPress::returnKey));
    replaceDialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    replaceDialog->enterModalState (true,
                                    juce::ModalCallbackFunction::create (
                                        [safeThis = juce::Component::SafePointer<PresetBar> (this), name] (int result)
                                        {
                                            if (safeThis != nullptr)
                                                safeThis->replaceDialogFinished (result, name);
                                        }),
                                    false);
}

void PresetBar::replaceDialogFinished (int result, const juce::String& name)
{
    // The name was captured by value when the question opened, so it survives the save dialog
    // being reset.
    if (replaceDialog != nullptr && result == saveResult)
        writePreset (name);

    replaceDialog.reset();
}

void PresetBar::writePreset (const juce::String& name)
{
    // On success the name is recorded as current and as the last preset, and the list is rebuilt
    // to select it. The status shows the file stem actually written, which can differ from the
    // name.
    const auto result = presets::savePresetToDirectory (processorRef.parameterTree, name, presets::getPresetDirectory());
    if (! result.success)
    {
        showError (result.errorMessage);
        return;
    }

    processorRef.setCurrentPresetName (name);
    presets::writeLastPresetRecord (name);
    refreshPresetList (name);
    showStatus ("Saved " + result.file.getFileNameWithoutExtension());
}

std::unique_ptr<juce::AlertWindow> PresetBar::makeDialog (const juce::String& title, const juce::String& message)
{
    // The dialog centres on the window, and draws with the window's look-and-feel.
    auto dialog = std::make_unique<juce::AlertWindow> (title, message, juce::MessageBoxIconType::NoIcon, getParentComponent());
    // The look-and-feel is set explicitly because the dialog is not a child of the bar.
    dialog->setLookAndFeel (&getLookAndFeel());
    dialog->setColour (juce::AlertWindow::backgroundColourId, palette::surface);
    dialog->setColour (juce::AlertWindow::textColourId, palette::textBright);
    dialog->setColour (juce::AlertWindow::outlineColourId, palette::outline);
    return dialog;
}

void PresetBar::showStatus (const juce::String& text)
{
    // Messages and errors both go to the status label, which decides how long and in what style to
    // show them.
    statusLabel.showMessage (text);
}

void PresetBar::showError (const juce::String& text)
{
    statusLabel.showError (text);
}

} // namespace ostrevane::orvenna::editor
