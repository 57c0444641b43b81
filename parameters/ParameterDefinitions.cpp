#include "parameters/ParameterDefinitions.h"

#include "parameters/MotionLaneParameters.h"

#include <algorithm>
#include <utility>

namespace ostrevane::orvenna::parameters
{

ParameterDefinition makeFloatDefinition (std::string id, std::string name, float defaultValue,
                                         float minValue, float maxValue, ValueFormat format)
{
    ParameterDefinition definition;
    definition.id = std::move (id);
    definition.name = std::move (name);
    definition.kind = ParameterKind::Float;
    definition.defaultValue = defaultValue;
    definition.minValue = minValue;
    definition.maxValue = maxValue;
    definition.format = format;
    return definition;
}

ParameterDefinition makeChoiceDefinition (std::string id, std::string name,
                                          std::vector<std::string> choices, int defaultIndex)
{
    ParameterDefinition definition;
    definition.id = std::move (id);
    definition.name = std::move (name);
    definition.kind = ParameterKind::Choice;
    definition.defaultValue = static_cast<float> (defaultIndex);
    definition.minValue = 0.0f;
    definition.maxValue = static_cast<float> (choices.size()) - 1.0f;
    definition.format = ValueFormat::Plain;
    definition.choices = std::move (choices);
    definition.defaultChoiceIndex = defaultIndex;
    return definition;
}

ParameterDefinition makeBoolDefinition (std::string id, std::string name)
{
    ParameterDefinition definition;
    definition.id = std::move (id);
    definition.name = std::move (name);
    definition.kind = ParameterKind::Bool;
    definition.defaultValue = 0.0f;
    definition.minValue = 0.0f;
    definition.maxValue = 1.0f;
    definition.format = ValueFormat::Plain;
    return definition;
}

namespace
{
// Gain bounds: the single-precision values nearest to 10^(dB/20).
constexpr float minus60Decibels = 0.001f;
constexpr float minus24Decibels = 0.0630957f;
constexpr float minus12Decibels = 0.25118864f;
constexpr float plus12Decibels = 3.98107f;

std::vector<ParameterDefinition> buildParameterTable()
{
    using F = ValueFormat;

    std::vector<ParameterDefinition> table;
    table.reserve (numParameters);

    table.push_back (makeFloatDefinition ("attack", "Attack", 0.0f, -15.0f, 15.0f, F::Decibels));
    table.push_back (makeFloatDefinition ("sustain", "Sustain", 0.0f, -24.0f, 24.0f, F::Decibels));
    table.push_back (makeFloatDefinition ("body_gain", "Body Gain", 1.0f, minus24Decibels, plus12Decibels, F::GainDecibels));
    table.push_back (makeFloatDefinition ("body_tilt", "Body Tilt", 0.0f, -12.0f, 12.0f, F::Decibels));
    table.push_back (makeFloatDefinition ("body_damp", "Damping", 0.0f, 0.0f, 1.0f, F::Percent));
    table.push_back (makeChoiceDefinition ("syn_engine", "Engine",
                                           { "Noise", "Impulse", "FM", "Waveshape", "Additive", "Air", "Click" }, 0));
    table.push_back (makeBoolDefinition ("eng_cycle_en", "Engine Cycle"));
    table.push_back (makeChoiceDefinition ("eng_cycle_mode", "Cycle Mode", { "Sequential", "Random", "Ping-Pong" }, 0));
    table.push_back (makeChoiceDefinition ("eng_cycle_hold", "Cycle Hold", { "1", "2", "4", "8" }, 0));
    table.push_back (makeFloatDefinition ("syn_level", "Synth Level", minus60Decibels, minus60Decibels, plus12Decibels, F::GainDecibels));
    table.push_back (makeFloatDefinition ("syn_decay", "Synth Decay", 0.5f, 0.1f, 1.0f, F::Plain));
    table.push_back (makeFloatDefinition ("syn_noise_dur", "Noise Duration", 50.0f, 5.0f, 500.0f, F::Milliseconds));
    table.push_back (makeFloatDefinition ("syn_imp_freq", "Impulse Freq", 1000.0f, 100.0f, 10000.0f, F::Hertz));
    table.push_back (makeFloatDefinition ("syn_imp_res", "Impulse Resonance", 0.7f, 0.0f, 0.995f, F::Percent));
    table.push_back (makeFloatDefinition ("syn_fm_ratio", "FM Ratio", 2.0f, 0.5f, 16.0f, F::Plain));
    table.push_back (makeFloatDefinition ("syn_fm_index", "FM Index", 3.0f, 0.0f, 10.0f, F::Plain));
    table.push_back (makeFloatDefinition ("syn_ws_drive", "WS Drive", 4.0f, 1.0f, 20.0f, F::Plain));
    table.push_back (makeFloatDefinition ("syn_ws_tone", "WS Tone", 0.5f, 0.0f, 1.0f, F::Percent));
    table.push_back (makeFloatDefinition ("syn_add_bright", "Add Brightness", 0.5f, 0.0f, 1.0f, F::Percent));
    table.push_back (makeFloatDefinition ("syn_add_inharm", "Add Inharmonicity", 0.0f, 0.0f, 1.0f, F::Percent));
    table.push_back (makeFloatDefinition ("syn_air_freq", "Air Freq", 2000.0f, 100.0f, 8000.0f, F::Hertz));
    table.push_back (makeFloatDefinition ("syn_air_bw", "Air Bandwidth", 0.5f, 0.0f, 1.0f, F::Percent));
    table.push_back (makeFloatDefinition ("syn_click_pitch", "Click Pitch", 150.0f, 50.0f, 500.0f, F::Hertz));
    table.push_back (makeFloatDefinition ("syn_click_sweep", "Click Sweep", 0.5f, 0.0f, 1.0f, F::Percent));
    table.push_back (makeFloatDefinition ("dry_wet", "Dry/Wet", 1.0f, 0.0f, 1.0f, F::Percent));
    table.push_back (makeFloatDefinition ("output_gain", "Output Gain", 1.0f, minus12Decibels, plus12Decibels, F::GainDecibels));

    for (const auto& lane : motionLanes)
        appendMotionLaneDefinitions (table, lane.id, lane.name);

    table.push_back (makeFloatDefinition ("env_sens", "Env Sensitivity", 0.5f, 0.0f, 1.0f, F::Percent));
    table.push_back (makeFloatDefinition ("env_attack", "Env Attack", 10.0f, 1.0f, 100.0f, F::Milliseconds));
    table.push_back (makeFloatDefinition ("env_release", "Env Release", 100.0f, 10.0f, 500.0f, F::Milliseconds));

    return table;
}
} // namespace

const std::vector<ParameterDefinition>& getParameterDefinitions()
{
    static const std::vector<ParameterDefinition> table = buildParameterTable();
    return table;
}

const ParameterDefinition* findParameterDefinition (const std::string& id)
{
    const auto& table = getParameterDefinitions();
    const auto found = std::find_if (table.begin(), table.end(),
                                     [&id] (const ParameterDefinition& d) { return d.id == id; });
    return found == table.end() ? nullptr : &*found;
}

} // namespace ostrevane::orvenna::parameters
