/*
 * Drives the plug-in editor through its controls and checks both directions of every binding:
 * control to parameter, and parameter back to control. The engine knobs and lanes are rebound from
 * the engine's parameter slots on a timer tick. The tests therefore set syn_engine and then tick
 * by hand before reading them. Other groups cover the text each knob shows, how typed text is
 * parsed and limited, double-click reset to default, the value bubble of sliders without a text
 * box, the choice boxes and cycle toggle, and tooltips.
 */
#include "EditorTestSupport.h"

#include "editor/EditorControls.h"
#include "editor/TypedValueText.h"
#include "ui/UiTestSupport.h"

namespace
{
using namespace editor_test;
using Access = EditorTestAccess;
using Emphasis = ostrevane::orvenna::ui::PhosphorSlider::Emphasis;
using ostrevane::orvenna::ui::WidgetTestAccess;

// Returns the slider's first Label child, which is its value box, or null if it has none.
juce::Label* textBoxOf (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}

/** Types text into the knob's value box and commits it, as pressing Return does. */
void typeInto (juce::Slider& slider, const juce::String& text)
{
    // ASSERT inside a void helper only returns from the helper, so the calling test goes on after
    // a failure here.
    auto* box = textBoxOf (slider);
    ASSERT_NE (box, nullptr);
    box->showEditor();
    auto* textEditor = box->getCurrentTextEditor();
    ASSERT_NE (textEditor, nullptr);
    textEditor->setText (text, false);
    // false keeps the typed text rather than discarding it, so hiding the editor commits it as
    // Return would.
    box->hideEditor (false);
}

class EngineControlsTest : public EditorFixture
{
protected:
    /** The engine changes while the window is open; the next timer tick follows it. */
    void selectEngine (int engine)
    {
        auto& window = editorRef();
        setValue (processor, "syn_engine", static_cast<float> (engine));
        // The editor follows parameter changes on its timer, so one tick is driven here instead of
        // waiting for it.
        Access::tick (window);
    }

