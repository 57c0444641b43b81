#pragma once

#include "parameters/ParameterSnapshot.h"

#include <array>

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
        return { s.attack,          s.sustain,       s.bodyGain,           s.bodyTilt,
                 s.bodyDamping,     s.synthLevel,    s.synthDecay,         s.noiseDurationMs,
                 s.impFreq,         s.impResonance,  s.fmRatio,            s.fmIndex,
                 s.waveshapeDrive,  s.waveshapeTone, s.additiveBrightness, s.additiveInharmonicity,
                 s.airFreq,         s.airBandwidth,  s.clickPitch,         s.clickSweep };
    }
};

/** A field that a motion lane moves, with the range its swing is measured against. */
struct MotionTarget
{
    float ModulatedParameters::*field;
    float minimum;
    float maximum;
};

/** Lanes 0 to 6 move one field each, in lane order; lanes 7 and 8 ("Synth Param A" and "B") move
    every engine's own parameters, in the tables of dsp/ResynthVoice.h. */
inline constexpr std::array<MotionTarget, 7> singleFieldLaneTargets {{
    { &ModulatedParameters::attack, -15.0f, 15.0f },
    { &ModulatedParameters::sustain, -24.0f, 24.0f },
    { &ModulatedParameters::bodyGain, 0.06309573f, 3.9810717f },
    { &ModulatedParameters::bodyTilt, -12.0f, 12.0f },
    { &ModulatedParameters::bodyDamping, 0.0f, 1.0f },
    { &ModulatedParameters::synthLevel, 0.001f, 3.9810717f },
    { &ModulatedParameters::synthDecay, 0.1f, 1.0f },
}};
