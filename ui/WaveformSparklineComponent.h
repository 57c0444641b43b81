#pragma once

#include "ui/SparklineMeter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ostrevane::orvenna::ui
{

/** An LED-style level meter: a 58 × 15 grid whose columns follow the 16 segment peaks of the
    latest audio block, with a slowly falling held cell per column brightened by an overlay value. */
class WaveformSparklineComponent : public juce::Component, public juce::SettableTooltipClient, private juce::Timer
{
public:
    using ValuesProvider = std::function<SparklineValues()>;
    using OverlayProvider = std::function<float()>;

    static constexpr int refreshIntervalMs = 16;

    /** Either provider may be empty: missing values read as silence, a missing overlay holds. */
    WaveformSparklineComponent (juce::String labelText, ValuesProvider valuesProvider, juce::Colour barColour,
                                const OverlayProvider& overlayProvider, juce::Colour overlayColour);

    void paint (juce::Graphics& g) override;

private:
    friend struct WidgetTestAccess;

    void timerCallback() override;

    juce::String labelText;
    ValuesProvider valuesProvider;
    OverlayProvider overlayProvider;
    juce::Colour barColour;
    juce::Colour overlayColour;
    SparklineMeterState state;
    SparklinePicture paintedPicture; // what the last paint showed

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformSparklineComponent)
};

} // namespace ostrevane::orvenna::ui