    KnobControl& engineKnob (int which) { return Access::knob (editorRef(), editor::enginePrimaryKnob + which); }
    // The lane's enable-button tooltip reads "Enable or disable <label> motion…", so the label is
    // cut out from between those phrases.
    juce::String laneLabel (int lane)
    {
        // The lane's tooltips carry its label.
        return WidgetTestAccess::enableButton (Access::lane (editorRef(), lane))
            .getTooltip()
            .fromFirstOccurrenceOf ("Enable or disable ", false, false)
            .upToFirstOccurrenceOf (" motion", false, false);
    }
};

TEST_F (EngineControlsTest, NoiseShowsOnlyTheDurationKnobAndLane)
{
    auto& window = editorRef();
    // Engine 0 is the default, and it binds only a primary knob.
    ASSERT_EQ (valueOf (processor, "syn_engine"), 0.0f);

    EXPECT_EQ (engineKnob (0).label.getText(), "Duration");
    EXPECT_EQ (engineKnob (0).parameterId, "syn_noise_dur");
    EXPECT_EQ (engineKnob (0).slider.getMinimum(), 5.0);
    EXPECT_EQ (engineKnob (0).slider.getMaximum(), 500.0);
    EXPECT_EQ (laneLabel (editor::enginePrimaryLane), "Duration");
    EXPECT_FALSE (engineKnob (1).label.isVisible());
    EXPECT_FALSE (engineKnob (1).slider.isVisible());
    EXPECT_FALSE (Access::lane (window, editor::engineSecondaryLane).isVisible());
    EXPECT_TRUE (Access::lane (window, editor::enginePrimaryLane).isVisible());
}

TEST_F (EngineControlsTest, NoiseToImpulseRebindsTheFirstKnobAndOnlyRelabelsTheSecond)
{
    selectEngine (1);

    EXPECT_EQ (engineKnob (0).parameterId, "syn_imp_freq");
    EXPECT_EQ (engineKnob (0).label.getText(), "Freq");
    EXPECT_EQ (engineKnob (0).slider.getMaximum(), 10000.0);
    // 1000 Hz is the impulse frequency the knob shows right after rebinding.
    EXPECT_EQ (textBoxOf (engineKnob (0).slider)->getText(), "1000 Hz");

    EXPECT_EQ (engineKnob (1).parameterId, "syn_imp_res") << "still bound from its creation";
    EXPECT_EQ (engineKnob (1).label.getText(), "Res");
    EXPECT_TRUE (engineKnob (1).label.isVisible());
    EXPECT_TRUE (engineKnob (1).slider.isVisible());
    EXPECT_TRUE (Access::lane (editorRef(), editor::engineSecondaryLane).isVisible());
    EXPECT_EQ (laneLabel (editor::enginePrimaryLane), "Freq");
    EXPECT_EQ (laneLabel (editor::engineSecondaryLane), "Res");

    // Both knobs drive what they show.
    engineKnob (0).slider.setValue (2500.0, juce::sendNotificationSync);
    engineKnob (1).slider.setValue (0.25, juce::sendNotificationSync);
    EXPECT_NEAR (valueOf (processor, "syn_imp_freq"), 2500.0f, 1.0e-2f);
    EXPECT_NEAR (valueOf (processor, "syn_imp_res"), 0.25f, 1.0e-6f);
    // syn_noise_dur still at 50 shows the first knob no longer drives the noise parameter it held
    // before.
    EXPECT_NEAR (valueOf (processor, "syn_noise_dur"), 50.0f, 1.0e-4f);
}

TEST_F (EngineControlsTest, ImpulseToFmRebindsBothKnobsWithTheNewRangeValueAndText)
{
    // The FM index is set before switching, so the rebound knob must take the parameter's current
    // 7.5 rather than a default.
    setValue (processor, "syn_fm_index", 7.5f);
    // Passing through engine 1 tests the change from impulse to FM, where both knobs are rebound.
    selectEngine (1);
    selectEngine (2);

    EXPECT_EQ (engineKnob (0).parameterId, "syn_fm_ratio");
    EXPECT_EQ (engineKnob (0).label.getText(), "Ratio");
    EXPECT_EQ (engineKnob (0).slider.getMinimum(), 0.5);
    EXPECT_EQ (engineKnob (0).slider.getMaximum(), 16.0);
    EXPECT_NEAR (engineKnob (0).slider.getValue(), 2.0, 1.0e-6);
    EXPECT_EQ (textBoxOf (engineKnob (0).slider)->getText(), "2.0");

    EXPECT_EQ (engineKnob (1).parameterId, "syn_fm_index");
    EXPECT_EQ (engineKnob (1).label.getText(), "Idx");
    EXPECT_EQ (engineKnob (1).slider.getMaximum(), 10.0);
    EXPECT_NEAR (engineKnob (1).slider.getValue(), 7.5, 1.0e-5);
    EXPECT_EQ (textBoxOf (engineKnob (1).slider)->getText(), "7.5");
    EXPECT_EQ (engineKnob (0).slider.getTooltip(), "Set the FM carrier/modulator ratio.");
    EXPECT_EQ (engineKnob (1).label.getTooltip(), "Set FM modulation intensity.");

    // The knob now drives the FM parameter and leaves the one it was bound to before alone.
    engineKnob (0).slider.setValue (4.0, juce::sendNotificationSync);
    engineKnob (1).slider.setValue (1.0, juce::sendNotificationSync);
    EXPECT_NEAR (valueOf (processor, "syn_fm_ratio"), 4.0f, 1.0e-5f);
    EXPECT_NEAR (valueOf (processor, "syn_fm_index"), 1.0f, 1.0e-5f);
    // The impulse parameters keep 1000 and 0.7, so the old bindings are gone.
    EXPECT_NEAR (valueOf (processor, "syn_imp_freq"), 1000.0f, 1.0e-3f);
    EXPECT_NEAR (valueOf (processor, "syn_imp_res"), 0.7f, 1.0e-6f);
}

TEST_F (EngineControlsTest, EveryEngineGetsItsSlotsAndTheEngineKnobsStayStandard)
{
    // Stepping down from 6 changes the engine on every pass and ends back at the default engine 0.
    for (int engine = 6; engine >= 0; --engine)
    {
        SCOPED_TRACE (engine);
        selectEngine (engine);
        const auto slots = editor::getEngineParameterSlots (engine);

        EXPECT_EQ (Access::lastEngineIndex (editorRef()), engine);
        EXPECT_EQ (engineKnob (0).parameterId, slots.primaryId);
        EXPECT_EQ (engineKnob (0).label.getText(), slots.primaryLabel);
        // The second knob shows exactly when the engine has a secondary slot.
        EXPECT_EQ (engineKnob (1).slider.isVisible(), slots.secondaryId.isNotEmpty());
        if (slots.secondaryId.isNotEmpty())
        {
            EXPECT_EQ (engineKnob (1).parameterId, slots.secondaryId);
        }
        EXPECT_EQ (engineKnob (0).slider.getEmphasis(), Emphasis::standard);
        EXPECT_EQ (engineKnob (1).slider.getEmphasis(), Emphasis::standard);
    }
}

TEST (EngineParameterSlots, IndexIsClampedToTheSevenEngines)
{
    // Out-of-range indices clamp: -3 gives engine 0 and 9 gives engine 6.
    EXPECT_EQ (editor::getEngineParameterSlots (-3).primaryId, "syn_noise_dur");
    EXPECT_EQ (editor::getEngineParameterSlots (9).primaryId, "syn_click_pitch");
    EXPECT_EQ (editor::getEngineParameterSlots (5).secondaryLabel, "Wdth");
    EXPECT_TRUE (editor::getEngineParameterSlots (0).secondaryId.isEmpty());
}

TEST_F (EditorFixture, OnlyTheMainKnobsArePrimary)
{
    auto& window = editorRef();
    for (int index = 0; index < editor::numKnobs; ++index)
    {
        const auto& knob = Access::knob (window, index);
        // Exactly these four parameters get the primary emphasis; every other knob must be
        // standard.
        const auto isMain = knob.parameterId == "attack" || knob.parameterId == "sustain" || knob.parameterId == "dry_wet"
                            || knob.parameterId == "output_gain";
        EXPECT_EQ (knob.slider.getEmphasis(), isMain ? Emphasis::primary : Emphasis::standard) << knob.parameterId;
    }
    EXPECT_EQ (Access::knob (window, editor::attackKnob).slider.getEmphasis(), Emphasis::primary);
}

TEST_F (EditorFixture, EnvelopeSlidersAreVerticalWithoutTextBox)
{
    auto& window = editorRef();
    for (const auto index : { editor::envSensitivityKnob, editor::envAttackKnob, editor::envReleaseKnob })
    {
        auto& slider = Access::knob (window, index).slider;
        EXPECT_EQ (slider.getSliderStyle(), juce::Slider::LinearVertical);
        EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::NoTextBox);
    }
    EXPECT_EQ (Access::knob (window, editor::attackKnob).slider.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
}

TEST_F (EditorFixture, TriggerSensitivityIsAHorizontalSliderWithItsValueBoxBeside)
{
    auto& slider = Access::knob (editorRef(), editor::triggerSensitivityKnob).slider;
    EXPECT_EQ (slider.getSliderStyle(), juce::Slider::LinearHorizontal);
    EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::TextBoxRight);
    EXPECT_EQ (Access::knob (editorRef(), editor::triggerSensitivityKnob).parameterId, "trig_sens");
}

