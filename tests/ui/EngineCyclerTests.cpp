/*
 * Tests the engine row in three layers: EngineRowLayout turns a width into node, indicator, name
 * and hit-box rectangles; EngineCyclerComponent reads the engine selection and the cycling switch
 * from the processor's parameter tree and a cycle position from a provider, then builds or decays
 * a glow for each engine on each timer tick; and the painted pixels. Ticks are driven by hand
 * through WidgetTestAccess, so glow values and repaint counts can be checked step by step. Clicks
 * go through the layout's hit test to a single host gesture on syn_engine. Trees missing
 * syn_engine or eng_cycle_en, and an empty provider, each have their own fallback.
 */
#include "UiTestSupport.h"

#include "plugin/PluginProcessor.h"
#include "ui/Palette.h"

using namespace ostrevane::orvenna::dsp;
using namespace ostrevane::orvenna::plugin;

namespace ui = ostrevane::orvenna::ui;
namespace palette = ostrevane::orvenna::ui::palette;
using ui::EngineRowLayout;
using ui::WidgetTestAccess;

namespace
{
// At 400 wide, left is 47, which is 400 / 2 − 153. Node j's 28-pixel box starts at left + 38 +
// 40j, so node 0 spans 85 to 113 and node 6 ends at 353. The indicator is an 18-pixel box centred
// 14 pixels right of left. A hit box is the node box grown by 4 on each side, which makes it 36
// square from y = 0. The name box is 64 wide and centred under the node.
TEST (EngineRowLayout, FourHundredPixelsWide)
{
    const EngineRowLayout layout (400);
    EXPECT_FLOAT_EQ (layout.left, 47.0f);
    EXPECT_EQ (layout.nodeBounds (0), juce::Rectangle<float> (85.0f, 4.0f, 28.0f, 28.0f));
    EXPECT_FLOAT_EQ (layout.nodeBounds (6).getRight(), 353.0f);
    EXPECT_EQ (layout.nodeBounds (2).getCentre(), juce::Point<float> (47.0f + 52.0f + 80.0f, 18.0f));
    EXPECT_EQ (layout.indicatorBounds().getCentre(), juce::Point<float> (61.0f, 18.0f));
    EXPECT_EQ (layout.indicatorBounds(), juce::Rectangle<float> (52.0f, 9.0f, 18.0f, 18.0f));
    EXPECT_EQ (layout.hitBox (3), juce::Rectangle<float> (47.0f + 34.0f + 120.0f, 0.0f, 36.0f, 36.0f));
    EXPECT_EQ (layout.nameBounds (0), juce::Rectangle<int> (67, 33, 64, 14));
}

// Runs once for each node index that INSTANTIATE_TEST_SUITE_P supplies.
class EngineHitTest : public ::testing::TestWithParam<int>
{
};

TEST_P (EngineHitTest, HitBoxEdges)
{
    const auto i = GetParam();
    const EngineRowLayout layout (400);
    // Node i's hit box runs from left + 34 + 40i inclusive to left + 70 + 40i exclusive. Node 0
    // covers x 81 to 116, and node 1 starts at 121.
    const auto left = 47.0f + 34.0f + 40.0f * (float)i;
    const auto right = 47.0f + 70.0f + 40.0f * (float)i; // first pixel past the box

    EXPECT_EQ (layout.engineAt ({ left, 0.0f }), i) << "left and top edges are inside";
    EXPECT_EQ (layout.engineAt ({ right - 1.0f, 35.0f }), i);
    EXPECT_EQ (layout.engineAt ({ left + 10.0f, 36.0f }), -1) << "bottom edge is outside";
    // The 4-pixel gap between neighbouring hit boxes and the space past node 6 both miss. Only the
    // failure message differs between the two cases.
    if (i < 6)
        EXPECT_EQ (layout.engineAt ({ right, 18.0f }), -1) << "the gap before the next node";
    else
        EXPECT_EQ (layout.engineAt ({ right, 18.0f }), -1) << "past the last node";
}

// Range (0, 7) is half-open, so this covers nodes 0 to 6, all seven engines.
INSTANTIATE_TEST_SUITE_P (Nodes, EngineHitTest, ::testing::Range (0, 7));

// The indicator's centre (61) and x 80, which lies between the indicator's right edge at 70 and
// node 0's hit box at 81, both return −1.
TEST (EngineRowLayout, IndicatorAndLeftMarginTakeNoClicks)
{
    const EngineRowLayout layout (400);
    EXPECT_EQ (layout.engineAt ({ 61.0f, 18.0f }), -1);
    EXPECT_EQ (layout.engineAt ({ 80.0f, 18.0f }), -1);
}

// Widths 0, 1 and 16 all give the same left, 16 / 2 − 153. The row keeps its fixed sizes and
// slides off to the left instead of shrinking.
TEST (EngineRowLayout, NarrowWidthsKeepTheRowShape)
{
    for (const auto width : { 0, 1, 16 })
    {
        const EngineRowLayout layout (width);
        EXPECT_FLOAT_EQ (layout.left, 8.0f - 153.0f);
        EXPECT_FLOAT_EQ (layout.nodeBounds (0).getWidth(), 28.0f);
        EXPECT_FLOAT_EQ (layout.indicatorBounds().getWidth(), 18.0f);
    }
}

/** Records the gestures and values a parameter reports to the host. */
struct ParameterRecorder : juce::AudioProcessorParameter::Listener
{
    // Formatting to three decimals makes the normalised value 5/6 of a 0 to 6 parameter read as
    // "0.833".
    void parameterValueChanged (int, float newValue) override { events.push_back ("value " + juce::String (newValue, 3)); }
    void parameterGestureChanged (int, bool starting) override { events.push_back (starting ? "begin" : "end"); }

