#pragma once

#include "ui/EngineRowLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>

namespace ostrevane::orvenna::ui
{

/** The engine selector: a row of seven engine nodes, the selected one filled. Clicking a node
    selects that engine; while cycling is on, the cycler's engine glows green and a ring at the
    left fills with the same glow. */
class EngineCyclerComponent : public juce::Component, public juce::SettableTooltipClient, private juce::Timer
{
public:
    using CyclePositionProvider = std::function<int()>;

    static constexpr int refreshIntervalMs = 22;

    /** The provider returns the engine the cycler is on; it may be empty. */
    EngineCyclerComponent (juce::AudioProcessorValueTreeState& tree, CyclePositionProvider cyclePositionProvider);
    ~EngineCyclerComponent() override;

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    friend struct WidgetTestAccess;

    /** Everything paint reads: two equal views paint the same pixels. */
    struct View
    {
        int selected = 0;
        bool cycling = false;
        int active = 0;
        std::array<float, numEngineNodes> glow {};

        bool operator== (const View& other) const
        {
            return selected == other.selected && cycling == other.cycling && active == other.active && glow == other.glow;
        }
    };

    void timerCallback() override;

    View currentView() const;
    int selectedEngine() const;
    bool isCycling() const;
    int activeEngine() const;

    void paintCycleIndicator (juce::Graphics& g, const EngineRowLayout& layout, float indicatorGlow) const;
    void paintNode (juce::Graphics& g, const EngineRowLayout& layout, int engine, int selected, bool isActiveCycling) const;

    CyclePositionProvider cyclePositionProvider;
    juce::RangedAudioParameter* engineParameter = nullptr;
    std::atomic<float>* engineValue = nullptr;
    std::atomic<float>* cyclingValue = nullptr;
    std::array<float, numEngineNodes> glow {};
    View paintedView; // what the last paint showed

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EngineCyclerComponent)
};

} // namespace ostrevane::orvenna::ui