struct ValueTextCase
{
    int engine;
    int knob;
    const char* parameterId;
    float value;
    const char* text;
};

// gtest calls PrintTo to describe a parameter value in failure output.
void PrintTo (const ValueTextCase& c, std::ostream* os)
{
    *os << c.parameterId << " at " << c.value;
}

class KnobValueText : public EditorFixture, public ::testing::WithParamInterface<ValueTextCase>
{
};

TEST_P (KnobValueText, ValueBoxShowsTheParameterText)
{
    const auto& c = GetParam();
    setValue (processor, "syn_engine", static_cast<float> (c.engine));
    auto& knob = Access::knob (editorRef(), c.knob);
    ASSERT_EQ (knob.parameterId, c.parameterId);

    setValue (processor, c.parameterId, c.value);
    EXPECT_EQ (textBoxOf (knob.slider)->getText(), c.text);
}

// body_gain is a linear gain shown in decibels: 0.0630957 is 10^(-24/20), so it reads "-24.0 dB".
// Percent text rounds to whole numbers, so 0.995 shows "100%".
INSTANTIATE_TEST_SUITE_P (Formats, KnobValueText,
                          ::testing::Values (ValueTextCase { 0, editor::bodyGainKnob, "body_gain", 0.0630957f, "-24.0 dB" },
                                             ValueTextCase { 0, editor::bodyGainKnob, "body_gain", 1.0f, "0.0 dB" },
                                             ValueTextCase { 0, editor::dryWetKnob, "dry_wet", 0.995f, "100%" },
                                             ValueTextCase { 1, editor::engineSecondaryKnob, "syn_imp_res", 0.995f, "100%" },
                                             ValueTextCase { 0, editor::synthDecayKnob, "syn_decay", 0.5f, "0.50" },
                                             ValueTextCase { 2, editor::enginePrimaryKnob, "syn_fm_ratio", 2.0f, "2.0" },
                                             ValueTextCase { 0, editor::attackKnob, "attack", -7.5f, "-7.5 dB" },
                                             ValueTextCase { 0, editor::triggerSensitivityKnob, "trig_sens", 0.25f, "25%" }));