    std::vector<juce::String> events;
};

// The display is built from processor.parameterTree and a lambda that reads cyclePosition. Both
// are declared before it, so they exist when it is constructed. A test moves the cycler by
// assigning cyclePosition before a tick.
class EngineCyclerTest : public ::testing::Test
{
protected:
    // 400 × 54 matches EngineRowLayout (400), so the layout tests' coordinates also hold for
    // clicks and pixels.
    EngineCyclerTest() { display.setSize (400, 54); }

    // Converts a plain value, such as engine 3, to the 0 to 1 range before sending it, so the
    // component sees the same change a host would make.
    void setPlain (const char* id, float plainValue)
    {
        auto* parameter = processor.parameterTree.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    // Calls the timer callback directly, so each call is exactly one 22 ms step with no real
    // waiting.
    void tick (int times = 1)
    {
        for (int i = 0; i < times; ++i)
            WidgetTestAccess::tick (display);
    }

    float glow (int engine) const { return WidgetTestAccess::glow (display)[(size_t)engine]; }

    // Sends only a mouse-up, because the selection is acted on at mouse-up.
    void click (float x, float y) { display.mouseUp (ui_test::mouseEventAt (display, { x, y })); }

    OrvennaAudioProcessor processor;
    int cyclePosition = 0;
    ui::EngineCyclerComponent display { processor.parameterTree, [this] { return cyclePosition; } };
};

// Rendering first lets the display record what the screen shows. After that, a tick repaints only
// when the engine or a glow has changed since the last paint.
TEST_F (EngineCyclerTest, TimerRunsEvery22MsAndRepaintsOnlyWhatChanged)
{
    EXPECT_EQ (WidgetTestAccess::timerInterval (display), 22);
    auto& repaints = ui_test::countRepaints (display);
    ui_test::renderComponent (display); // what the screen shows now
    tick();
    EXPECT_EQ (repaints.count, 0) << "nothing new to show";

    setPlain ("syn_engine", 3.0f);
    tick();
    EXPECT_EQ (repaints.count, 1) << "a new engine is shown";
    ui_test::renderComponent (display);
    tick();
    EXPECT_EQ (repaints.count, 1);
}

// Ten ticks at position 2 build the glow, then cycling is switched off. Each loop pass paints
// first, so the next tick's repaint can only come from the fading glow. The last repainting tick
// must fall between 5 and 100, and the glow must end at exactly 0.
TEST_F (EngineCyclerTest, AGlowFadesOutAndThenTheTimerRestsWithoutRepainting)
{
    auto& repaints = ui_test::countRepaints (display);
    setPlain ("eng_cycle_en", 1.0f);
    cyclePosition = 2;
    for (int i = 0; i < 10; ++i)
        tick();
    setPlain ("eng_cycle_en", 0.0f);

    auto lastRepaintingTick = -1;
    for (int i = 0; i < 1000; ++i)
    {
        ui_test::renderComponent (display); // the screen catches up
        repaints.count = 0;
        tick();
        if (repaints.count > 0)
            lastRepaintingTick = i;
    }
    EXPECT_GT (lastRepaintingTick, 5) << "the glow fades over several ticks";
    EXPECT_LT (lastRepaintingTick, 100) << "then the display rests";
    EXPECT_EQ (WidgetTestAccess::glow (display)[2], 0.0f);
}

// The glow rises by 0.15 a tick and is capped at 1. Six ticks give 0.9 and the seventh reaches 1.
// Once the cycler moves on, the old node decays by a factor of 0.92 a tick: after 56 ticks it is
// about 0.0094, and on the 57th it is cut to 0.
TEST_F (EngineCyclerTest, GlowBuildsUpWhileCyclingAndDecaysAfter)
{
    setPlain ("eng_cycle_en", 1.0f);
    cyclePosition = 4;
    tick();
    EXPECT_FLOAT_EQ (glow (4), 0.15f);
    tick (5);
    EXPECT_LT (glow (4), 1.0f);
    tick();
    EXPECT_FLOAT_EQ (glow (4), 1.0f) << "full within seven ticks";
    for (int engine : { 0, 1, 2, 3, 5, 6 })
        EXPECT_FLOAT_EQ (glow (engine), 0.0f);

    cyclePosition = 5;
    tick (56);
    EXPECT_GT (glow (4), 0.0f);
    EXPECT_NEAR (glow (4), std::pow (0.92f, 56.0f), 1.0e-5f);
    tick();
    EXPECT_EQ (glow (4), 0.0f) << "cut to 0 at the 57th tick";
    EXPECT_FLOAT_EQ (glow (5), 1.0f);
}

// With eng_cycle_en at its default of off, a non-zero cycle position lights nothing.
TEST_F (EngineCyclerTest, NoGlowWithCyclingOff)
{
    cyclePosition = 3;
    tick (10);
    for (int engine = 0; engine < 7; ++engine)
        EXPECT_EQ (glow (engine), 0.0f);
}

// The provider's value is clamped to the node range: 9 lights node 6 and −3 lights node 0.
TEST_F (EngineCyclerTest, ProviderIsClamped)
{
    setPlain ("eng_cycle_en", 1.0f);
    cyclePosition = 9;
    tick();
    EXPECT_FLOAT_EQ (glow (6), 0.15f);
    cyclePosition = -3;
    tick();
    EXPECT_FLOAT_EQ (glow (0), 0.15f);
}

// x = 47 + 52 + 200 is node 5's centre. Each click reports begin, value, end, even when node 5 is
// already selected. x = 117 is the first pixel past node 0's hit box, and y = 40 is below every
// hit box (height 36), so neither click reports anything.
TEST_F (EngineCyclerTest, ClickSetsTheEngineThroughOneGesture)
{
    auto* engine = processor.parameterTree.getParameter ("syn_engine");
    ParameterRecorder recorder;
    engine->addListener (&recorder);

    click (47.0f + 52.0f + 40.0f * 5.0f, 18.0f);
    EXPECT_EQ (recorder.events, (std::vector<juce::String> { "begin", "value 0.833", "end" }));
    EXPECT_FLOAT_EQ (processor.parameterTree.getRawParameterValue ("syn_engine")->load(), 5.0f);

    recorder.events.clear();
    click (47.0f + 52.0f + 40.0f * 5.0f, 18.0f);
    EXPECT_EQ (recorder.events, (std::vector<juce::String> { "begin", "value 0.833", "end" }))
        << "the selected node still sends its gesture";

    recorder.events.clear();
    click (47.0f + 70.0f, 18.0f); // just past node 0's hit box
    click (200.0f, 40.0f);        // below the nodes
    EXPECT_TRUE (recorder.events.empty());

    engine->removeListener (&recorder);
}

// With an empty provider, the selected engine stands in for the cycle position, so engine 3 gains
// its first 0.15 of glow.
TEST (EngineCyclerFallbacks, EmptyProviderFollowsTheSelection)
{
    OrvennaAudioProcessor processor;
    ui::EngineCyclerComponent display (processor.parameterTree, {});
    auto* engine = processor.parameterTree.getParameter ("syn_engine");
    engine->setValueNotifyingHost (engine->convertTo0to1 (3.0f));
    auto* cycling = processor.parameterTree.getParameter ("eng_cycle_en");
    cycling->setValueNotifyingHost (1.0f);

    WidgetTestAccess::tick (display);
    EXPECT_FLOAT_EQ (WidgetTestAccess::glow (display)[3], 0.15f);
}

// Builds a tree of bool parameters that default to true. Leaving an id out lets a test check what
// the component does when that parameter is missing.
juce::AudioProcessorValueTreeState::ParameterLayout layoutWith (std::initializer_list<const char*> boolIds)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto* id : boolIds)
        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, id, true));
    return layout;
}

