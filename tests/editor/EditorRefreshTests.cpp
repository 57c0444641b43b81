/*
 * Tests how the editor's timer refreshes the window and what it paints. The tempo badge is
 * rendered and compared pixel by pixel with a footer drawn straight from the painting functions.
 * Timer repaints must stay within the bottom strip and be skipped when nothing shown has changed.
 * An engine change must rebind the engine knobs on the next tick, and the meters and engine cycler
 * must read the values the processor publishes. The trigger lamp must flash and fade. Most tests
 * set fields on the fixture's processor and then call tick to run one timer step synchronously.
 */
#include "EditorTestSupport.h"

#include "editor/EditorPainting.h"
#include "ui/Palette.h"
#include "ui/UiTestSupport.h"

#include <thread>
#include <vector>

namespace
{
using namespace editor_test;
using Access = EditorTestAccess;
using Box = juce::Rectangle<int>;
using ostrevane::orvenna::ui::WidgetTestAccess;
namespace palette = ostrevane::orvenna::ui::palette;
namespace ui = ostrevane::orvenna::ui;

/** Records every area a component asks to have repainted. */
struct RepaintRecorder : juce::CachedComponentImage
{
    // Each invalidate request is appended in order; a whole-window invalidation is logged as the
    // marker {0, 0, -1, -1}, which no real area equals.
    std::vector<Box> areas;

    // Does nothing, because only the repaint requests matter here.
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        areas.push_back ({ 0, 0, -1, -1 });
        return true;
    }
    bool invalidate (const Box& area) override
    {
        areas.push_back (area);
        return true;
    }
    void releaseResources() override {}
};

juce::Image paintEditor (OrvennaAudioProcessorEditor& window)
{
    // Renders the editor's screen component into an image through the UI test helper.
    return ui_test::renderComponent (Access::screen (window));
}

/** The background and a footer drawn straight from the painting functions, for comparison. */
juce::Image paintFooterAlone (const juce::String& tempoText, bool hostTempo)
{
    // Matches the window's size, so the same pixel coordinates compare in both images.
    auto image = ui_test::blankImage (960, 640);
    juce::Graphics g (image);
    editor::drawScreenBackground (g, { 0, 0, 960, 640 });
    editor::drawFooter (g, editor::computeEditorLayout ({ 0, 0, 960, 640 }).footer, tempoText, hostTempo);
    return image;
}