struct TypedValueCase
{
    int knob;
    const char* parameterId;
    const char* typed;
    float value;
    const char* shown;
};

void PrintTo (const TypedValueCase& c, std::ostream* os)
{
    *os << c.parameterId << " typed " << c.typed;
}

class KnobTypedValue : public EditorFixture, public ::testing::WithParamInterface<TypedValueCase>
{
};

TEST_P (KnobTypedValue, IsReadInTheParameterUnitsAndLimitedToItsRange)
{
    const auto& c = GetParam();
    auto& knob = Access::knob (editorRef(), c.knob);
    ASSERT_EQ (knob.parameterId, c.parameterId);
    // Each case starts at 30% of the parameter's range, so a typed value moves it off a known
    // point.
    setValue (processor, c.parameterId, processor.parameterTree.getParameter (c.parameterId)->convertFrom0to1 (0.3f));

    typeInto (knob.slider, c.typed);

    EXPECT_NEAR (valueOf (processor, c.parameterId), c.value, 1.0e-5f);
    EXPECT_EQ (textBoxOf (knob.slider)->getText(), c.shown);
}

// Typed numbers are read in the parameter's own units and then clamped. For dry_wet "50" is a
// proportion of 50, which clamps to 1.0. For body_gain "-6" is a linear gain below the range,
// which clamps to the minimum shown as -24 dB. "1e9" clamps to 1.0. Leading spaces, a plus sign
// and a leading point are all accepted.
INSTANTIATE_TEST_SUITE_P (Typed, KnobTypedValue,
                          ::testing::Values (TypedValueCase { editor::dryWetKnob, "dry_wet", "50", 1.0f, "100%" },
                                             TypedValueCase { editor::attackKnob, "attack", "12 dB", 12.0f, "12.0 dB" },
                                             TypedValueCase { editor::bodyGainKnob, "body_gain", "-6", 0.0630957f, "-24.0 dB" },
                                             TypedValueCase { editor::attackKnob, "attack", " +3", 3.0f, "3.0 dB" },
                                             TypedValueCase { editor::dryWetKnob, "dry_wet", ".25", 0.25f, "25%" },
                                             TypedValueCase { editor::synthDecayKnob, "syn_decay", "1e9", 1.0f, "1.0" },
                                             TypedValueCase { editor::triggerSensitivityKnob, "trig_sens", "0.8", 0.8f, "80%" }));

