/*
 * Builds the control strip of one motion lane. It styles an enable button, two choice boxes and a
 * horizontal depth slider, binds each of them to the parameter named by idBase plus a suffix, and
 * places them with computeMotionLaneLayout. Both paint and resized work out the same layout from
 * the current size and the compact flag, so the painted label and the child bounds come from one
 * calculation. The label text also appears in every tooltip, so changing the label rebuilds the
 * tooltips.
 */
#include "ui/MotionLaneComponent.h"

#include "ui/Drawing.h"
#include "ui/MotionLaneLayout.h"
#include "ui/Palette.h"

namespace ostrevane::orvenna::ui
{
namespace
{
using Tree = juce::AudioProcessorValueTreeState;

/** Short forms of the tempo divisions and LFO shapes, in choice order (item ID = index + 1). */
const juce::StringArray rateItems {
    "4b", "2b", "1b", "1/2", "1/4", "1/8", "1/16", "1/32", "1/4T", "1/8T", "1/16T", "1/4D", "1/8D"
};
const juce::StringArray shapeItems { "Sin", "Tri", "Saw", "Sqr", "S&H" };

constexpr float labelFontHeight = 8.5f;

void styleChoiceBox (juce::ComboBox& box, const juce::StringArray& items)
{
    // Item IDs start at 1 because a ComboBox treats ID 0 as no selection. The attachments select
    // items by index, so the order of the strings is what links each entry to a parameter choice.
    box.addItemList (items, 1);
    box.setColour (juce::ComboBox::backgroundColourId, palette::controlFill.withAlpha (0.88f));
    box.setColour (juce::ComboBox::outlineColourId, palette::outline);
    box.setColour (juce::ComboBox::textColourId, palette::amber);
    box.setColour (juce::ComboBox::arrowColourId, palette::accent);
}
} // namespace

MotionLaneComponent::MotionLaneComponent (Tree& tree, juce::String label, juce::String idBase) : labelText (std::move (label))
{
    enableButton.setClickingTogglesState (true);
    enableButton.setColour (juce::TextButton::buttonColourId, palette::controlFill.withAlpha (0.9f));
    enableButton.setColour (juce::TextButton::buttonOnColourId, palette::accentPressed);
    enableButton.setColour (juce::TextButton::textColourOffId, palette::amber);
    enableButton.setColour (juce::TextButton::textColourOnId, palette::textBright);

    styleChoiceBox (rateBox, rateItems);
    styleChoiceBox (shapeBox, shapeItems);

    depthSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    depthSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    depthSlider.setColour (juce::Slider::trackColourId, palette::accent.withAlpha (0.78f));
    depthSlider.setColour (juce::Slider::backgroundColourId, palette::outline);
    depthSlider.setColour (juce::Slider::thumbColourId, palette::textBright);

    // The boxes already hold their items before the attachments below are made. Each attachment
    // sets its control from the parameter's current value when it is created, and an empty box
    // would have nothing to select.
    for (auto* child : std::initializer_list<juce::Component*> { &enableButton, &rateBox, &depthSlider, &shapeBox })
        addAndMakeVisible (child);

    // With idBase "mot_atk", the four IDs become mot_atk_en, mot_atk_rate, mot_atk_depth and
    // mot_atk_shape.
    enableAttachment = std::make_unique<Tree::ButtonAttachment> (tree, idBase + "_en", enableButton);
    rateAttachment = std::make_unique<Tree::ComboBoxAttachment> (tree, idBase + "_rate", rateBox);
    depthAttachment = std::make_unique<Tree::SliderAttachment> (tree, idBase + "_depth", depthSlider);
    shapeAttachment = std::make_unique<Tree::ComboBoxAttachment> (tree, idBase + "_shape", shapeBox);

    // This runs after labelText was set in the initializer list, because every tooltip includes
    // the label.
    updateTooltips();
}

void MotionLaneComponent::setLabelText (juce::String newLabel)
{
    // An unchanged label returns early, which saves rebuilding the tooltips and repainting.
    if (newLabel == labelText)
        return;

    labelText = std::move (newLabel);
    updateTooltips();
    repaint();
}

void MotionLaneComponent::setCompact (bool shouldBeCompact)
{
    if (shouldBeCompact == compact)
        return;

    compact = shouldBeCompact;
    // The child bounds depend on the flag, so resized is called here directly. JUCE calls resized
    // only when the bounds change, and toggling compact alone does not change them.
    resized();
    repaint();
}

void MotionLaneComponent::showDepthValueIn (juce::Component& parent)
{
    depthSlider.setPopupDisplayEnabled (true, true, &parent);
}

void MotionLaneComponent::updateTooltips()
{
    // This is called again whenever the label changes, so the tooltips name the current label.
    enableButton.setTooltip ("Enable or disable " + labelText + " motion modulation.");
    rateBox.setTooltip ("Choose the host-tempo division for " + labelText + " motion.");
    depthSlider.setTooltip ("Set " + labelText + " motion depth.");
    shapeBox.setTooltip ("Choose the LFO shape for " + labelText + " motion.");
}

void MotionLaneComponent::paint (juce::Graphics& g)
{
    const auto layout = computeMotionLaneLayout (getWidth(), getHeight(), compact);
    // The label shows in accentLight while the lane's enable button is on, and in amber while it
    // is off.
    g.setColour (enableButton.getToggleState() ? palette::accentLight : palette::amber);
    g.setFont (makeFont (labelFontHeight, true));
    // In compact mode the label has its own slot just left of the button, so it is right-aligned
    // against the button. In two rows it is centred between the boxes.
    g.drawText (labelText, layout.label, compact ? juce::Justification::centredRight : juce::Justification::centred, true);
}

void MotionLaneComponent::resized()
{
    const auto layout = computeMotionLaneLayout (getWidth(), getHeight(), compact);
    enableButton.setBounds (layout.enableButton);
    rateBox.setBounds (layout.rateBox);
    depthSlider.setBounds (layout.depthSlider);
    shapeBox.setBounds (layout.shapeBox);
}

} // namespace ostrevane::orvenna::ui
