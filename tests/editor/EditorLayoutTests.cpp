/*
 * Checks where the editor places every control and painted area when the window is 960 by 640. A
 * table of expected rectangles, one row per child, drives a parameterised test. That test fetches
 * each child from a freshly made fixture editor and compares its bounds in window coordinates.
 * Other tests call the layout functions directly, with no editor. They check the painted areas,
 * that the trigger and Motion Sync rows sit clear of the older controls, and that a tiny window
 * yields no negative sizes. A count test ties the table's length to the number of knobs, lanes and
 * other controls the editor creates.
 */
#include "EditorTestSupport.h"

#include "editor/EditorPainting.h"

namespace
{
using namespace editor_test;
using Access = EditorTestAccess;
using Box = juce::Rectangle<int>;

// One table row: a display name, a getter that finds the child inside a given editor, and the
// rectangle the child must cover in the window's coordinates.
struct ChildBounds
{
    const char* name;
    // Kept as a function so the row can be built before any editor exists; each test case calls it
    // on the fixture's own editor.
    std::function<juce::Component&(OrvennaAudioProcessorEditor&)> child;
    Box expected;
};

// Lets gtest print a row by its name, instead of a byte dump, when a case fails.
void PrintTo (const ChildBounds& row, std::ostream* os)
{
    *os << row.name;
}

// Row for the slider of the knob at index; the index is captured by value, so the lambda stays
// valid after this returns.
ChildBounds knobSlider (const char* name, int index, Box expected)
{
    return { name, [index] (OrvennaAudioProcessorEditor& e) -> juce::Component& { return Access::knob (e, index).slider; },
             expected };
}

// Row for the label of the knob at index, captured the same way as in knobSlider.
ChildBounds knobLabel (const char* name, int index, Box expected)
{
    return { name, [index] (OrvennaAudioProcessorEditor& e) -> juce::Component& { return Access::knob (e, index).label; },
             expected };
}

// Row for the motion lane at index.
ChildBounds lane (const char* name, int index, Box expected)
{
    return { name, [index] (OrvennaAudioProcessorEditor& e) -> juce::Component& { return Access::lane (e, index); }, expected };
}

// Row for a one-off child that has its own accessor; the getter is moved into the row.
ChildBounds child (const char* name, std::function<juce::Component&(OrvennaAudioProcessorEditor&)> getter, Box expected)
{
    return { name, std::move (getter), expected };
}

const std::vector<ChildBounds>& childBoundsTable()
{
    // Built once on first call, then shared by the instantiation and the count test. Labels sit
    // directly under their sliders, for example the attack label at y 194 = 116 + 78. The
    // trig_sens label instead sits to the slider's left, 486 + 34 = 520. The hidden engine box is
    // expected to cover an empty rectangle.
    static const std::vector<ChildBounds> rows {
        knobSlider ("attack", 0, { 41, 116, 86, 78 }),
        knobLabel ("attack label", 0, { 41, 194, 86, 18 }),
        knobSlider ("sustain", 1, { 137, 116, 86, 78 }),
        knobLabel ("sustain label", 1, { 137, 194, 86, 18 }),
        lane ("mot_atk", 0, { 36, 212, 192, 44 }),
        lane ("mot_sus", 1, { 36, 256, 192, 44 }),
        knobSlider ("body_gain", 2, { 41, 328, 54, 74 }),
        knobLabel ("body_gain label", 2, { 41, 402, 54, 18 }),
        knobSlider ("body_tilt", 3, { 105, 328, 54, 74 }),
        knobLabel ("body_tilt label", 3, { 105, 402, 54, 18 }),
        knobSlider ("body_damp", 4, { 169, 328, 54, 74 }),
        knobLabel ("body_damp label", 4, { 169, 402, 54, 18 }),
        lane ("mot_bgain", 2, { 36, 428, 192, 44 }),
        lane ("mot_btilt", 3, { 36, 472, 192, 44 }),
        lane ("mot_bdamp", 4, { 36, 514, 192, 44 }),
        child ("engineCycler", [] (auto& e) -> juce::Component& { return Access::engineCycler (e); }, { 260, 116, 440, 54 }),
        child ("Cycle toggle", [] (auto& e) -> juce::Component& { return Access::toggle (e).button; }, { 321, 172, 86, 24 }),
        child ("Mode label", [] (auto& e) -> juce::Component& { return Access::choice (e, 1).label; }, { 417, 172, 36, 24 }),
        child ("Mode box", [] (auto& e) -> juce::Component& { return Access::choice (e, 1).comboBox; }, { 453, 172, 82, 24 }),
        child ("Hold label", [] (auto& e) -> juce::Component& { return Access::choice (e, 2).label; }, { 543, 172, 32, 24 }),
        child ("Hold box", [] (auto& e) -> juce::Component& { return Access::choice (e, 2).comboBox; }, { 575, 172, 64, 24 }),
        child ("hidden engine box", [] (auto& e) -> juce::Component& { return Access::choice (e, 0).comboBox; }, {}),
        knobSlider ("engine knob 1", 7, { 265, 208, 210, 64 }),
        knobLabel ("engine knob 1 label", 7, { 265, 272, 210, 18 }),
        knobSlider ("engine knob 2", 8, { 485, 208, 210, 64 }),
        knobLabel ("engine knob 2 label", 8, { 485, 272, 210, 18 }),
        lane ("mot_spa", 7, { 320, 290, 320, 44 }),
        lane ("mot_spb", 8, { 320, 334, 320, 44 }),
        knobSlider ("syn_level", 5, { 335, 406, 140, 64 }),
        knobLabel ("syn_level label", 5, { 335, 470, 140, 18 }),
        knobSlider ("syn_decay", 6, { 485, 406, 140, 64 }),
        knobLabel ("syn_decay label", 6, { 485, 470, 140, 18 }),
        lane ("mot_slevel", 5, { 315, 488, 330, 26 }),
        lane ("mot_sdecay", 6, { 315, 514, 330, 26 }),
        knobSlider ("dry_wet", 9, { 737, 116, 86, 86 }),
        knobLabel ("dry_wet label", 9, { 737, 202, 86, 18 }),
        knobSlider ("output_gain", 10, { 833, 116, 86, 86 }),
        knobLabel ("output_gain label", 10, { 833, 202, 86, 18 }),
        knobSlider ("env_sens", 11, { 749, 267, 30, 68 }),
        knobLabel ("env_sens label", 11, { 736, 340, 56, 18 }),
        knobSlider ("env_attack", 12, { 813, 267, 30, 68 }),
        knobLabel ("env_attack label", 12, { 800, 340, 56, 18 }),
        knobSlider ("env_release", 13, { 877, 267, 30, 68 }),
        knobLabel ("env_release label", 13, { 864, 340, 56, 18 }),
        child ("inputMeter", [] (auto& e) -> juce::Component& { return Access::inputMeter (e); }, { 734, 390, 188, 82 }),
        child ("outputMeter", [] (auto& e) -> juce::Component& { return Access::outputMeter (e); }, { 734, 480, 188, 76 }),
        child ("triggerLamp", [] (auto& e) -> juce::Component& { return Access::triggerLamp (e); }, { 290, 558, 12, 12 }),
        child ("Trigger label", [] (auto& e) -> juce::Component& { return Access::choice (e, 3).label; }, { 308, 552, 46, 24 }),
        child ("Trigger box", [] (auto& e) -> juce::Component& { return Access::choice (e, 3).comboBox; }, { 354, 552, 118, 24 }),
        knobLabel ("trig_sens label", 14, { 486, 552, 34, 24 }),
        knobSlider ("trig_sens", 14, { 520, 552, 150, 24 }),
        child ("Motion Sync label", [] (auto& e) -> juce::Component& { return Access::choice (e, 4).label; },
               { 56, 562, 72, 22 }),
        child ("Motion Sync box", [] (auto& e) -> juce::Component& { return Access::choice (e, 4).comboBox; },
               { 128, 562, 80, 22 }),
        child ("previousButton", [] (auto& e) -> juce::Component& { return Access::previousButton (e); }, { 466, 28, 22, 22 }),
        child ("nextButton", [] (auto& e) -> juce::Component& { return Access::nextButton (e); }, { 492, 28, 22, 22 }),
        child ("slotAButton", [] (auto& e) -> juce::Component& { return Access::slotAButton (e); }, { 806, 56, 27, 20 }),
        child ("slotBButton", [] (auto& e) -> juce::Component& { return Access::slotBButton (e); }, { 837, 56, 27, 20 }),
        child ("copyButton", [] (auto& e) -> juce::Component& { return Access::copyButton (e); }, { 870, 56, 58, 20 }),
        child ("zoomButton", [] (auto& e) -> juce::Component& { return Access::zoomButton (e); }, { 810, 602, 56, 20 }),
        child ("presetBox", [] (auto& e) -> juce::Component& { return Access::presetBox (e); }, { 518, 28, 280, 22 }),
        child ("loadButton", [] (auto& e) -> juce::Component& { return Access::loadButton (e); }, { 806, 28, 58, 22 }),
        child ("saveButton", [] (auto& e) -> juce::Component& { return Access::saveButton (e); }, { 870, 28, 58, 22 }),
        // The footer less 160 at each side (182, 604, 596, 16), narrowed evenly to clear the tempo badge.
        child ("statusLabel", [] (auto& e) -> juce::Component& { return Access::statusLabel (e); }, { 255, 604, 450, 16 }),
    };
    return rows;
}

// Joins the editor fixture with a ChildBounds parameter; it adds no members of its own.
class EditorChildBounds : public EditorFixture, public ::testing::WithParamInterface<ChildBounds>
{
};

TEST_P (EditorChildBounds, SitsWhereTheWindowIsDrawnFor)
{
    auto& window = editorRef();
    // Asserted rather than expected: every rectangle in the table assumes this exact size, so a
    // wrong size stops the case before any comparison.
    ASSERT_EQ (window.getWidth(), 960);
    ASSERT_EQ (window.getHeight(), 640);
    auto& child = GetParam().child (window);
    // getLocalArea maps the child's local bounds into the window's space, so a control nested
    // inside an intermediate component is judged by where it appears on screen.
    EXPECT_EQ (window.getLocalArea (&child, child.getLocalBounds()), GetParam().expected)
        << "in the window's coordinates, whichever component holds it";
}

INSTANTIATE_TEST_SUITE_P (At960By640, EditorChildBounds, ::testing::ValuesIn (childBoundsTable()),
                          [] (const auto& testInfo)
                          {
                              // gtest parameter names may not contain spaces or punctuation, so
                              // only letters and digits are kept, for example "attack label"
                              // becomes "attacklabel". Two rows that reduce to the same name would
                              // clash at registration.
                              auto name =
                                  juce::String (testInfo.param.name)
                                      .retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
                              return name.toStdString();
                          });

TEST_F (EditorFixture, EveryControlIsCreatedAndTheWindowIsResizable)
{
    auto& window = editorRef();
    EXPECT_EQ (Access::numKnobs (window), 15u);
    EXPECT_EQ (Access::numChoices (window), 5u);
    EXPECT_EQ (Access::numToggles (window), 1u);
    EXPECT_EQ (Access::numLanes (window), 9u);
    EXPECT_TRUE (window.isResizable());
    // 30 rows cover the 15 knobs' slider and label, 9 cover the lanes and 24 cover the other
    // children. A control added to the editor without a table row fails here.
    EXPECT_EQ (childBoundsTable().size(), 15u * 2 + 9 + 13 + 5 + 6);
}

TEST (EditorLayout, PaintedAreasAt960By640)
{
    // Uses the layout function on the full window rectangle, with no editor involved.
    const auto layout = editor::computeEditorLayout ({ 0, 0, 960, 640 });

    EXPECT_EQ (layout.title, Box (22, 18, 360, 32));
    EXPECT_EQ (layout.subtitle, Box (22, 50, 360, 18));
    EXPECT_EQ (layout.footer, Box (22, 602, 916, 20));
    // The three sections tile the width between the margins: 22 + 220 = 242, 242 + 476 = 718, and
    // 718 + 220 = 938, which is the footer's right edge (22 + 916).
    EXPECT_EQ (layout.sections[editor::transientCoreSection], Box (22, 82, 220, 508));
    EXPECT_EQ (layout.sections[editor::resynthesisSection], Box (242, 82, 476, 508));
    EXPECT_EQ (layout.sections[editor::masterOutputSection], Box (718, 82, 220, 508));
    EXPECT_EQ (layout.subLabels[editor::refineSubLabel], Box (36, 310, 192, 18));
    EXPECT_EQ (layout.subLabels[editor::outputSubLabel], Box (260, 388, 440, 18));
    EXPECT_EQ (layout.subLabels[editor::envSubLabel], Box (732, 244, 192, 18));
    EXPECT_EQ (layout.subLabels[editor::meterSubLabel], Box (732, 372, 192, 18));
    // The repaint strip spans the whole window width and runs from the footer's top to the
    // window's bottom: 602 + 38 = 640.
    EXPECT_EQ (editor::footerRepaintArea ({ 0, 0, 960, 640 }), Box (0, 602, 960, 38));

    // The status line keeps clear of the tempo badge and centred where the footer is.
    const auto footer = editor::computeFooterLayout (layout.footer);
    EXPECT_FALSE (layout.statusLabel.intersects (footer.badge));
    EXPECT_FALSE (layout.statusLabel.intersects (footer.version));
    // Both centres are 480: the status label gives 255 + 450 / 2, and the footer gives 22 + 916 /
    // 2.
    EXPECT_EQ (layout.statusLabel.getCentreX(), layout.footer.getCentreX());
}

/** Every rectangle the window had before the trigger and Motion Sync rows. */
std::vector<Box> establishedAreas (const editor::EditorLayout& layout)
{
    // Fixed rectangles from the layout; knobs, lanes and sub labels are appended below.
    std::vector<Box> areas { layout.title,
                             layout.subtitle,
                             layout.footer,
                             layout.presetBar,
                             layout.engineCycler,
                             layout.cycleToggle,
                             layout.modeChoice.label,
                             layout.modeChoice.control,
                             layout.holdChoice.label,
                             layout.holdChoice.control,
                             layout.inputMeter,
                             layout.outputMeter };
    // Takes only knob indices below the sensitivity knob, so it relies on that knob following
    // every established knob in index order.
    for (int index = 0; index < editor::triggerSensitivityKnob; ++index)
    {
        areas.push_back (layout.knobs[static_cast<size_t> (index)].control);
        areas.push_back (layout.knobs[static_cast<size_t> (index)].label);
    }
    // Every lane and every sub label is appended whole.
    areas.insert (areas.end(), layout.lanes.begin(), layout.lanes.end());
    areas.insert (areas.end(), layout.subLabels.begin(), layout.subLabels.end());
    return areas;
}

TEST (EditorLayout, TheTriggerAndMotionSyncRowsSitInTheirPanelsClearOfEverythingElse)
{
    const auto layout = editor::computeEditorLayout ({ 0, 0, 960, 640 });
    const auto& sensitivity = layout.knobs[editor::triggerSensitivityKnob];
    // Each new area is paired with the section panel that must contain it.
    const std::vector<std::pair<Box, editor::SectionIndex>> added {
        { layout.triggerLamp, editor::resynthesisSection },
        { layout.triggerModeChoice.label, editor::resynthesisSection },
        { layout.triggerModeChoice.control, editor::resynthesisSection },
        { sensitivity.label, editor::resynthesisSection },
        { sensitivity.control, editor::resynthesisSection },
        { layout.motionSyncChoice.label, editor::transientCoreSection },
        { layout.motionSyncChoice.control, editor::transientCoreSection },
    };

    const auto established = establishedAreas (layout);
    for (size_t i = 0; i < added.size(); ++i)
    {
        // The pair is copied out by structured binding.
        const auto [area, section] = added[i];
        EXPECT_FALSE (area.isEmpty()) << i;
        // reduced(14, 0) keeps a 14-pixel inset from each side of the panel. The resynthesis panel
        // 242..718 becomes 256..704, which still holds the lamp at x 290 and the sensitivity
        // slider ending at 670.
        EXPECT_TRUE (layout.sections[section].reduced (14, 0).contains (area)) << area.toString();
        // The table's y values for these rows are 552, 558 and 562, all even.
        EXPECT_EQ (area.getY() % 2, 0) << "on the window's two-pixel grid: " << area.toString();
        // Each new area must miss every established rectangle.
        for (const auto& other : established)
            EXPECT_FALSE (area.intersects (other)) << area.toString() << " covers " << other.toString();
        // j starts past i, so each pair of new areas is tested once.
        for (size_t j = i + 1; j < added.size(); ++j)
            EXPECT_FALSE (area.intersects (added[j].first)) << area.toString() << " and " << added[j].first.toString();
    }

    // The row sits below the synth lanes, on the panel's open foot, its lamp level with the mode box.
    EXPECT_GE (layout.triggerModeChoice.control.getY(), layout.lanes[editor::synthDecayLane].getBottom());
    // Both centres are at y 564: the lamp gives 558 + 6, and the mode box gives 552 + 12.
    EXPECT_EQ (layout.triggerLamp.getCentreY(), layout.triggerModeChoice.control.getCentreY());
    EXPECT_GE (layout.motionSyncChoice.control.getY(), layout.lanes[editor::bodyDampLane].getBottom());
}

TEST (EditorLayout, TinyWindowGivesNoNegativeSizes)
{
    // The window is smaller than the fixed margins, so every size below relies on the layout
    // clamping at zero.
    const auto layout = editor::computeEditorLayout ({ 0, 0, 40, 30 });

    for (const auto& knob : layout.knobs)
    {
        EXPECT_GE (knob.control.getWidth(), 0);
        EXPECT_GE (knob.control.getHeight(), 0);
        EXPECT_GE (knob.label.getHeight(), 0);
    }
    EXPECT_GE (layout.outputMeter.getHeight(), 0);
}
} // namespace