struct NonsenseCase
{
    int knob;
    const char* parameterId;
    const char* typed;
};

void PrintTo (const NonsenseCase& c, std::ostream* os)
{
    *os << c.parameterId << " typed " << c.typed;
}

class KnobNonsenseText : public EditorFixture, public ::testing::WithParamInterface<NonsenseCase>
{
};

TEST_P (KnobNonsenseText, LeavesTheValueAndItsTextAsTheyWere)
{
    const auto& c = GetParam();
    auto& knob = Access::knob (editorRef(), c.knob);
    ASSERT_EQ (knob.parameterId, c.parameterId);
    auto* parameter = processor.parameterTree.getParameter (c.parameterId);
    setValue (processor, c.parameterId, parameter->convertFrom0to1 (0.3f));
    // The value and the shown text are captured before typing, so a rejected entry must restore
    // both exactly.
    const auto before = valueOf (processor, c.parameterId);
    const auto shownBefore = textBoxOf (knob.slider)->getText();

    typeInto (knob.slider, c.typed);

    EXPECT_EQ (valueOf (processor, c.parameterId), before);
    EXPECT_EQ (textBoxOf (knob.slider)->getText(), shownBefore);
}

// Words, a bare unit, a lone minus sign and a lone point must all be rejected.
INSTANTIATE_TEST_SUITE_P (Typed, KnobNonsenseText,
                          ::testing::Values (NonsenseCase { editor::attackKnob, "attack", "abc" },
                                             NonsenseCase { editor::synthLevelKnob, "syn_level", "loud" },
                                             NonsenseCase { editor::dryWetKnob, "dry_wet", "half" },
                                             NonsenseCase { editor::outputGainKnob, "output_gain", "dB" },
                                             NonsenseCase { editor::sustainKnob, "sustain", "-" },
                                             NonsenseCase { editor::bodyTiltKnob, "body_tilt", "." },
                                             NonsenseCase { editor::triggerSensitivityKnob, "trig_sens", "soft" }));

TEST_F (EditorFixture, AReboundEngineKnobStillRefusesNonsense)
{
    auto& window = editorRef();
    setValue (processor, "syn_engine", 2.0f);
    Access::tick (window);
    auto& knob = Access::knob (window, editor::enginePrimaryKnob);
    ASSERT_EQ (knob.parameterId, "syn_fm_ratio");

    typeInto (knob.slider, "fast");
    EXPECT_EQ (valueOf (processor, "syn_fm_ratio"), 2.0f);
    typeInto (knob.slider, "4");
    EXPECT_EQ (valueOf (processor, "syn_fm_ratio"), 4.0f);
}

TEST (TypedValueText, AChoiceTakesItsOwnLabelsInAnyCase)
{
    juce::AudioParameterChoice mode ({ "mode", 1 }, "Mode", { "Sequential", "Random", "Ping-Pong" }, 0);
    // Choice labels match whole and ignoring case, with surrounding spaces trimmed; a bare number
    // is also accepted.
    for (const auto* text : { "Random", "ping-pong", " SEQUENTIAL ", "2" })
        EXPECT_TRUE (editor::isValueText (text, mode)) << text;
    // Prefixes, the empty string and labels with inner spaces are rejected.
    for (const auto* text : { "Rand", "abc", "", "Seq uential" })
        EXPECT_FALSE (editor::isValueText (text, mode)) << text;
}

class KnobDoubleClick : public EditorFixture, public ::testing::WithParamInterface<int>
{
};

TEST_P (KnobDoubleClick, ReturnsTheParameterToItsDefault)
{
    auto& knob = Access::knob (editorRef(), GetParam());
    auto* parameter = processor.parameterTree.getParameter (knob.parameterId);
    // 0.9 normalised is set and checked to be more than 0.1 from the default, so a reset can be
    // seen.
    parameter->setValueNotifyingHost (0.9f);
    ASSERT_GT (std::abs (parameter->getValue() - parameter->getDefaultValue()), 0.1f);

    knob.slider.mouseDoubleClick (ui_test::mouseEventAt (knob.slider, knob.slider.getLocalBounds().getCentre().toFloat()));

    EXPECT_NEAR (parameter->getValue(), parameter->getDefaultValue(), 1.0e-6f) << knob.parameterId;
}

