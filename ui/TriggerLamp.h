#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrevane::orvenna::ui
{

/** The lamp's brightness after one poll: full when a trigger fired since the last poll, otherwise
    the previous brightness faded, and dark once too faint to see (so a quiet lamp costs no repaint). */
float nextTriggerLampLevel (float level, bool fired);

/** A small round lamp that flashes when the resynthesis layer is triggered and fades out. Its owner
    polls the trigger count and sets the level; the lamp repaints only when the level changes. */
class TriggerLamp : public juce::Component, public juce::SettableTooltipClient
{
public:
    void setLevel (float newLevel);
    float getLevel() const { return level; }

    void paint (juce::Graphics& g) override;

private:
    float level = 0.0f;
};

} // namespace ostrevane::orvenna::ui