bool sameArea (const juce::Image& a, const juce::Image& b, Box area)
{
    // Checks every pixel of the area and returns false at the first difference; an empty area
    // gives true.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// One badge case: the tempo source flag, the bpm, and the exact badge text expected.
struct TempoCase
{
    bool hostTempo;
    float bpm;
    const char* text;
};

void PrintTo (const TempoCase& c, std::ostream* os)
{
    *os << c.text;
}

class FooterTempo : public EditorFixture, public ::testing::WithParamInterface<TempoCase>
{
};

TEST_P (FooterTempo, BadgeShowsTheTempoAndItsSource)
{
    const auto& c = GetParam();
    // The text is checked on its own first, so a wrong string is told apart from a wrong picture.
    EXPECT_EQ (editor::tempoBadgeText (c.hostTempo, c.bpm), c.text);

    processor.hostTempoAvailable = c.hostTempo;
    processor.hostBpm = c.bpm;
    const auto painted = paintEditor (editorRef());
    const auto footer = editor::computeEditorLayout ({ 0, 0, 960, 640 }).footer;

    EXPECT_TRUE (sameArea (painted, paintFooterAlone (c.text, c.hostTempo), footer));
    // The painted footer must change when the source flips or the tempo moves by 0.1, for example
    // 93.5 to 93.6. This shows both the source and the tempo reach the pixels.
    EXPECT_FALSE (sameArea (painted, paintFooterAlone (editor::tempoBadgeText (! c.hostTempo, c.bpm), ! c.hostTempo), footer));
    EXPECT_FALSE (sameArea (painted, paintFooterAlone (editor::tempoBadgeText (c.hostTempo, c.bpm + 0.1f), c.hostTempo), footer));
}

// Covers both sources and a fractional and a whole tempo; the text always shows one decimal, as in
// 120.0.
INSTANTIATE_TEST_SUITE_P (Sources, FooterTempo,
                          ::testing::Values (TempoCase { false, 120.0f, "INT 120.0 BPM" },
                                             TempoCase { true, 93.5f, "DAW 93.5 BPM" },
                                             TempoCase { true, 120.0f, "DAW 120.0 BPM" }));

TEST_F (EditorFixture, BadgeOutlineIsGreenForTheHostAndVioletOtherwise)
{
    const auto badge = editor::computeFooterLayout (editor::computeEditorLayout ({ 0, 0, 960, 640 }).footer).badge;
    // Samples 20 pixels in along the badge's top edge, on its outline. Each call paints again, so
    // the sample follows the current flag.
    const auto edgePixel = [this, badge] { return paintEditor (editorRef()).getPixelAt (badge.getX() + 20, badge.getY()); };

    processor.hostTempoAvailable = true;
    const auto host = edgePixel();
    processor.hostTempoAvailable = false;
    const auto internal = edgePixel();

    // Green leads for the host. For the internal tempo, violet is read as both red and blue
    // exceeding green.
    EXPECT_GT (host.getGreen(), host.getBlue());
    EXPECT_GT (host.getGreen(), host.getRed());
    EXPECT_GT (internal.getBlue(), internal.getGreen());
    EXPECT_GT (internal.getRed(), internal.getGreen());
}

TEST_F (EditorFixture, TimerRepaintsOnlyTheBottomStrip)
{
    auto& window = editorRef();
    window.setVisible (true);
    // Allocated with new because the component takes ownership of its cached image.
    auto* recorder = new RepaintRecorder();
    window.setCachedComponentImage (recorder);
    recorder->areas.clear(); // installing the recorder invalidates the whole window once

    processor.hostTempoAvailable = true;
    processor.hostBpm = 93.5f;
    Access::tick (window);

    // Exactly one request is made, and it equals the footer repaint strip.
    ASSERT_EQ (recorder->areas.size(), 1u);
    EXPECT_EQ (recorder->areas[0], Box (0, 602, 960, 38));
}

TEST_F (EditorFixture, ASteadyTempoCostsTheTimerNoRepaint)
{
    auto& window = editorRef();
    window.setVisible (true);
    auto* recorder = new RepaintRecorder();
    window.setCachedComponentImage (recorder);
    paintEditor (window); // the screen shows the window as it is
    recorder->areas.clear();

    // With nothing changed since the paint, five ticks must request nothing.
    for (int i = 0; i < 5; ++i)
        Access::tick (window);
    EXPECT_TRUE (recorder->areas.empty()) << "nothing in the footer changed";

    processor.hostBpm = 120.04f; // still shows 120.0
    Access::tick (window);
    EXPECT_TRUE (recorder->areas.empty());

    processor.hostBpm = 121.0f;
    Access::tick (window);
    Access::tick (window); // the strip is asked for again until it is painted
    paintEditor (window);
    Access::tick (window);
    // Two requests in total: the change and the tick repeated before the paint each ask once, and
    // the tick after painting asks nothing.
    ASSERT_EQ (recorder->areas.size(), 2u);
    EXPECT_EQ (recorder->areas[0], Box (0, 602, 960, 38));
}

TEST_F (EditorFixture, TimerRunsEvery83Milliseconds)
{
    auto& window = editorRef();
    EXPECT_TRUE (Access::isTimerRunning (window));
    // 83 milliseconds gives about twelve polls a second.
    EXPECT_EQ (Access::timerInterval (window), 83);
}

TEST_F (EditorFixture, EngineAutomationIsFollowedByTheTimer)
{
    auto& window = editorRef();
    auto& engineKnob = Access::knob (window, editor::enginePrimaryKnob);
    ASSERT_EQ (engineKnob.label.getText(), "Duration");

    // The host automates the engine from its own thread; no control of the window is touched.
    std::thread host ([this] { setValue (processor, "syn_engine", 4.0f); });
    // Joined before checking, so any later label change can only come from the timer.
    host.join();
    EXPECT_EQ (engineKnob.label.getText(), "Duration") << "nothing happens before the timer";

    // Runs the message loop for up to 1000 ms until the label shows the engine selected by value
    // 4.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return engineKnob.label.getText() == "Brt"; }, 1000));
    EXPECT_EQ (engineKnob.parameterId, "syn_add_bright");
    EXPECT_EQ (Access::knob (window, editor::engineSecondaryKnob).label.getText(), "Inhrm");
}

TEST_F (EditorFixture, OneTickAfterAnEngineChangeRebindsTheEngineControls)
{
    auto& window = editorRef();
    setValue (processor, "syn_engine", 6.0f);
    // A single direct tick is enough; no message pumping is needed.
    Access::tick (window);
    EXPECT_EQ (Access::knob (window, editor::enginePrimaryKnob).parameterId, "syn_click_pitch");
    EXPECT_EQ (Access::knob (window, editor::engineSecondaryKnob).parameterId, "syn_click_sweep");
}

class OutputMeterOverlay : public EditorFixture, public ::testing::WithParamInterface<float>
{
};

TEST_P (OutputMeterOverlay, IsSeventyPercentOfTheGainChangeMagnitude)
{
    auto& meter = Access::outputMeter (editorRef());
    processor.gainChangeAmount = GetParam();

    WidgetTestAccess::tick (meter);

    ostrevane::orvenna::ui::SparklineMeterState reference;
    // The reference is a fresh meter state advanced with 70% of the magnitude, so the test follows
    // whatever smoothing advance applies; -0.5 feeds 0.35.
    const auto expected = std::abs (GetParam()) * 0.7f;
    reference.advance ({}, &expected);
    EXPECT_FLOAT_EQ (WidgetTestAccess::state (meter).overlay, reference.overlay);
}

INSTANTIATE_TEST_SUITE_P (GainChanges, OutputMeterOverlay, ::testing::Values (-1.0f, 1.0f, -0.5f));

TEST_F (EditorFixture, MetersAndEngineDisplayReadThePublishedValues)
{
    auto& window = editorRef();
    // Every slot is filled, so the whole published history is constant.
    for (int i = 0; i < sparklineSize; ++i)
    {
        processor.inputSparkline[static_cast<size_t> (i)] = 0.5f;
        processor.outputSparkline[static_cast<size_t> (i)] = -0.25f;
    }
    processor.transientActivity = 0.64f;

    WidgetTestAccess::tick (Access::inputMeter (window));
    WidgetTestAccess::tick (Access::outputMeter (window));

    ostrevane::orvenna::ui::SparklineMeterState input, output;
    ostrevane::orvenna::ui::SparklineValues inputValues, outputValues;
    inputValues.fill (0.5f);
    outputValues.fill (-0.25f);
    const auto activity = 0.64f;
    // Only the output meter's bins are compared below, so this overlay input does not affect the
    // result.
    const auto noGainChange = 0.0f;
    input.advance (inputValues, &activity);
    output.advance (outputValues, &noGainChange);
    EXPECT_EQ (WidgetTestAccess::state (Access::inputMeter (window)).bins, input.bins);
    EXPECT_FLOAT_EQ (WidgetTestAccess::state (Access::inputMeter (window)).overlay, input.overlay);
    EXPECT_EQ (WidgetTestAccess::state (Access::outputMeter (window)).bins, output.bins);

    setValue (processor, "eng_cycle_en", 1.0f);
    // With cycling on and engine 4 current, only that slot should glow after one tick.
    processor.cycleEngineIndex = 4;
    WidgetTestAccess::tick (Access::engineCycler (window));
    const auto& glow = WidgetTestAccess::glow (Access::engineCycler (window));
    EXPECT_GT (glow[4], 0.0f);
    EXPECT_EQ (glow[0], 0.0f);
}

/** The audio thread works out the meters only while a window shows them. */
TEST_F (EditorFixture, AnOpenWindowAsksForTheMeters)
{
    // The flag is raised while an editor exists and cleared once it is destroyed.
    EXPECT_FALSE (processor.meterViewers.any());
    openEditor();
    EXPECT_TRUE (processor.meterViewers.any());
    editorWindow.reset();
    EXPECT_FALSE (processor.meterViewers.any());
}

TEST_F (EditorFixture, PaintsTheTitleInBrightTextOverTheDarkScreen)
{
    const auto painted = paintEditor (editorRef());

    // The panel fill over the screen stays near-black; the title's letters reach the bright grey.
    const auto panelPixel = painted.getPixelAt (150, 560);
    // The point (150, 560) falls inside the transient core panel.
    EXPECT_LT (panelPixel.getBrightness(), 0.12f);

    auto brightest = 0.0f;
    const auto title = editor::computeEditorLayout ({ 0, 0, 960, 640 }).title;
    // Scans the first 120 pixels of the title box for its brightest pixel.
    for (int y = title.getY(); y < title.getBottom(); ++y)
        for (int x = title.getX(); x < title.getX() + 120; ++x)
            brightest = juce::jmax (brightest, painted.getPixelAt (x, y).getBrightness());
    EXPECT_NEAR (brightest, palette::textBright.getBrightness(), 0.03f);

    // The speckle is a pure function of position: painting twice gives the same picture.
    EXPECT_TRUE (sameArea (painted, paintEditor (editorRef()), { 0, 0, 960, 640 }));
}
} // namespace

