#include "editor/EditorControls.h"

#include "ui/Drawing.h"
#include "ui/Palette.h"

#include <array>
#include <utility>

namespace ostrevane::orvenna::editor
{
namespace palette = ui::palette;

EngineParameterSlots getEngineParameterSlots (int engineIndex)
{
    static const std::array<EngineParameterSlots, numEngines> slots { {
        { "Duration", "syn_noise_dur", {}, {} },
        { "Freq", "syn_imp_freq", "Res", "syn_imp_res" },
        { "Ratio", "syn_fm_ratio", "Idx", "syn_fm_index" },
        { "Drive", "syn_ws_drive", "Tone", "syn_ws_tone" },
        { "Brt", "syn_add_bright", "Inhrm", "syn_add_inharm" },
        { "Freq", "syn_air_freq", "Wdth", "syn_air_bw" },
        { "Ptch", "syn_click_pitch", "Swp", "syn_click_sweep" },
    } };

    return slots[static_cast<size_t> (juce::jlimit (0, numEngines - 1, engineIndex))];
}

juce::String tooltipForParameter (const juce::String& parameterId, const juce::String& label)
{
    static const std::array<std::pair<const char*, const char*>, 25> tooltips { {
        { "attack", "Boost or reduce transient attack before resynthesis." },
        { "sustain", "Boost or reduce sustain after each detected transient." },
        { "body_gain", "Set the level of the refined transient body signal." },
        { "body_tilt", "Tilt the refined body tone brighter or darker." },
        { "body_damp", "Dampen high-frequency body detail after transient shaping." },
        { "syn_level", "Set the level of the synthesized transient layer." },
        { "syn_decay", "Set how quickly the synthesized transient layer decays." },
        { "syn_noise_dur", "Set the duration of the noise resynthesis burst." },
        { "syn_imp_freq", "Set the impulse resonator frequency." },
        { "syn_imp_res", "Set impulse resonator resonance." },
        { "syn_fm_ratio", "Set the FM carrier/modulator ratio." },
        { "syn_fm_index", "Set FM modulation intensity." },
        { "syn_ws_drive", "Set waveshaper drive for the synthesized transient." },
        { "syn_ws_tone", "Set waveshaper tone balance." },
        { "syn_add_bright", "Set additive engine brightness." },
        { "syn_add_inharm", "Set additive engine inharmonicity." },
        { "syn_air_freq", "Set the centre frequency of the Air engine." },
        { "syn_air_bw", "Set the bandwidth of the Air engine." },
        { "syn_click_pitch", "Set the pitch of the synthesized click layer." },
        { "syn_click_sweep", "Set click pitch sweep amount." },
        { "dry_wet", "Blend between dry input and processed output." },
        { "output_gain", "Trim final plugin output level." },
        { "env_sens", "Set how strongly input transients trigger the envelope follower." },
        { "env_attack", "Set how quickly the envelope reacts to new transients." },
        { "env_release", "Set how quickly the envelope falls after transients." },
    } };

    for (const auto& [id, tooltip] : tooltips)
        if (parameterId == id)
            return tooltip;

    return "Adjust " + label + ".";
}

void styleLabel (juce::Label& label, float fontHeight, juce::Colour colour, juce::Justification justification)
{
    label.setFont (ui::makeFont (fontHeight));
    label.setColour (juce::Label::textColourId, colour);
    label.setJustificationType (justification);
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
    const auto isMain = parameterId == "attack" || parameterId == "sustain" || parameterId == "dry_wet"
                        || parameterId == "output_gain";
    return isMain ? ui::PhosphorSlider::Emphasis::primary : ui::PhosphorSlider::Emphasis::standard;
}

} // namespace ostrevane::orvenna::editor
