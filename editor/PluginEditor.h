#pragma once

#include "editor/EditorControls.h"
#include "editor/PresetBar.h"
#include "plugin/PublishedValues.h"
#include "ui/EngineCyclerComponent.h"
#include "ui/MotionLaneComponent.h"
#include "ui/PhosphorLookAndFeel.h"
#include "ui/TriggerLamp.h"
#include "ui/WaveformSparklineComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class OrvennaAudioProcessor;

/** The 960 × 640 design the window shows: it paints through the window and holds every widget, and
    the window scales it as a whole, so text, knobs and drawings are drawn as vectors at any zoom. */
class WindowScreen : public juce::Component
{
public:
    explicit WindowScreen (std::function<void (juce::Graphics&)> painterToUse);

    void paint (juce::Graphics& g) override;

private:
    std::function<void (juce::Graphics&)> painter;
};

/** The plug-in window: the 960 × 640 design at any zoom from 75 % to 200 %, always 3 : 2, set by
    its corner, its zoom menu or the host's frame, and opened at the zoom the user last chose. The
    host's display scale multiplies the zoom. It owns its look-and-feel and every widget, binds each
    control to its parameter, holds the preset bar and follows the processor live on an 83 ms timer.
    Members are declared so that the look-and-feel outlives every child and each attachment dies
    before the control it drives. */
class OrvennaAudioProcessorEditor : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    static constexpr int refreshIntervalMs = 83;

    explicit OrvennaAudioProcessorEditor (OrvennaAudioProcessor& owner);
    ~OrvennaAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void timerCallback() override;

    /** Resizes the window to show the design at this zoom (limited to 75 % to 200 %). */
    void setZoom (float zoom);
    float getZoom() const;

private:
    friend struct EditorTestAccess;

    KnobControl& addKnob (const juce::String& label, const juce::String& parameterId);
    ChoiceControl& addChoice (const juce::String& label, const juce::String& parameterId, const juce::StringArray& items);
    ToggleControl& addToggle (const juce::String& label, const juce::String& parameterId);
    ostrevane::orvenna::ui::MotionLaneComponent& addMotionLane (const juce::String& label, const juce::String& idBase);

    void createControls();
    void createDisplays();

    /** The footer's tempo badge: its text and whether the host supplies the tempo. */
    struct ShownTempo
    {
        juce::String text;
        bool hostTempo = false;

        bool operator== (const ShownTempo& other) const { return text == other.text && hostTempo == other.hostTempo; }
    };

    ShownTempo currentTempo() const;

    void refreshEngineControls();
    void refreshTriggerLamp();
    void paintScreen (juce::Graphics& g);
    void showZoomMenu();
    void rememberZoomIfChanged();
    void bindKnob (KnobControl& knob, const juce::String& parameterId);
    void rebindKnob (KnobControl& knob, const juce::String& label, const juce::String& parameterId);
    void setKnobTooltip (KnobControl& knob, const juce::String& label, const juce::String& parameterId);

    OrvennaAudioProcessor& processorRef;
    ostrevane::orvenna::plugin::MeterViewers::Viewing meterViewing;
    ostrevane::orvenna::ui::PhosphorLookAndFeel phosphorLookAndFeel;
    WindowScreen screen;
    juce::TooltipWindow tooltipWindow;
    juce::TextButton zoomButton;
    ostrevane::orvenna::ui::EngineCyclerComponent engineCycler;
    ostrevane::orvenna::ui::WaveformSparklineComponent inputMeter;
    ostrevane::orvenna::ui::WaveformSparklineComponent outputMeter;
    ostrevane::orvenna::ui::TriggerLamp triggerLamp;
    ostrevane::orvenna::editor::PresetBar presetBar;
    std::vector<std::unique_ptr<KnobControl>> knobControls;
    std::vector<std::unique_ptr<ChoiceControl>> choiceControls;
    std::vector<std::unique_ptr<ToggleControl>> toggleControls;
    std::vector<std::unique_ptr<ostrevane::orvenna::ui::MotionLaneComponent>> motionLanes;
    int lastEngineIndex = -1;
    std::uint32_t lastTriggerCount = 0; // the processor's count at the lamp's last poll
    ShownTempo paintedTempo;            // what the last paint showed in the badge
    float rememberedZoom = 1.0f;        // the zoom in the settings file, as far as this window knows

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvennaAudioProcessorEditor)
};