namespace
{
TEST (TriggerLampLevel, FlashesFullOnATriggerThenFadesToDark)
{
    // A trigger sets the level to full whatever the current level.
    EXPECT_EQ (ui::nextTriggerLampLevel (0.0f, true), 1.0f);
    EXPECT_EQ (ui::nextTriggerLampLevel (0.3f, true), 1.0f);
    EXPECT_EQ (ui::nextTriggerLampLevel (0.0f, false), 0.0f);

    auto level = 1.0f;
    auto polls = 0;
    // The cap of 100 ends the loop even if the level never reaches zero. Each step must strictly
    // drop, and 3 to 8 polls at 83 ms means a fade of roughly 250 to 660 ms.
    while (level > 0.0f && polls < 100)
    {
        const auto next = ui::nextTriggerLampLevel (level, false);
        EXPECT_LT (next, level);
        level = next;
        ++polls;
    }
    EXPECT_EQ (level, 0.0f);
    EXPECT_GE (polls, 3) << "a flash stays visible for a few polls";
    EXPECT_LE (polls, 8) << "and is dark well within a second";
}

TEST_F (EditorFixture, TriggerLampLightsWhenTheCountMovesAndFadesWhenItStays)
{
    processor.triggerCount = 41; // triggers before the window opened do not light it
    auto& window = editorRef();
    auto& lamp = Access::triggerLamp (window);
    Access::tick (window);
    // The first tick takes the current count as its baseline, so the lamp stays dark.
    EXPECT_EQ (lamp.getLevel(), 0.0f);

    processor.triggerCount = 42;
    Access::tick (window);
    EXPECT_EQ (lamp.getLevel(), 1.0f);

    Access::tick (window);
    // With no new trigger, one tick dims the lamp without darkening it.
    EXPECT_GT (lamp.getLevel(), 0.0f);
    EXPECT_LT (lamp.getLevel(), 1.0f);

    processor.triggerCount = 0; // wrapped round: still a change
    Access::tick (window);
    EXPECT_EQ (lamp.getLevel(), 1.0f);

    // Ten ticks is more than the eight polls the fade may take.
    for (int i = 0; i < 10; ++i)
        Access::tick (window);
    EXPECT_EQ (lamp.getLevel(), 0.0f);
}

TEST_F (EditorFixture, ALitLampIsDrawnBrighterThanADarkOne)
{
    auto& window = editorRef();
    auto& lamp = Access::triggerLamp (window);
    const auto centre = lamp.getBounds().getCentre();

    // Snapshots the whole window with its children at scale 1, so the lamp is drawn as it appears
    // on screen.
    const auto shown = [&window] { return window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f); };

    const auto dark = shown().getPixelAt (centre.x, centre.y);
    lamp.setLevel (1.0f);
    const auto lit = shown().getPixelAt (centre.x, centre.y);

    // Lit must beat dark by more than 100 of 255 in green.
    EXPECT_GT (lit.getGreen(), dark.getGreen() + 100);
}
} // namespace