// Without syn_engine the click changes nothing. eng_cycle_en defaults to true here, so the
// provider's node 2 glows.
TEST (EngineCyclerFallbacks, TreeWithoutTheEngineIgnoresClicks)
{
    ui_test::BareProcessor processor (layoutWith ({ "eng_cycle_en", "other" }));
    ui::EngineCyclerComponent display (processor.tree, [] { return 2; });
    display.setSize (400, 54);
    display.mouseUp (ui_test::mouseEventAt (display, { 47.0f + 52.0f, 18.0f }));

    // The selection reads as engine 0; cycling is on, so the cycler's node 2 glows.
    WidgetTestAccess::tick (display);
    EXPECT_FLOAT_EQ (WidgetTestAccess::glow (display)[2], 0.15f);
    const auto image = ui_test::renderComponent (display);
    // The pixel 10 left of node 0's centre shows node 0 drawn with the fill of the selected node.
    EXPECT_TRUE (ui_test::coloursClose (image.getPixelAt (47 + 52 - 10, 18), juce::Colour (0xff728d7d), 1));
}

// Without eng_cycle_en, no node glows, even though the provider returns 2.
TEST (EngineCyclerFallbacks, TreeWithoutCyclingNeverGlows)
{
    ui_test::BareProcessor processor (layoutWith ({ "other" }));
    ui::EngineCyclerComponent display (processor.tree, [] { return 2; });
    for (int i = 0; i < 5; ++i)
        WidgetTestAccess::tick (display);
    for (const auto g : WidgetTestAccess::glow (display))
        EXPECT_EQ (g, 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Pixels, in a 400-pixel-wide display: node j's centre is (99 + 40j, 18).

bool hasInk (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& isInk)
{
    // Scans the area row by row and stops at the first pixel the predicate accepts. An empty area
    // returns false.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (isInk (image.getPixelAt (x, y)))
                return true;
    return false;
}

bool isGrey (juce::Colour c)
{
    // Accepts fairly opaque, light pixels whose channels lie within 12 of each other, which is how
    // the main text colour appears.
    return c.getAlpha() > 100 && std::abs (c.getRed() - c.getGreen()) < 12 && std::abs (c.getGreen() - c.getBlue()) < 12
           && c.getRed() > 120;
}

bool isGreen (juce::Colour c)
{
    // Accepts pixels whose green exceeds both red and blue by more than 40.
    return c.getAlpha() > 30 && c.getGreen() > c.getRed() + 40 && c.getGreen() > c.getBlue() + 40;
}

TEST_F (EngineCyclerTest, SelectedNodeIsFilledOthersOutlined)
{
    setPlain ("syn_engine", 2.0f);
    const auto image = ui_test::renderComponent (display);

    // Node 2 (FM), 10 pixels left of its centre: the brightened fill (0x7c6a84 brightened by 0.3).
    EXPECT_TRUE (ui_test::coloursClose (image.getPixelAt (179 - 10, 18), juce::Colour (0xff9a8ca0), 1));
    // The dark letter "F" in the middle of node 2.
    EXPECT_TRUE (hasInk (image, { 175, 14, 9, 9 }, [] (juce::Colour c) { return c.getAlpha() == 255 && c.getRed() < 60; }));

    // Node 0 (Noise) is only outlined: its ring (radius 14, thickness 1.5) in the darkened colour,
    // its inside left empty.
    const auto ring = image.getPixelAt (99 - 14, 18);
    EXPECT_GT (ring.getAlpha(), 128);
    EXPECT_TRUE (ui_test::coloursClose (ring.withAlpha ((juce::uint8)255), juce::Colour (0xff1b2921), 3));
    EXPECT_EQ (image.getPixelAt (99 - 10, 18).getAlpha(), 0);

    // Only the selected node's name shows, in the main text colour.
    EXPECT_TRUE (hasInk (image, { 179 - 32, 33, 64, 14 }, isGrey));
    EXPECT_FALSE (hasInk (image, { 99 - 20, 33, 40, 14 }, [] (juce::Colour c) { return c.getAlpha() > 0; }));

    // Cycling off: the indicator ring only, no glow inside it.
    EXPECT_GT (image.getPixelAt (61 - 9, 18).getAlpha(), 100);
    EXPECT_EQ (image.getPixelAt (61, 18).getAlpha(), 0);
}

TEST_F (EngineCyclerTest, CyclingNodeGlowsAndShowsItsNameInGreen)
{
    setPlain ("syn_engine", 0.0f);
    setPlain ("eng_cycle_en", 1.0f);
    cyclePosition = 4;
    // Seven ticks bring node 4's glow to full strength before painting.
    tick (7);
    const auto image = ui_test::renderComponent (display);

    // Halo rings just outside node 4 (centre 259), none around node 3.
    const auto halo = image.getPixelAt (259 - 17, 18);
    EXPECT_GT (halo.getAlpha(), 0);
    EXPECT_TRUE (ui_test::coloursClose (halo.withAlpha ((juce::uint8)255), palette::phosphor, 15));
    EXPECT_EQ (image.getPixelAt (219 - 17, 18).getAlpha(), 0);

    EXPECT_TRUE (hasInk (image, { 259 - 32, 33, 64, 14 }, isGreen)) << "\"Additive\" in green";
    EXPECT_TRUE (hasInk (image, { 99 - 32, 33, 64, 14 }, isGrey)) << "\"Noise\" under the selected node";

    // The indicator fills with the glow.
    EXPECT_GT (image.getPixelAt (61, 18).getAlpha(), 0);
    EXPECT_TRUE (isGreen (image.getPixelAt (61, 18)));
}

TEST_F (EngineCyclerTest, CyclingNameNeverFainterThanAQuarter)
{
    setPlain ("syn_engine", 0.0f);
    setPlain ("eng_cycle_en", 1.0f);
    cyclePosition = 4;
    tick();
    const auto image = ui_test::renderComponent (display);

    // Scans node 4's name box, 259 ± 32 wide and rows 33 to 46.
    int strongest = 0;
    for (int y = 33; y < 47; ++y)
        for (int x = 227; x < 291; ++x)
            strongest = juce::jmax (strongest, (int)image.getPixelAt (x, y).getAlpha());
    // Glow 0.15 would give at most 38; the floor of 0.25 gives up to 64 on fully covered pixels.
    EXPECT_GT (strongest, 40);
    EXPECT_LE (strongest, 65);
}

TEST_F (EngineCyclerTest, NarrowDisplayPaintsWhatFits)
{
    // A display of width and height 0 or 1 must still paint without failing.
    for (const auto width : { 0, 1 })
    {
        display.setSize (width, width);
        ui_test::renderComponent (display, 8, 8);
    }

    // 200 wide: L = -53, so node 2 (selected) is centred on (79, 18) and filled.
    setPlain ("syn_engine", 2.0f);
    display.setSize (200, 54);
    const auto image = ui_test::renderComponent (display);
    EXPECT_TRUE (ui_test::coloursClose (image.getPixelAt (79 - 10, 18), juce::Colour (0xff9a8ca0), 1));
}
} // namespace
