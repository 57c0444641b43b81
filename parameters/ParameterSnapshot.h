#pragma once

#include <array>

/** One motion lane's settings as read at the start of a block. */
struct MotionLaneSnapshot
{
    bool enabled = false;
    int rateIndex = 5;
    float depth = 0.5f;
    int shapeIndex = 0;
};

/** Every parameter value the DSP engine reads, taken once at the start of each block.
    The defaults are the values used when a parameter cannot be found. */
struct ParameterSnapshot
{
    float attack = 0.0f;
    float sustain = 0.0f;
    float bodyGain = 1.0f;
    float bodyTilt = 0.0f;
    float bodyDamping = 0.0f;
    float synthLevel = 0.0f;
    float synthDecay = 0.5f;
    int engineIndex = 0;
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
    float dryWet = 1.0f;
    float outputGain = 1.0f;
    bool cycleEnabled = false;
    int cycleMode = 0;
    int cycleHoldIndex = 0;
    std::array<MotionLaneSnapshot, 9> motion {};
    float envSensitivity = 0.5f;
    float envAttackMs = 10.0f;
    float envReleaseMs = 100.0f;
    float bpm = 120.0f;
};
