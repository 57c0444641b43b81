#include "editor/PresetBar.h"

#include "editor/EditorControls.h"
#include "plugin/PluginProcessor.h"
#include "ui/Palette.h"

#include <algorithm>

namespace ostrevane::orvenna::editor
{
namespace palette = ui::palette;

PresetBarLayout computePresetBarLayout (juce::Rectangle<int> bar)
{
    PresetBarLayout layout;
    layout.presetBox = bar.removeFromLeft (280);
    bar.removeFromLeft (8);
    layout.loadButton = bar.removeFromLeft (58);
    bar.removeFromLeft (6);
    layout.saveButton = bar.removeFromLeft (58);
    return layout;
}

PresetBar::PresetBar (OrvennaAudioProcessor& owner, std::function<void()> presetAppliedToUse)
    : processorRef (owner), presetApplied (std::move (presetAppliedToUse))
{
    // The bar itself is only a frame: the header behind it takes any click between the controls.
    setInterceptsMouseClicks (false, true);

    styleComboBox (presetBox);
    presetBox.setTooltip ("Load a factory or user preset into the current plugin state.");
    presetBox.addListener (this);
    addAndMakeVisible (presetBox);
    refreshPresetList (processorRef.getCurrentPresetName());

    styleTextButton (loadButton);
    styleTextButton (saveButton);
    loadButton.setTooltip ("Load an Orvenna preset file.");
    saveButton.setTooltip ("Save the current Orvenna preset.");
    loadButton.addListener (this);
    saveButton.addListener (this);
    addAndMakeVisible (loadButton);
    addAndMakeVisible (saveButton);

    styleLabel (statusLabel, 10.0f, palette::textDim, juce::Justification::centred);
    statusLabel.setText ({}, juce::dontSendNotification);
    statusLabel.setTooltip ("Preset and plugin status messages.");
}

PresetBar::~PresetBar()
{
    loadButton.removeListener (this);
    saveButton.removeListener (this);
    presetBox.removeListener (this);
}

void PresetBar::resized()
{
    const auto layout = computePresetBarLayout (getLocalBounds());
    presetBox.setBounds (layout.presetBox);
    loadButton.setBounds (layout.loadButton);
    saveButton.setBounds (layout.saveButton);
}

void PresetBar::buttonClicked (juce::Button* button)
{
    if (button == &loadButton)
        loadPresetFile();
    else if (button == &saveButton)
        savePresetFile();
}

void PresetBar::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &presetBox && ! refreshingPresetList)
        loadPresetAtIndex (presetBox.getSelectedId() - 1);
}

void PresetBar::refreshPresetList (const juce::String& nameToSelect)
{
    const juce::ScopedValueSetter<bool> refreshing (refreshingPresetList, true);

    auto target = nameToSelect.trim();
    if (target.isEmpty())
        target = processorRef.getCurrentPresetName().trim();

    presetEntries = presets::listPresets (presets::getPresetDirectory());
    presetBox.clear (juce::dontSendNotification);

    const auto hasUserPresets = std::any_of (presetEntries.begin(), presetEntries.end(),
                                             [] (const presets::PresetEntry& entry) { return ! entry.isFactory; });
    if (hasUserPresets)
        presetBox.addSectionHeading ("User");

    for (size_t i = 0; i < presetEntries.size(); ++i)
    {
        const auto& entry = presetEntries[i];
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

    const auto byName = std::find_if (presetEntries.begin(), presetEntries.end(),
                                      [&target] (const presets::PresetEntry& entry)
                                      { return target.isNotEmpty() && entry.name == target; });
    const auto program = processorRef.getCurrentProgramIndex();
    const auto byProgram = std::find_if (presetEntries.begin(), presetEntries.end(),
                                         [program] (const presets::PresetEntry& entry)
                                         { return entry.isFactory && entry.factoryIndex == program; });
    const auto selected = byName != presetEntries.end() ? byName : byProgram;

    presetBox.setSelectedId (selected != presetEntries.end()
                                 ? static_cast<int> (std::distance (presetEntries.begin(), selected)) + 1
                                 : 0,
                             juce::dontSendNotification);
}

void PresetBar::loadPresetAtIndex (int index)
{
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

    const auto result = presets::loadPresetFromFile (processorRef.parameterTree, entry.file);
    if (result.success)
        presetLoaded (result.name.isNotEmpty() ? result.name : entry.name);
    else
        showStatus (result.errorMessage);
}

void PresetBar::loadPresetFile()
{
    fileChooser = std::make_unique<juce::FileChooser> ("Load preset", presets::getPresetDirectory(), "*.orvenna", true);

    // The chooser belongs to the bar and drops its callback when destroyed with it.
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [this] (const juce::FileChooser& chooser) { loadChosenPresetFile (chooser.getResult()); });
}

void PresetBar::loadChosenPresetFile (const juce::File& file)
{
    if (file == juce::File())
        return;

    const auto result = presets::loadPresetFromFile (processorRef.parameterTree, file);
    if (! result.success)
    {
        showStatus (result.errorMessage);
        return;
    }

    const auto name = result.name.isNotEmpty() ? result.name : file.getFileNameWithoutExtension();
    presetLoaded (name);
    refreshPresetList (name);
}

void PresetBar::presetLoaded (const juce::String& name)
{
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

    // The dialog centres on the window, and draws with the window's look-and-feel.
    saveDialog = std::make_unique<juce::AlertWindow> ("Save Preset", "Enter a name for this preset.",
                                                      juce::MessageBoxIconType::NoIcon, getParentComponent());
    saveDialog->setLookAndFeel (&getLookAndFeel());
    saveDialog->setColour (juce::AlertWindow::backgroundColourId, palette::surface);
    saveDialog->setColour (juce::AlertWindow::textColourId, palette::textBright);
    saveDialog->setColour (juce::AlertWindow::outlineColourId, palette::outline);
    saveDialog->addTextEditor ("presetName", name, "Name:", false);
    saveDialog->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    saveDialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The callback arrives after the dialog closes, possibly after the bar has gone.
    saveDialog->enterModalState (true,
                                 juce::ModalCallbackFunction::create (
                                     [safeThis = juce::Component::SafePointer<PresetBar> (this)] (int result)
                                     {
                                         if (safeThis != nullptr)
                                             safeThis->saveDialogFinished (result);
                                     }),
                                 false);
}

void PresetBar::saveDialogFinished (int result)
{
    if (saveDialog != nullptr && result == 1)
        savePresetWithName (saveDialog->getTextEditorContents ("presetName"));

    saveDialog.reset();
}

void PresetBar::savePresetWithName (const juce::String& text)
{
    auto name = text.trim();
    if (name.isEmpty())
        name = "Untitled";

    const auto result = presets::savePresetToDirectory (processorRef.parameterTree, name, presets::getPresetDirectory());
    if (! result.success)
    {
        showStatus (result.errorMessage);
        return;
    }

    processorRef.setCurrentPresetName (name);
    presets::writeLastPresetRecord (name);
    refreshPresetList (name);
    showStatus ("Saved " + result.file.getFileNameWithoutExtension());
}

void PresetBar::showStatus (const juce::String& text)
{
    statusLabel.setText (text, juce::dontSendNotification);
}

} // namespace ostrevane::orvenna::editor
