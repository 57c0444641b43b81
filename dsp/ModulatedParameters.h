#pragma once

#include "parameters/ParameterSnapshot.h"

#include <array>

namespace ostrevane::orvenna::dsp
{
using parameters::MotionLaneSnapshot;
using parameters::ParameterSnapshot;

/** The twenty values that motion may move, sample by sample. At every block start they hold the
    snapshot's values of the same names. */
struct ModulatedParameters
{
    float attack = 0.0f;
    float sustain = 0.0f;
    float bodyGain = 1.0f;
    float bodyTilt = 0.0f;
    float bodyDamping = 0.0f;
    float synthLevel = 0.0f;
    float synthDecay = 0.5f;
    float noiseDurationMs = 50.0f;
    float impFreq = 1000.0f;
    float impResonance = 0.7f;
    float fmRatio = 2.0f;
    float fmIndex = 3.0f;
    float waveshapeDrive = 4.0f;
    float waveshapeTone = 0.5f;
    float additiveBrightness = 0.5f;
    float additiveInharmonicity = 0.0f;
    float airFreq = 2000.0f;
    float airBandwidth = 0.5f;
    float clickPitch = 150.0f;
    float clickSweep = 0.5f;

    static ModulatedParameters fromSnapshot (const ParameterSnapshot& s) noexcept
    {
        return { s.attack,
                 s.sustain,
                 s.bodyGain,
                 s.bodyTilt,
                 s.bodyDamping,
                 s.synthLevel,
                 s.synthDecay,
                 s.noiseDurationMs,
                 s.impFreq,
                 s.impResonance,
                 s.fmRatio,
                 s.fmIndex,
                 s.waveshapeDrive,
                 s.waveshapeTone,
                 s.additiveBrightness,
                 s.additiveInharmonicity,
                 s.airFreq,
                 s.airBandwidth,
                 s.clickPitch,
                 s.clickSweep };
    }
};

/** A field that a motion lane moves, with the range its swing is measured against. */
struct MotionTarget
{
    float ModulatedParameters::*field;
    float minimum;
    float maximum;
};

/** The field and the motion range of the parameter behind it. */
constexpr MotionTarget motionTarget (float ModulatedParameters::*field, parameters::ParameterIndex parameter) noexcept
{
    const auto range = parameters::motionRangeOf (parameter);
    return { field, range.minimum, range.maximum };
}

/** Lanes 0 to 6 move one field each, in lane order; lanes 7 and 8 ("Synth Param A" and "B") move
    every engine's own parameters, in the tables of dsp/ResynthVoice.h. */
inline constexpr std::array<MotionTarget, 7> singleFieldLaneTargets { {
    motionTarget (&ModulatedParameters::attack, parameters::ParameterIndex::attack),
    motionTarget (&ModulatedParameters::sustain, parameters::ParameterIndex::sustain),
    motionTarget (&ModulatedParameters::bodyGain, parameters::ParameterIndex::bodyGain),
    motionTarget (&ModulatedParameters::bodyTilt, parameters::ParameterIndex::bodyTilt),
    motionTarget (&ModulatedParameters::bodyDamping, parameters::ParameterIndex::bodyDamping),
    motionTarget (&ModulatedParameters::synthLevel, parameters::ParameterIndex::synthLevel),
    motionTarget (&ModulatedParameters::synthDecay, parameters::ParameterIndex::synthDecay),
} };

} // namespace ostrevane::orvenna::dsp
