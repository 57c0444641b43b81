/*
 * Defines every parameter as one compile-time table: ParameterIndex gives each parameter its row,
 * and makeParameterRows fills one row per index. A row holds the parameter's ID, display name,
 * kind, default, range, display format, choice labels, preset key, the value used when a host's
 * tree lacks it, and its motion range. The motion lanes' rows sit in one block, four per lane,
 * between the core parameters and the later ones, and are reached through laneParameter. The
 * floatRow, choiceRow and boolRow helpers set the fallback value and motion range equal to the
 * default and range, and withValueIfMissing and withMotionRange override them for single rows. The
 * accessors below read straight from the table by index.
 */
#pragma once

#include "parameters/ParameterDefinitions.h"
#include "parameters/MotionLaneParameters.h"

#include <array>
#include <string_view>

namespace ostrevane::orvenna::parameters
{

/** Every parameter by its row in the table, which is the order the host lists them in. */
enum class ParameterIndex : int
{
    // Rows are numbered from 0: attack is row 0 and outputGain row 25, so firstLaneParameter is
    // 26, which the static_assert below ties to numCoreParameters.
    attack,
    sustain,
    bodyGain,
    bodyTilt,
    bodyDamping,
    engine,
    cycleEnabled,
    cycleMode,
    cycleHold,
    synthLevel,
    synthDecay,
    noiseDuration,
    impulseFrequency,
    impulseResonance,
    fmRatio,
    fmIndex,
    waveshapeDrive,
    waveshapeTone,
    additiveBrightness,
    additiveInharmonicity,
    airFrequency,
    airBandwidth,
    clickPitch,
    clickSweep,
    dryWet,
    outputGain,
    firstLaneParameter, // the lanes' parameters follow, four per lane: see laneParameter()
    // The explicit value skips the lane block, so envSensitivity lands right after the last lane's
    // shape row; the 4 here must stay equal to numLaneParameters.
    envSensitivity = firstLaneParameter + numMotionLanes * 4,
    envAttack,
    envRelease,
    // Added after the first release: a saved state may lack these, and then they keep their defaults.
    triggerMode,
    triggerSensitivity,
    motionSync
};

/** The first parameter that states saved by the first release do not hold. */
inline constexpr ParameterIndex firstAddedParameter = ParameterIndex::triggerMode;

/** A lane's four parameters, in their order within the lane. */
enum class LaneParameter : int
{
    // This order is each row's offset within its lane, which laneParameter adds; numLaneParameters
    // must match the count of these names.
    enabled,
    rate,
    depth,
    shape
};

inline constexpr int numLaneParameters = 4;

constexpr int indexOf (ParameterIndex parameter) noexcept
{
    return static_cast<int> (parameter);
}

// The lane must be from 0 to numMotionLanes - 1, and nothing checks it. Example: lane 1's depth is
// 26 + 1 * 4 + 2, which is row 32.
constexpr ParameterIndex laneParameter (int lane, LaneParameter which) noexcept
{
    return static_cast<ParameterIndex> (indexOf (ParameterIndex::firstLaneParameter) + lane * numLaneParameters
                                        + static_cast<int> (which));
}

// These stop the build when an enumerator is added without numParameters or numCoreParameters
// moving with it.
static_assert (indexOf (ParameterIndex::motionSync) + 1 == numParameters);
static_assert (indexOf (ParameterIndex::firstLaneParameter) == numCoreParameters);

struct ValueRange
{
    float minimum;
    float maximum;
};

/** Labels of a choice parameter, in index order. */
struct ChoiceLabels
{
    // Points into one of the label arrays below, which live for the whole program; count is that
    // array's size, and the empty value means the parameter has no labels.
    const std::string_view* labels = nullptr;
    int count = 0;
};

// A choice's value is an index into its label array, so reordering labels changes which label a
// stored index selects.
inline constexpr std::array<std::string_view, 7> engineLabels {
    "Noise", "Impulse", "FM", "Waveshape", "Additive", "Air", "Click"
};
inline constexpr std::array<std::string_view, 3> cycleModeLabels { "Sequential", "Random", "Ping-Pong" };
inline constexpr std::array<std::string_view, 4> cycleHoldLabels { "1", "2", "4", "8" };
inline constexpr std::array<std::string_view, numRateDivisions> rateLabels { "4 bars", "2 bars", "1 bar", "1/2",  "1/4",
                                                                             "1/8",    "1/16",   "1/32",  "1/4T", "1/8T",
                                                                             "1/16T",  "1/4D",   "1/8D" };
inline constexpr std::array<std::string_view, numLfoShapes> shapeLabels { "Sine", "Triangle", "Saw", "Square", "S&H" };
inline constexpr std::array<std::string_view, 2> triggerModeLabels { "Every Sample", "Once Per Hit" };
inline constexpr std::array<std::string_view, 2> motionSyncLabels { "Free", "Song" };

/** Everything fixed about one parameter. A lane's rows leave ID and name empty: they are made
    from the lane's own (appendMotionLaneDefinitions). */
struct ParameterRow
{
    std::string_view id;
    std::string_view name;
    ParameterKind kind = ParameterKind::Float;
    float defaultValue = 0.0f;
    ValueRange range { 0.0f, 1.0f };
    ValueFormat format = ValueFormat::Plain;
    ChoiceLabels choices {};
    std::string_view presetKey;            // its key in a preset document; empty where the document does not carry it
    float valueIfMissing = 0.0f;           // what the engine reads when a host's tree lacks the parameter
    ValueRange motionRange { 0.0f, 1.0f }; // what a motion lane swings across
};

namespace rows
{
// Gain bounds: the single-precision values nearest to 10^(dB/20), written to seven digits.
inline constexpr float minus60Decibels = 0.001f;
inline constexpr float minus24Decibels = 0.0630957f;
inline constexpr float minus12Decibels = 0.25118864f;
inline constexpr float plus12Decibels = 3.98107f;

// A tree that lacks the parameter gives its default, and motion swings across the whole range.
constexpr ParameterRow floatRow (std::string_view id, std::string_view name, float defaultValue, float minimum, float maximum,
                                 ValueFormat format, std::string_view presetKey)
{
    return { id, name,      ParameterKind::Float, defaultValue,        { minimum, maximum }, format,
             {}, presetKey, defaultValue,         { minimum, maximum } };
}

template <size_t numLabels>
constexpr ParameterRow choiceRow (std::string_view id, std::string_view name,
                                  const std::array<std::string_view, numLabels>& labels, int defaultIndex,
                                  std::string_view presetKey)
{
    // A choice of n labels ranges over the indices 0 to n - 1; the engine's seven labels give 0 to
    // 6.
    const auto last = static_cast<float> (numLabels - 1);
    return { id,
             name,
             ParameterKind::Choice,
             static_cast<float> (defaultIndex),
             { 0.0f, last },
             ValueFormat::Plain,
             { labels.data(), static_cast<int> (numLabels) },
             presetKey,
             static_cast<float> (defaultIndex),
             { 0.0f, last } };
}

// A switch starts off, reads as off when missing, and ranges from 0 to 1.
constexpr ParameterRow boolRow (std::string_view id, std::string_view name, std::string_view presetKey)
{
    return { id, name, ParameterKind::Bool, 0.0f, { 0.0f, 1.0f }, ValueFormat::Plain, {}, presetKey, 0.0f, { 0.0f, 1.0f } };
}

// These take the row by value and return the changed copy, so they can wrap a helper's result
// inside a constant expression.
constexpr ParameterRow withValueIfMissing (ParameterRow row, float value)
{
    row.valueIfMissing = value;
    return row;
}

constexpr ParameterRow withMotionRange (ParameterRow row, ValueRange range)
{
    row.motionRange = range;
    return row;
}

constexpr std::array<ParameterRow, numParameters> makeParameterRows()
{
    using F = ValueFormat;
    using P = ParameterIndex;
    // Value-initialized rows have empty IDs and ParameterRow's float defaults; each set call below
    // replaces a whole row.
    std::array<ParameterRow, numParameters> table {};
    const auto set = [&table] (P parameter, const ParameterRow& row) { table[static_cast<size_t> (indexOf (parameter))] = row; };

    set (P::attack, floatRow ("attack", "Attack", 0.0f, -15.0f, 15.0f, F::Decibels, "attack"));
    set (P::sustain, floatRow ("sustain", "Sustain", 0.0f, -24.0f, 24.0f, F::Decibels, "sustain"));
    // Motion swings across the exact gains of -24 dB and +12 dB.
    set (P::bodyGain, withMotionRange (floatRow ("body_gain", "Body Gain", 1.0f, minus24Decibels, plus12Decibels, F::GainDecibels,
                                                 "body_gain"),
                                       { 0.06309573f, 3.9810717f }));
    set (P::bodyTilt, floatRow ("body_tilt", "Body Tilt", 0.0f, -12.0f, 12.0f, F::Decibels, "body_tilt"));
    set (P::bodyDamping, floatRow ("body_damp", "Damping", 0.0f, 0.0f, 1.0f, F::Percent, "body_damping"));
    set (P::engine, choiceRow ("syn_engine", "Engine", engineLabels, 0, "synth_engine"));
    // An empty preset key keeps the engine cycle settings out of a preset document.
    set (P::cycleEnabled, boolRow ("eng_cycle_en", "Engine Cycle", {}));
    set (P::cycleMode, choiceRow ("eng_cycle_mode", "Cycle Mode", cycleModeLabels, 0, {}));
    set (P::cycleHold, choiceRow ("eng_cycle_hold", "Cycle Hold", cycleHoldLabels, 0, {}));
    // A tree without the level plays no synthesized layer at all; motion swings up to exactly +12 dB.
    set (P::synthLevel,
         withMotionRange (withValueIfMissing (floatRow ("syn_level", "Synth Level", minus60Decibels, minus60Decibels,
                                                        plus12Decibels, F::GainDecibels, "synth_level"),
                                              0.0f),
                          { minus60Decibels, 3.9810717f }));
    set (P::synthDecay, floatRow ("syn_decay", "Synth Decay", 0.5f, 0.1f, 1.0f, F::Plain, "synth_decay"));
    set (P::noiseDuration,
         floatRow ("syn_noise_dur", "Noise Duration", 50.0f, 5.0f, 500.0f, F::Milliseconds, "synth_noise_duration"));
    set (P::impulseFrequency,
         floatRow ("syn_imp_freq", "Impulse Freq", 1000.0f, 100.0f, 10000.0f, F::Hertz, "synth_impulse_freq"));
    set (P::impulseResonance,
         floatRow ("syn_imp_res", "Impulse Resonance", 0.7f, 0.0f, 0.995f, F::Percent, "synth_impulse_resonance"));
    set (P::fmRatio, floatRow ("syn_fm_ratio", "FM Ratio", 2.0f, 0.5f, 16.0f, F::Plain, "synth_fm_ratio"));
    set (P::fmIndex, floatRow ("syn_fm_index", "FM Index", 3.0f, 0.0f, 10.0f, F::Plain, "synth_fm_index"));
    set (P::waveshapeDrive, floatRow ("syn_ws_drive", "WS Drive", 4.0f, 1.0f, 20.0f, F::Plain, "synth_waveshape_drive"));
    set (P::waveshapeTone, floatRow ("syn_ws_tone", "WS Tone", 0.5f, 0.0f, 1.0f, F::Percent, "synth_waveshape_tone"));
    set (P::additiveBrightness,
         floatRow ("syn_add_bright", "Add Brightness", 0.5f, 0.0f, 1.0f, F::Percent, "synth_additive_brightness"));
    set (P::additiveInharmonicity,
         floatRow ("syn_add_inharm", "Add Inharmonicity", 0.0f, 0.0f, 1.0f, F::Percent, "synth_additive_inharmonicity"));
    set (P::airFrequency, floatRow ("syn_air_freq", "Air Freq", 2000.0f, 100.0f, 8000.0f, F::Hertz, "synth_air_freq"));
    set (P::airBandwidth, floatRow ("syn_air_bw", "Air Bandwidth", 0.5f, 0.0f, 1.0f, F::Percent, "synth_air_bandwidth"));
    set (P::clickPitch, floatRow ("syn_click_pitch", "Click Pitch", 150.0f, 50.0f, 500.0f, F::Hertz, "synth_click_pitch"));
    set (P::clickSweep, floatRow ("syn_click_sweep", "Click Sweep", 0.5f, 0.0f, 1.0f, F::Percent, "synth_click_sweep"));
    set (P::dryWet, floatRow ("dry_wet", "Dry/Wet", 1.0f, 0.0f, 1.0f, F::Percent, "dry_wet"));
    set (P::outputGain,
         floatRow ("output_gain", "Output Gain", 1.0f, minus12Decibels, plus12Decibels, F::GainDecibels, "output_gain"));

    // Every lane gets the same four rows: off, rate at defaultRateIndex, depth at half, and shape
    // at its first label, Sine.
    for (int lane = 0; lane < numMotionLanes; ++lane)
    {
        set (laneParameter (lane, LaneParameter::enabled), boolRow ({}, {}, {}));
        set (laneParameter (lane, LaneParameter::rate), choiceRow ({}, {}, rateLabels, defaultRateIndex, {}));
        set (laneParameter (lane, LaneParameter::depth), floatRow ({}, {}, 0.5f, 0.0f, 1.0f, F::Percent, {}));
        set (laneParameter (lane, LaneParameter::shape), choiceRow ({}, {}, shapeLabels, 0, {}));
    }

    set (P::envSensitivity, floatRow ("env_sens", "Env Sensitivity", 0.5f, 0.0f, 1.0f, F::Percent, "envelope_sensitivity"));
    set (P::envAttack, floatRow ("env_attack", "Env Attack", 10.0f, 1.0f, 100.0f, F::Milliseconds, "envelope_attack"));
    set (P::envRelease, floatRow ("env_release", "Env Release", 100.0f, 10.0f, 500.0f, F::Milliseconds, "envelope_release"));
    // Both choices default to their first labels, Every Sample and Free, which is also what a
    // state saved by the first release ends up with.
    set (P::triggerMode, choiceRow ("trig_mode", "Trigger", triggerModeLabels, 0, "trigger_mode"));
    set (P::triggerSensitivity, floatRow ("trig_sens", "Sensitivity", 0.5f, 0.0f, 1.0f, F::Percent, "trigger_sensitivity"));
    set (P::motionSync, choiceRow ("mot_sync", "Motion Sync", motionSyncLabels, 0, "motion_sync"));
    return table;
}
} // namespace rows

/** The table: one row per parameter, indexed by ParameterIndex. */
inline constexpr std::array<ParameterRow, numParameters> parameterRows = rows::makeParameterRows();

// There is no bounds check: the index must name a row of the table, as every enumerator from
// attack to motionSync does.
constexpr const ParameterRow& rowOf (ParameterIndex parameter) noexcept
{
    return parameterRows[static_cast<size_t> (indexOf (parameter))];
}

// defaultOf and valueIfMissingOf differ only for rows built with withValueIfMissing, such as
// synthLevel, whose default is the -60 dB gain but whose missing value is 0.
constexpr float defaultOf (ParameterIndex parameter) noexcept
{
    return rowOf (parameter).defaultValue;
}
constexpr float valueIfMissingOf (ParameterIndex parameter) noexcept
{
    return rowOf (parameter).valueIfMissing;
}
// This equals the row's range unless the row was built with withMotionRange.
constexpr ValueRange motionRangeOf (ParameterIndex parameter) noexcept
{
    return rowOf (parameter).motionRange;
}

/** The parameter's ID, as the framework and the host know it. */
const std::string& idOf (ParameterIndex parameter);

/** The table's record of a row, with its ID and name. */
ParameterDefinition makeDefinition (const ParameterRow& row, std::string id, std::string name);

} // namespace ostrevane::orvenna::parameters
