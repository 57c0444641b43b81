#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace ostrevane::orvenna::presets
{

/** A top-level number of the preset document and the parameter it carries. */
struct PresetFieldBinding
{
    const char* documentKey;
    const char* parameterId;
};

/** The 26 core parameters a document carries, in writing order. The engine-cycle parameters
    are deliberately absent: a preset describes a sound, the cycler is a performance setting. */
inline constexpr std::array<PresetFieldBinding, 26> presetFieldBindings {{
    { "attack", "attack" },
    { "sustain", "sustain" },
    { "body_gain", "body_gain" },
    { "body_tilt", "body_tilt" },
    { "body_damping", "body_damp" },
    { "synth_engine", "syn_engine" },
    { "synth_level", "syn_level" },
    { "synth_decay", "syn_decay" },
    { "synth_noise_duration", "syn_noise_dur" },
    { "synth_impulse_freq", "syn_imp_freq" },
    { "synth_impulse_resonance", "syn_imp_res" },
    { "synth_fm_ratio", "syn_fm_ratio" },
    { "synth_fm_index", "syn_fm_index" },
    { "synth_waveshape_drive", "syn_ws_drive" },
    { "synth_waveshape_tone", "syn_ws_tone" },
    { "synth_additive_brightness", "syn_add_bright" },
    { "synth_additive_inharmonicity", "syn_add_inharm" },
    { "synth_air_freq", "syn_air_freq" },
    { "synth_air_bandwidth", "syn_air_bw" },
    { "synth_click_pitch", "syn_click_pitch" },
    { "synth_click_sweep", "syn_click_sweep" },
    { "dry_wet", "dry_wet" },
    { "output_gain", "output_gain" },
    { "envelope_sensitivity", "env_sens" },
    { "envelope_attack", "env_attack" },
    { "envelope_release", "env_release" },
}};

/** A member of the document's "motion" object and the lane it describes. */
struct MotionLaneBinding
{
    const char* laneKey;
    const char* laneId;
};

/** The nine lanes in lane order. Note "body_damp" here against "body_damping" above. */
inline constexpr std::array<MotionLaneBinding, 9> motionLaneBindings {{
    { "attack", "mot_atk" },
    { "sustain", "mot_sus" },
    { "body_gain", "mot_bgain" },
    { "body_tilt", "mot_btilt" },
    { "body_damp", "mot_bdamp" },
    { "synth_level", "mot_slevel" },
    { "synth_decay", "mot_sdecay" },
    { "synth_param_a", "mot_spa" },
    { "synth_param_b", "mot_spb" },
}};

struct PresetLoadResult
{
    bool success = false;
    juce::String name;
    juce::String errorMessage;
};

/** Checks the whole document first; only a valid one resets every parameter to its default and
    then applies the document's values. An invalid one leaves the tree untouched. */
PresetLoadResult applyPresetJson (juce::AudioProcessorValueTreeState& tree, const juce::String& json);

/** The tree's current values as a one-line document under the given name. */
juce::String presetToJson (juce::AudioProcessorValueTreeState& tree, const juce::String& name);

} // namespace ostrevane::orvenna::presets
