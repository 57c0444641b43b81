/*
 * Maps editor parameters to slot labels, tooltips and knob emphasis, and applies the shared
 * palette colours to labels, combo boxes and buttons. Every lookup compares string ids produced by
 * parameterIdOf. getEngineParameterSlots picks a table row by engine index, tooltipForParameter
 * scans a fixed table and falls back to a generated sentence, and emphasisForParameter tests
 * membership in four main parameters.
 */
#include "editor/EditorControls.h"

#include "ui/Drawing.h"
#include "ui/Palette.h"

#include <algorithm>
#include <array>
#include <optional>

namespace ostrevane::orvenna::editor
{
namespace palette = ui::palette;
using P = parameters::ParameterIndex;

namespace
{
/** An engine's parameters by their rows in the parameter table. */
struct EngineSlotRow
{
    // Labels are short because they sit under small knobs; an empty secondary label pairs with an
    // absent secondary parameter.
    const char* primaryLabel;
    P primary;
    const char* secondaryLabel;
    std::optional<P> secondary;
};

// Rows follow the engine index order Noise, Impulse, FM, Waveshape, Additive, Air, Click, and
// getEngineParameterSlots indexes this array directly. Reordering the rows would therefore hand
// one engine's knobs to another.
constexpr std::array<EngineSlotRow, numEngines> engineSlotRows { {
    { "Duration", P::noiseDuration, "", std::nullopt },
    { "Freq", P::impulseFrequency, "Res", P::impulseResonance },
    { "Ratio", P::fmRatio, "Idx", P::fmIndex },
    { "Drive", P::waveshapeDrive, "Tone", P::waveshapeTone },
    { "Brt", P::additiveBrightness, "Inhrm", P::additiveInharmonicity },
    { "Freq", P::airFrequency, "Wdth", P::airBandwidth },
    { "Ptch", P::clickPitch, "Swp", P::clickSweep },
} };

struct TooltipRow
{
    P parameter;
    const char* tooltip;
};

// A parameter missing from this table still gets a tooltip from the fallback in
// tooltipForParameter. If one appeared twice, the first entry would win.
constexpr std::array<TooltipRow, 26> tooltipRows { {
    { P::attack, "Boost or reduce transient attack before resynthesis." },
    { P::sustain, "Boost or reduce sustain after each detected transient." },
    { P::bodyGain, "Set the level of the refined transient body signal." },
    { P::bodyTilt, "Tilt the refined body tone brighter or darker." },
    { P::bodyDamping, "Dampen high-frequency body detail after transient shaping." },
    { P::synthLevel, "Set the level of the synthesized transient layer." },
    { P::synthDecay, "Set how quickly the synthesized transient layer decays." },
    { P::noiseDuration, "Set the duration of the noise resynthesis burst." },
    { P::impulseFrequency, "Set the impulse resonator frequency." },
    { P::impulseResonance, "Set impulse resonator resonance." },
    { P::fmRatio, "Set the FM carrier/modulator ratio." },
    { P::fmIndex, "Set FM modulation intensity." },
    { P::waveshapeDrive, "Set waveshaper drive for the synthesized transient." },
    { P::waveshapeTone, "Set waveshaper tone balance." },
    { P::additiveBrightness, "Set additive engine brightness." },
    { P::additiveInharmonicity, "Set additive engine inharmonicity." },
    { P::airFrequency, "Set the centre frequency of the Air engine." },
    { P::airBandwidth, "Set the bandwidth of the Air engine." },
    { P::clickPitch, "Set the pitch of the synthesized click layer." },
    { P::clickSweep, "Set click pitch sweep amount." },
    { P::dryWet, "Blend between dry input and processed output." },
    { P::outputGain, "Trim final plugin output level." },
    { P::envSensitivity, "Set how strongly input transients trigger the envelope follower." },
    { P::envAttack, "Set how quickly the envelope reacts to new transients." },
    { P::envRelease, "Set how quickly the envelope falls after transients." },
    { P::triggerSensitivity, "Set how strong a hit must be to trigger the synthesized layer." },
} };

/** The main controls (attack, sustain, mix, output gain) get the larger knob. */
constexpr std::array<P, 4> mainParameters { P::attack, P::sustain, P::dryWet, P::outputGain };

// Builds the id string for the parameter on every call, so every table scan costs one string build
// and compare per row.
bool isParameter (const juce::String& parameterId, P parameter)
{
    return parameterId == parameterIdOf (parameter);
}
} // namespace

juce::String parameterIdOf (P parameter)
{
    return parameters::idOf (parameter);
}

EngineParameterSlots getEngineParameterSlots (int engineIndex)
{
    // An out-of-range index is clamped to the table: −1 picks the noise row and any index past the
    // end picks the last row.
    const auto& row = engineSlotRows[static_cast<size_t> (juce::jlimit (0, numEngines - 1, engineIndex))];
    // For the noise engine this returns an empty label and an empty id, which is how callers can
    // tell there is no second control.
    return { row.primaryLabel, parameterIdOf (row.primary), row.secondaryLabel,
             row.secondary ? parameterIdOf (*row.secondary) : juce::String() };
}

juce::String tooltipForParameter (const juce::String& parameterId, const juce::String& label)
{
    // This is a linear scan over the table that returns the first row whose id matches.
    for (const auto& row : tooltipRows)
        if (isParameter (parameterId, row.parameter))
            return row.tooltip;

    // Example: an unlisted parameter labelled "Mix" gets the tooltip "Adjust Mix.".
    return "Adjust " + label + ".";
}

void styleLabel (juce::Label& label, float fontHeight, juce::Colour colour, juce::Justification justification)
{
    label.setFont (ui::makeFont (fontHeight));
    label.setColour (juce::Label::textColourId, colour);
    label.setJustificationType (justification);
    // Labels ignore the mouse, both for themselves and their children, so clicks reach the control
    // underneath.
    label.setInterceptsMouseClicks (false, false);
}

void styleComboBox (juce::ComboBox& box)
{
    box.setColour (juce::ComboBox::backgroundColourId, palette::controlFill);
    box.setColour (juce::ComboBox::outlineColourId, palette::outline);
    box.setColour (juce::ComboBox::textColourId, palette::amber);
    box.setColour (juce::ComboBox::arrowColourId, palette::accent);
}

void styleTextButton (juce::TextButton& button)
{
    button.setColour (juce::TextButton::buttonColourId, palette::controlFill);
    button.setColour (juce::TextButton::buttonOnColourId, palette::accentPressed);
    button.setColour (juce::TextButton::textColourOffId, palette::amber);
    button.setColour (juce::TextButton::textColourOnId, palette::textBright);
}

ui::PhosphorSlider::Emphasis emphasisForParameter (const juce::String& parameterId)
{
    // The larger knob goes only to ids matching one of the four main parameters; every other id
    // gets the standard emphasis.
    const auto isMain = std::any_of (mainParameters.begin(), mainParameters.end(),
                                     [&parameterId] (P parameter) { return isParameter (parameterId, parameter); });
    return isMain ? ui::PhosphorSlider::Emphasis::primary : ui::PhosphorSlider::Emphasis::standard;
}

} // namespace ostrevane::orvenna::editor
