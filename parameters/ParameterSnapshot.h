#pragma once

#include "parameters/ParameterTable.h"

#include <array>

namespace ostrevane::orvenna::parameters
{
namespace snapshot_defaults
{
using P = ParameterIndex;

constexpr float ifMissing (ParameterIndex parameter) noexcept
{
    return valueIfMissingOf (parameter);
}

constexpr int indexIfMissing (ParameterIndex parameter) noexcept
{
    return static_cast<int> (valueIfMissingOf (parameter));
}

constexpr ParameterIndex firstLane (LaneParameter which) noexcept
{
    return laneParameter (0, which);
}
} // namespace snapshot_defaults

/** One motion lane's settings as read at the start of a block. */
struct MotionLaneSnapshot
{
    bool enabled = snapshot_defaults::ifMissing (snapshot_defaults::firstLane (LaneParameter::enabled)) >= 0.5f;
    int rateIndex = snapshot_defaults::indexIfMissing (snapshot_defaults::firstLane (LaneParameter::rate));
    float depth = snapshot_defaults::ifMissing (snapshot_defaults::firstLane (LaneParameter::depth));
    int shapeIndex = snapshot_defaults::indexIfMissing (snapshot_defaults::firstLane (LaneParameter::shape));
};

/** The host's transport at the first sample of a block. */
struct TransportPosition
{
    bool playing = false; // and telling its musical position and tempo
    double beats = 0.0;   // the song position in quarter notes from the song's start
};

/** Every parameter value the DSP engine reads, taken once at the start of each block: the only way
    parameter values reach the DSP. A default is the value used when a parameter cannot be found. */
struct ParameterSnapshot
{
    using P = ParameterIndex;

    float attack = snapshot_defaults::ifMissing (P::attack);
    float sustain = snapshot_defaults::ifMissing (P::sustain);
    float bodyGain = snapshot_defaults::ifMissing (P::bodyGain);
    float bodyTilt = snapshot_defaults::ifMissing (P::bodyTilt);
    float bodyDamping = snapshot_defaults::ifMissing (P::bodyDamping);
    float synthLevel = snapshot_defaults::ifMissing (P::synthLevel);
    float synthDecay = snapshot_defaults::ifMissing (P::synthDecay);
    int engineIndex = snapshot_defaults::indexIfMissing (P::engine);
    float noiseDurationMs = snapshot_defaults::ifMissing (P::noiseDuration);
    float impFreq = snapshot_defaults::ifMissing (P::impulseFrequency);
    float impResonance = snapshot_defaults::ifMissing (P::impulseResonance);
    float fmRatio = snapshot_defaults::ifMissing (P::fmRatio);
    float fmIndex = snapshot_defaults::ifMissing (P::fmIndex);
    float waveshapeDrive = snapshot_defaults::ifMissing (P::waveshapeDrive);
    float waveshapeTone = snapshot_defaults::ifMissing (P::waveshapeTone);
    float additiveBrightness = snapshot_defaults::ifMissing (P::additiveBrightness);
    float additiveInharmonicity = snapshot_defaults::ifMissing (P::additiveInharmonicity);
    float airFreq = snapshot_defaults::ifMissing (P::airFrequency);
    float airBandwidth = snapshot_defaults::ifMissing (P::airBandwidth);
    float clickPitch = snapshot_defaults::ifMissing (P::clickPitch);
    float clickSweep = snapshot_defaults::ifMissing (P::clickSweep);
    float dryWet = snapshot_defaults::ifMissing (P::dryWet);
    float outputGain = snapshot_defaults::ifMissing (P::outputGain);
    bool cycleEnabled = snapshot_defaults::ifMissing (P::cycleEnabled) >= 0.5f;
    int cycleMode = snapshot_defaults::indexIfMissing (P::cycleMode);
    int cycleHoldIndex = snapshot_defaults::indexIfMissing (P::cycleHold);
    std::array<MotionLaneSnapshot, numMotionLanes> motion {};
    float envSensitivity = snapshot_defaults::ifMissing (P::envSensitivity);
    float envAttackMs = snapshot_defaults::ifMissing (P::envAttack);
    float envReleaseMs = snapshot_defaults::ifMissing (P::envRelease);
    int triggerMode = snapshot_defaults::indexIfMissing (P::triggerMode);
    float triggerSensitivity = snapshot_defaults::ifMissing (P::triggerSensitivity);
    int motionSync = snapshot_defaults::indexIfMissing (P::motionSync);
    float bpm = 120.0f; // the host's tempo, or Orvenna's own
    TransportPosition transport;
};

} // namespace ostrevane::orvenna::parameters