INSTANTIATE_TEST_SUITE_P (KnobsAndSliders, KnobDoubleClick,
                          ::testing::Values (editor::attackKnob, editor::bodyGainKnob, editor::enginePrimaryKnob,
                                             editor::outputGainKnob, editor::envAttackKnob, editor::envReleaseKnob,
                                             editor::triggerSensitivityKnob));

/** The bubble a slider without a value box shows its value in, inside the window's screen. */
juce::BubbleComponent* valuePopupIn (OrvennaAudioProcessorEditor& window)
{
    for (auto* child : Access::screen (window).getChildren())
        if (auto* bubble = dynamic_cast<juce::BubbleComponent*> (child); bubble != nullptr && bubble->isVisible())
            return bubble;
    return nullptr;
}

struct PopupCase
{
    const char* name;
    std::function<juce::Slider&(OrvennaAudioProcessorEditor&)> slider;
    const char* parameterId;
    const char* text;
};

void PrintTo (const PopupCase& c, std::ostream* os)
{
    *os << c.name;
}

class ValueWithoutBox : public EditorFixture, public ::testing::WithParamInterface<PopupCase>
{
};

TEST_P (ValueWithoutBox, ShowsInAPopUpWhileDraggedInTheParameterText)
{
    auto& window = editorRef();
    auto& slider = GetParam().slider (window);
    ASSERT_EQ (slider.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ (valuePopupIn (window), nullptr) << "nothing extra at rest";

    // The pop-up shows the slider's value text, which the attachment takes from the parameter.
    EXPECT_EQ (slider.getTextFromValue (slider.getValue()), GetParam().text);

    const auto centre = slider.getLocalBounds().getCentre().toFloat();
    slider.mouseDown (ui_test::mouseEventAt (slider, centre));
    auto* popup = valuePopupIn (window);
    ASSERT_NE (popup, nullptr);
    // The bubble must lie wholly inside the editor window.
    EXPECT_TRUE (window.getLocalBounds().contains (popup->getBounds()));
    // The parameter moves to the bottom of its range mid-drag, and the slider's text must follow
    // the parameter's new text.
    setValue (processor, GetParam().parameterId,
              processor.parameterTree.getParameter (GetParam().parameterId)->convertFrom0to1 (0.0f));
    EXPECT_EQ (slider.getTextFromValue (slider.getValue()),
               processor.parameterTree.getParameter (GetParam().parameterId)->getCurrentValueAsText());

    slider.mouseUp (ui_test::mouseEventAt (slider, centre));
    // After mouse-up the bubble is not removed at once, so messages are pumped until it goes or
    // the wait runs out.
    EXPECT_TRUE (pumpMessagesUntil ([&window] { return valuePopupIn (window) == nullptr; }, 3000))
        << "the pop-up goes soon after the drag";
}

INSTANTIATE_TEST_SUITE_P (
    EnvelopeAndDepth, ValueWithoutBox,
    ::testing::Values (
        PopupCase { "EnvSens", [] (auto& e) -> juce::Slider& { return Access::knob (e, editor::envSensitivityKnob).slider; },
                    "env_sens", "50%" },
        PopupCase { "EnvAttack", [] (auto& e) -> juce::Slider& { return Access::knob (e, editor::envAttackKnob).slider; },
                    "env_attack", "10.0 ms" },
        PopupCase { "EnvRelease", [] (auto& e) -> juce::Slider& { return Access::knob (e, editor::envReleaseKnob).slider; },
                    "env_release", "100.0 ms" },
        PopupCase { "AttackLaneDepth",
                    [] (auto& e) -> juce::Slider&
                    { return WidgetTestAccess::depthSlider (Access::lane (e, editor::attackLane)); },
                    "mot_atk_depth", "50%" },
        PopupCase { "EngineLaneBDepth",
                    [] (auto& e) -> juce::Slider&
                    { return WidgetTestAccess::depthSlider (Access::lane (e, editor::engineSecondaryLane)); },
                    "mot_spb_depth", "50%" }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST_F (EditorFixture, ChoicesAndToggleFollowTheirParametersBothWays)
{
    auto& window = editorRef();
    // Choice indexes 0 to 4 are engine, cycle mode, cycle hold, trigger mode and motion sync.
    auto& mode = Access::choice (window, 1).comboBox;
    auto& hold = Access::choice (window, 2).comboBox;
    auto& engine = Access::choice (window, 0).comboBox;

    EXPECT_EQ (mode.getNumItems(), 3);
    EXPECT_EQ (mode.getItemText (2), "Ping");
    EXPECT_EQ (hold.getItemText (3), "8");
    EXPECT_FALSE (engine.isVisible());
    EXPECT_FALSE (Access::choice (window, 0).label.isVisible());

    // Combo box item ids count from 1, so id 2 selects item 1, which sets the parameter to 1.
    mode.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (valueOf (processor, "eng_cycle_mode"), 1.0f);
    setValue (processor, "eng_cycle_hold", 3.0f);
    // Hold value 3 maps to item index 3, whose text is "8".
    EXPECT_EQ (hold.getText(), "8");
    setValue (processor, "syn_engine", 4.0f);
    EXPECT_EQ (engine.getText(), "Additive");

    // Trigger mode and motion sync follow the same id-to-value mapping, in both directions.
    auto& trigger = Access::choice (window, 3).comboBox;
    auto& sync = Access::choice (window, 4).comboBox;
    EXPECT_EQ (trigger.getItemText (1), "Once Per Hit");
    EXPECT_EQ (sync.getItemText (1), "Song");
    trigger.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (valueOf (processor, "trig_mode"), 1.0f);
    setValue (processor, "mot_sync", 1.0f);
    EXPECT_EQ (sync.getText(), "Song");
    setValue (processor, "trig_mode", 0.0f);
    EXPECT_EQ (trigger.getText(), "Every Sample");

    auto& cycle = Access::toggle (window).button;
    EXPECT_EQ (cycle.getButtonText(), "Cycle");
    cycle.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (valueOf (processor, "eng_cycle_en"), 1.0f);
}

TEST_F (EditorFixture, TooltipsNameWhatEachControlDoes)
{
    auto& window = editorRef();
    EXPECT_EQ (Access::knob (window, editor::attackKnob).slider.getTooltip(),
               "Boost or reduce transient attack before resynthesis.");
    EXPECT_EQ (Access::knob (window, editor::envReleaseKnob).label.getTooltip(),
               "Set how quickly the envelope falls after transients.");
    EXPECT_EQ (Access::toggle (window).button.getTooltip(), "Enable resynthesis engine cycling.");
    EXPECT_EQ (Access::choice (window, 1).comboBox.getTooltip(), "Cycle mode: sequential, random, or ping-pong through engines.");
    EXPECT_EQ (Access::choice (window, 2).label.getTooltip(), "Choose how long each cycled engine is held.");
    EXPECT_EQ (Access::choice (window, 0).comboBox.getTooltip(), "Adjust Engine.");
    EXPECT_EQ (Access::outputMeter (window).getTooltip(), "Output level meter with gain-change overlay.");
    EXPECT_EQ (Access::choice (window, 3).label.getTooltip(),
               "Trigger the synthesized layer on every detected sample, or once per hit.");
    EXPECT_EQ (Access::choice (window, 4).comboBox.getTooltip(),
               "Run the motion lanes freely from when playback starts, or locked to the song position.");
    EXPECT_EQ (Access::knob (window, editor::triggerSensitivityKnob).slider.getTooltip(),
               "Set how strong a hit must be to trigger the synthesized layer.");
    EXPECT_EQ (Access::triggerLamp (window).getTooltip(), "Lights when the synthesized layer is triggered.");
    EXPECT_EQ (editor::tooltipForParameter ("mot_atk_depth", "Depth"), "Adjust Depth.");
}
} // namespace
