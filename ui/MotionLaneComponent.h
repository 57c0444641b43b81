#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace ostrevane::orvenna::ui
{

/** The control strip of one motion lane: enable button, rate box, depth slider and shape box,
    bound to the lane's four parameters, with the lane's label painted between them. */
class MotionLaneComponent : public juce::Component
{
public:
    /** idBase is the lane's ID (such as "mot_atk"); the tree must hold its four parameters. */
    MotionLaneComponent (juce::AudioProcessorValueTreeState& tree, juce::String label, juce::String idBase);

    void setLabelText (juce::String newLabel);
    void setCompact (bool shouldBeCompact);

    /** The depth slider has no value box: while it is dragged or hovered its value text shows in a
        pop-up inside parent (normally the window). */
    void showDepthValueIn (juce::Component& parent);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    friend struct WidgetTestAccess;

    void updateTooltips();

    juce::String labelText;
    juce::TextButton enableButton { "M" };
    juce::ComboBox rateBox;
    juce::Slider depthSlider;
    juce::ComboBox shapeBox;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> enableAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> rateAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> depthAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> shapeAttachment;
    bool compact = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MotionLaneComponent)
};

} // namespace ostrevane::orvenna::ui
