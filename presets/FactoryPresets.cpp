/*
 * Holds the built-in presets as static tables of parameter ID and value pairs, lists them in one
 * fixed array whose order gives each its program number, and applies one to a parameter tree.
 * Applying starts from the defaults of the definition table and then writes only the pairs the
 * preset lists, so a parameter a table leaves out ends at its default; Init lists nothing and so
 * only resets. Names and IDs are string views over literals and each table is static, so the
 * pointers a FactoryPreset holds stay valid for the whole run.
 */
#include "presets/FactoryPresets.h"

#include "presets/ParameterWriting.h"

#include <array>
#include <iterator>

namespace ostrevane::orvenna::presets
{
namespace
{
// Gains are written in decibels below and held as the linear factors the parameters store,
// converted once when the module loads.
float gain (float decibels)
{
    // For example gain (-18.0f) is 10 to the power -18/20, about 0.126, and gain (3.0f) about
    // 1.413; the tables keep these factors, not decibels.
    return juce::Decibels::decibelsToGain (decibels);
}

// Every factory preset but Init lifts its output by the same trim.
const float factoryOutputTrim = gain (3.0f);

// Each entry names a parameter by its tree ID with a value in that parameter's own units, so a
// Choice such as syn_engine takes a label index and an _en entry a Bool. These tables read
// factoryOutputTrim, which is initialized dynamically, so it must stay defined above them: within
// one translation unit that initialization follows the order of definition.
const FactoryPresetValue punchyDrums[] {
    { "attack", 6.0f },          { "sustain", -6.0f },
    { "body_tilt", 2.0f },       { "body_damp", 0.2f },
    { "syn_engine", 1.0f },      { "syn_level", gain (-18.0f) },
    { "syn_decay", 0.3f },       { "syn_noise_dur", 30.0f },
    { "syn_imp_freq", 2000.0f }, { "syn_imp_res", 0.5f },
    { "env_sens", 0.7f },        { "env_attack", 5.0f },
    { "env_release", 80.0f },    { "output_gain", factoryOutputTrim },
};

const FactoryPresetValue snapGate[] {
    { "attack", 12.0f },
    { "sustain", -20.0f },
    { "body_gain", gain (-2.0f) },
    { "body_tilt", 3.0f },
    { "body_damp", 0.05f },
    { "dry_wet", 1.0f },
    { "output_gain", factoryOutputTrim },
    { "env_sens", 0.9f },
    { "env_attack", 1.5f },
    { "env_release", 30.0f },
    { "mot_atk_en", 1.0f },
    { "mot_atk_rate", 7.0f },
    { "mot_atk_depth", 0.55f },
    { "mot_atk_shape", 3.0f },
    { "mot_sus_en", 1.0f },
    { "mot_sus_rate", 7.0f },
    { "mot_sus_depth", 0.65f },
    { "mot_sus_shape", 3.0f },
};

const FactoryPresetValue softLift[] {
    { "attack", -2.5f },
    { "sustain", 10.0f },
    { "body_gain", gain (-1.0f) },
    { "body_tilt", -3.0f },
    { "body_damp", 0.45f },
    { "syn_engine", 5.0f },
    { "syn_level", gain (-30.0f) },
    { "syn_decay", 0.85f },
    { "syn_air_freq", 6200.0f },
    { "syn_air_bw", 0.25f },
    { "dry_wet", 0.42f },
    { "output_gain", factoryOutputTrim },
    { "env_sens", 0.45f },
    { "env_attack", 24.0f },
    { "env_release", 260.0f },
    { "mot_sus_en", 1.0f },
    { "mot_sus_rate", 2.0f },
    { "mot_sus_depth", 0.55f },
    { "mot_sus_shape", 0.0f },
    { "mot_btilt_en", 1.0f },
    { "mot_btilt_rate", 3.0f },
    { "mot_btilt_depth", 0.3f },
    { "mot_btilt_shape", 1.0f },
    { "mot_bdamp_en", 1.0f },
    { "mot_bdamp_rate", 11.0f },
    { "mot_bdamp_depth", 0.35f },
    { "mot_bdamp_shape", 0.0f },
};

const FactoryPresetValue clickTrace[] {
    { "attack", 10.0f },
    { "sustain", -18.0f },
    { "body_tilt", 5.0f },
    { "body_damp", 0.05f },
    { "syn_engine", 6.0f },
    { "syn_level", gain (-13.0f) },
    { "syn_decay", 0.14f },
    { "syn_click_pitch", 420.0f },
    { "syn_click_sweep", 0.92f },
    { "dry_wet", 1.0f },
    { "output_gain", factoryOutputTrim },
    { "env_sens", 0.9f },
    { "env_attack", 1.0f },
    { "env_release", 25.0f },
    { "mot_slevel_en", 1.0f },
    { "mot_slevel_rate", 10.0f },
    { "mot_slevel_depth", 0.45f },
    { "mot_slevel_shape", 3.0f },
    { "mot_spa_en", 1.0f },
    { "mot_spa_rate", 7.0f },
    { "mot_spa_depth", 0.55f },
    { "mot_spa_shape", 2.0f },
    { "mot_spb_en", 1.0f },
    { "mot_spb_rate", 9.0f },
    { "mot_spb_depth", 0.5f },
    { "mot_spb_shape", 1.0f },
};

const FactoryPresetValue fmKnock[] {
    { "attack", -1.0f },
    { "sustain", 8.0f },
    { "body_gain", gain (1.5f) },
    { "body_tilt", -5.0f },
    { "body_damp", 0.25f },
    { "syn_engine", 2.0f },
    { "syn_level", gain (-11.0f) },
    { "syn_decay", 0.65f },
    { "syn_fm_ratio", 0.75f },
    { "syn_fm_index", 7.5f },
    { "dry_wet", 0.82f },
    { "output_gain", factoryOutputTrim },
    { "env_sens", 0.78f },
    { "env_attack", 8.0f },
    { "env_release", 165.0f },
    { "mot_bgain_en", 1.0f },
    { "mot_bgain_rate", 3.0f },
    { "mot_bgain_depth", 0.35f },
    { "mot_bgain_shape", 1.0f },
    { "mot_sdecay_en", 1.0f },
    { "mot_sdecay_rate", 4.0f },
    { "mot_sdecay_depth", 0.45f },
    { "mot_sdecay_shape", 0.0f },
    { "mot_spa_en", 1.0f },
    { "mot_spa_rate", 8.0f },
    { "mot_spa_depth", 0.35f },
    { "mot_spa_shape", 1.0f },
    { "mot_spb_en", 1.0f },
    { "mot_spb_rate", 12.0f },
    { "mot_spb_depth", 0.3f },
    { "mot_spb_shape", 0.0f },
};

const FactoryPresetValue dustMachine[] {
    { "attack", -4.0f },
    { "sustain", 14.0f },
    { "body_gain", gain (-3.0f) },
    { "body_tilt", -8.0f },
    { "body_damp", 0.82f },
    { "syn_engine", 0.0f },
    { "syn_level", gain (-12.0f) },
    { "syn_decay", 0.9f },
    { "syn_noise_dur", 180.0f },
    { "dry_wet", 0.9f },
    { "output_gain", factoryOutputTrim },
    { "env_sens", 0.62f },
    { "env_attack", 18.0f },
    { "env_release", 300.0f },
    { "mot_bdamp_en", 1.0f },
    { "mot_bdamp_rate", 7.0f },
    { "mot_bdamp_depth", 0.45f },
    { "mot_bdamp_shape", 4.0f },
    { "mot_btilt_en", 1.0f },
    { "mot_btilt_rate", 1.0f },
    { "mot_btilt_depth", 0.5f },
    { "mot_btilt_shape", 4.0f },
    { "mot_slevel_en", 1.0f },
    { "mot_slevel_rate", 12.0f },
    { "mot_slevel_depth", 0.4f },
    { "mot_slevel_shape", 4.0f },
    { "mot_spa_en", 1.0f },
    { "mot_spa_rate", 5.0f },
    { "mot_spa_depth", 0.6f },
    { "mot_spa_shape", 4.0f },
};

const FactoryPresetValue cycleSketch[] {
    { "attack", 8.0f },
    { "sustain", -10.0f },
    { "body_tilt", 2.0f },
    { "body_damp", 0.18f },
    { "syn_engine", 1.0f },
    { "eng_cycle_en", 1.0f },
    { "eng_cycle_mode", 2.0f },
    { "eng_cycle_hold", 1.0f },
    { "syn_level", gain (-9.0f) },
    { "syn_decay", 0.34f },
    { "syn_noise_dur", 22.0f },
    { "syn_imp_freq", 3600.0f },
    { "syn_imp_res", 0.72f },
    { "syn_fm_ratio", 5.0f },
    { "syn_fm_index", 8.0f },
    { "syn_ws_drive", 12.0f },
    { "syn_ws_tone", 0.82f },
    { "syn_add_bright", 0.95f },
    { "syn_add_inharm", 0.58f },
    { "syn_air_freq", 5200.0f },
    { "syn_air_bw", 0.32f },
    { "syn_click_pitch", 320.0f },
    { "syn_click_sweep", 0.8f },
    { "dry_wet", 0.88f },
    { "output_gain", factoryOutputTrim },
    { "env_sens", 0.88f },
    { "env_attack", 2.5f },
    { "env_release", 70.0f },
    { "mot_atk_en", 1.0f },
    { "mot_atk_rate", 6.0f },
    { "mot_atk_depth", 0.45f },
    { "mot_atk_shape", 2.0f },
    { "mot_slevel_en", 1.0f },
    { "mot_slevel_rate", 10.0f },
    { "mot_slevel_depth", 0.55f },
    { "mot_slevel_shape", 3.0f },
    { "mot_sdecay_en", 1.0f },
    { "mot_sdecay_rate", 7.0f },
    { "mot_sdecay_depth", 0.45f },
    { "mot_sdecay_shape", 2.0f },
    { "mot_spa_en", 1.0f },
    { "mot_spa_rate", 7.0f },
    { "mot_spa_depth", 0.5f },
    { "mot_spa_shape", 2.0f },
    { "mot_spb_en", 1.0f },
    { "mot_spb_rate", 9.0f },
    { "mot_spb_depth", 0.45f },
    { "mot_spb_shape", 4.0f },
};

const FactoryPresetValue evolvingTexture[] {
    { "attack", 3.0f },
    { "sustain", 6.0f },
    { "body_damp", 0.4f },
    { "syn_engine", 5.0f },
    { "syn_level", gain (-12.0f) },
    { "syn_decay", 0.7f },
    { "syn_air_freq", 3000.0f },
    { "syn_air_bw", 0.6f },
    { "dry_wet", 0.8f },
    { "output_gain", factoryOutputTrim },
    { "env_sens", 0.8f },
    { "env_attack", 15.0f },
    { "env_release", 150.0f },
    { "mot_atk_en", 1.0f },
    { "mot_atk_rate", 5.0f },
    { "mot_atk_depth", 0.4f },
    { "mot_atk_shape", 0.0f },
    { "mot_sus_en", 1.0f },
    { "mot_sus_rate", 4.0f },
    { "mot_sus_depth", 0.3f },
    { "mot_sus_shape", 1.0f },
    { "mot_btilt_en", 1.0f },
    { "mot_btilt_rate", 2.0f },
    { "mot_btilt_depth", 0.5f },
    { "mot_btilt_shape", 0.0f },
    { "mot_spa_en", 1.0f },
    { "mot_spa_rate", 3.0f },
    { "mot_spa_depth", 0.4f },
    { "mot_spa_shape", 0.0f },
};

// Takes the table as a reference to an array so the compiler deduces its length; the stored count
// then cannot drift from the table's entries as a hand-written count could.
template <std::size_t size>
FactoryPreset makePreset (std::string_view name, const FactoryPresetValue (&values)[size])
{
    return { name, values, size };
}

// Each entry's index is its program number, so reordering changes which preset a given program
// number selects. The 9 must match the entries: with fewer initializers the remaining elements
// would be value-initialized to an empty name and a null table. Init's null pointer with a count
// of zero makes the apply loop do nothing.
const std::array<FactoryPreset, 9> factoryPresets { {
    { "Init", nullptr, 0 },
    makePreset ("Punchy Drums", punchyDrums),
    makePreset ("Snap Gate", snapGate),
    makePreset ("Soft Lift", softLift),
    makePreset ("Click Trace", clickTrace),
    makePreset ("FM Knock", fmKnock),
    makePreset ("Dust Machine", dustMachine),
    makePreset ("Cycle Sketch", cycleSketch),
    makePreset ("Evolving Texture", evolvingTexture),
} };

// The length is passed because a string view need not end in a zero byte; the bytes are decoded as
// UTF-8, so names outside ASCII survive.
juce::String toJuceString (std::string_view text)
{
    return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
}
} // namespace

// Converts on every call rather than keeping a cached string.
juce::String getFactoryPresetName (const FactoryPreset& preset)
{
    return toJuceString (preset.name);
}

// Taken from the array, so it follows the array's declared size.
int getNumFactoryPresets()
{
    return static_cast<int> (factoryPresets.size());
}

const FactoryPreset* getFactoryPreset (int index)
{
    // isPositiveAndBelow rejects both sides at once: index -1 and index 9 give null, 0 to 8 give
    // an entry.
    return juce::isPositiveAndBelow (index, getNumFactoryPresets()) ? &factoryPresets[static_cast<std::size_t> (index)] : nullptr;
}

bool applyFactoryPreset (juce::AudioProcessorValueTreeState& tree, int index)
{
    const auto* preset = getFactoryPreset (index);

    // The index is checked before anything is reset, so a bad index leaves the tree untouched. A
    // failed reset returns here with the parameters before the missing one already back at their
    // defaults.
    if (preset == nullptr || ! resetParametersToDefaults (tree))
        return false;

    // Values are written in table order after the reset, so they override the defaults; if an ID
    // appeared twice the later value would stay. A missing ID ends the loop early, leaving the
    // defaults and this preset's earlier values in place.
    for (std::size_t i = 0; i < preset->numValues; ++i)
        if (! setParameterValue (tree, toJuceString (preset->values[i].parameterId), preset->values[i].value))
            return false;

    return true;
}

} // namespace ostrevane::orvenna::presets
