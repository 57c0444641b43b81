/*
 * Steps a trigger lamp's brightness from poll to poll, and paints the lamp as a filled circle
 * whose fill and rim follow that brightness.
 */
#include "ui/TriggerLamp.h"

#include "ui/Palette.h"

namespace ostrevane::orvenna::ui
{
namespace
{
constexpr float fadePerPoll = 0.55f;
constexpr float darkBelow = 0.04f;
} // namespace

float nextTriggerLampLevel (float level, bool fired)
{
    if (fired)
        return 1.0f;

    // Counting from a firing, unfired polls give 0.55, 0.3025, 0.166, 0.0915, 0.0503, and the
    // sixth poll drops below 0.04 to exact 0.
    const auto faded = level * fadePerPoll;
    return faded < darkBelow ? 0.0f : faded;
}

void TriggerLamp::setLevel (float newLevel)
{
    // An exact compare works because a dark lamp is held at exactly 0, so polling a quiet lamp
    // never repaints.
    if (newLevel == level)
        return;

    level = newLevel;
    repaint();
}

void TriggerLamp::paint (juce::Graphics& g)
{
    const auto side = static_cast<float> (juce::jmin (getWidth(), getHeight()));
    const auto lamp = getLocalBounds().toFloat().withSizeKeepingCentre (side, side).reduced (1.0f);

    g.setColour (palette::controlFill);
    g.fillEllipse (lamp);

    if (level > 0.0f)
    {
        g.setColour (palette::phosphorBright.withAlpha (level));
        g.fillEllipse (lamp.reduced (1.5f));
    }

    // At level 0 the rim is the plain outline colour, and it moves fully to phosphor at level 1.
    g.setColour (palette::outline.interpolatedWith (palette::phosphor, level));
    g.drawEllipse (lamp, 1.0f);
}

} // namespace ostrevane::orvenna::ui
