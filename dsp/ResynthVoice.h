#pragma once

#include "dsp/DspMath.h"
#include "dsp/ModulatedParameters.h"
#include "dsp/resynth/AdditiveBurst.h"
#include "dsp/resynth/AirBurst.h"
#include "dsp/resynth/ClickBurst.h"
#include "dsp/resynth/FmBlip.h"
#include "dsp/resynth/ImpulseResonator.h"
#include "dsp/resynth/NoiseBurst.h"
#include "dsp/resynth/ResynthCommon.h"
#include "dsp/resynth/WaveshapeBurst.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <type_traits>

namespace ostrevane::orvenna::dsp
{

/** One channel's synthesized layer: at every transient it fires a short burst from the current
    engine. Only the current engine is computed; the others keep their state. */
class ResynthVoice
{
public:
    explicit ResynthVoice (double sampleRate)
        : noise (dspmath::validSampleRate (sampleRate)),
          impulse (dspmath::validSampleRate (sampleRate)),
          fm (dspmath::validSampleRate (sampleRate)),
          waveshape (dspmath::validSampleRate (sampleRate)),
          additive (dspmath::validSampleRate (sampleRate)),
          air (dspmath::validSampleRate (sampleRate)),
          click (dspmath::validSampleRate (sampleRate))
    {
    }

    void setEngine (int engineIndex) noexcept { engine = engineIndex; }
    int getEngine() const noexcept { return engine; }

    void setLevel (float value) noexcept { level = std::max (value, 0.0f); }

    /** The Impulse has no decay; the Noise burst keeps at least 0.1. */
    void setDecay (float value) noexcept
    {
        noise.setDecay (value);
        const float decay = std::clamp (value, 0.0f, 1.0f);
        fm.setDecay (decay);
        waveshape.setDecay (decay);
        additive.setDecay (decay);
        air.setDecay (decay);
        click.setDecay (decay);
    }

    void setNoiseDuration (float milliseconds) noexcept { noise.setDuration (milliseconds); }
    void setImpulseFrequency (float hz) noexcept { impulse.setFrequency (hz); }
    void setImpulseResonance (float value) noexcept { impulse.setResonance (value); }
    void setFmRatio (float value) noexcept { fm.setRatio (value); }
    void setFmIndex (float value) noexcept { fm.setIndex (value); }
    void setWaveshapeDrive (float value) noexcept { waveshape.setDrive (value); }
    void setWaveshapeTone (float value) noexcept { waveshape.setTone (value); }
    void setAdditiveBrightness (float value) noexcept { additive.setBrightness (value); }
    void setAdditiveInharmonicity (float value) noexcept { additive.setInharmonicity (value); }
    void setAirFrequency (float hz) noexcept { air.setFrequency (hz); }
    void setAirBandwidth (float value) noexcept { air.setBandwidth (value); }
    void setClickPitch (float hz) noexcept { click.setPitch (hz); }
    void setClickSweep (float value) noexcept { click.setSweep (value); }

    /** Sets every engine's own parameters. */
    void setAllEngineParameters (const ModulatedParameters& values) noexcept;

    /** Sets the parameters of one engine only; an index outside 0..6 does nothing. */
    void applyEngineParameters (int engineIndex, const ModulatedParameters& values) noexcept;

    /** Makes the noise of the next bursts depend on `seed` only, not on the bursts played before. */
    void seedBursts (std::uint32_t seed) noexcept
    {
        noise.reseed (seed);
        air.reseed (seed ^ 0xcafebabeu);
        waveshape.reseed (seed ^ 0x12345678u);
    }

    /** Restarts the current engine. A voice below -60 dB is never started. */
    void trigger() noexcept
    {
        if (level < minimumLevel)
        {
            voiceActive = false;
            return;
        }

        voiceActive = true;
        switch (static_cast<ResynthEngine> (engine))
        {
            case ResynthEngine::Noise: noise.trigger(); break;
            case ResynthEngine::Impulse: impulse.trigger(); break;
            case ResynthEngine::FM: fm.trigger(); break;
            case ResynthEngine::Waveshape: waveshape.trigger(); break;
            case ResynthEngine::Additive: additive.trigger(); break;
            case ResynthEngine::Air: air.trigger(); break;
            case ResynthEngine::Click: click.trigger(); break;
            default: break;
        }
    }

    float process() noexcept
    {
        float s = 0.0f;
        addTo (&s, 1);
        return s;
    }

    /** Adds the next `numSamples` output samples to `samples` (a silent voice adds 0). */
    void addTo (float* samples, int numSamples) noexcept
    {
        int done = 0;
        if (voiceActive && level >= minimumLevel)
        {
            switch (static_cast<ResynthEngine> (engine))
            {
                case ResynthEngine::Noise: done = addBurst (noise, samples, numSamples); break;
                case ResynthEngine::Impulse: done = addBurst (impulse, samples, numSamples); break;
                case ResynthEngine::FM: done = addBurst (fm, samples, numSamples); break;
                case ResynthEngine::Waveshape: done = addBurst (waveshape, samples, numSamples); break;
                case ResynthEngine::Additive: done = addBurst (additive, samples, numSamples); break;
                case ResynthEngine::Air: done = addBurst (air, samples, numSamples); break;
                case ResynthEngine::Click: done = addBurst (click, samples, numSamples); break;
                default: voiceActive = false; break;
            }
        }

        for (int i = done; i < numSamples; ++i)
            samples[i] += 0.0f; // as a silent voice's 0 is added (it turns -0 into +0)
    }

    bool isActive() const noexcept { return voiceActive; }

    // The engines are public so that a test can look at one engine's state.
    resynth::NoiseBurst noise;
    resynth::ImpulseResonator impulse;
    resynth::FmBlip fm;
    resynth::WaveshapeBurst waveshape;
    resynth::AdditiveBurst additive;
    resynth::AirBurst air;
    resynth::ClickBurst click;

private:
    static constexpr float minimumLevel = 0.001f;

    /** Runs one engine until the span or the burst ends; returns the samples written. The burst is
        worked on as a local copy, so its state stays in registers while the samples are stored. */
    template <typename Burst>
    int addBurst (Burst& burst, float* samples, int numSamples) noexcept
    {
        Burst running = burst;
        const float gain = level;
        int i = 0;
        if constexpr (std::is_same_v<Burst, resynth::AdditiveBurst>)
            for (; i + 4 <= numSamples && running.hasFourLeft(); i += 4)
            {
                float four[4];
                running.nextFour (four);
                for (int j = 0; j < 4; ++j)
                    samples[i + j] += four[j] * gain;
            }

        while (i < numSamples)
        {
            samples[i] += running.next() * gain;
            ++i;
            if (! running.isActive())
            {
                voiceActive = false;
                break;
            }
        }
        burst = running;
        return i;
    }

    int engine = 0;
    bool voiceActive = false;
    float level = 0.0f;
};

/** One of an engine's own parameters: where its value is found, the range a motion lane's swing is
    measured against, and the voice's setter that hands it to the engine. */
struct EngineParameter
{
    ResynthEngine engine;
    float ModulatedParameters::*field;
    float minimum;
    float maximum;
    void (ResynthVoice::*apply) (float) noexcept;
};

/** An engine's parameter: its field, the motion range of the parameter behind it, its setter. */
constexpr EngineParameter engineParameter (ResynthEngine engine, float ModulatedParameters::*field,
                                           parameters::ParameterIndex parameter,
                                           void (ResynthVoice::*apply) (float) noexcept) noexcept
{
    const auto range = parameters::motionRangeOf (parameter);
    return { engine, field, range.minimum, range.maximum, apply };
}

using P = parameters::ParameterIndex;

/** The first parameter of every engine, in engine order; "Synth Param A" moves them all at once. */
inline constexpr std::array<EngineParameter, numResynthEngines> firstEngineParameters { {
    engineParameter (ResynthEngine::Noise, &ModulatedParameters::noiseDurationMs, P::noiseDuration,
                     &ResynthVoice::setNoiseDuration),
    engineParameter (ResynthEngine::Impulse, &ModulatedParameters::impFreq, P::impulseFrequency,
                     &ResynthVoice::setImpulseFrequency),
    engineParameter (ResynthEngine::FM, &ModulatedParameters::fmRatio, P::fmRatio, &ResynthVoice::setFmRatio),
    engineParameter (ResynthEngine::Waveshape, &ModulatedParameters::waveshapeDrive, P::waveshapeDrive,
                     &ResynthVoice::setWaveshapeDrive),
    engineParameter (ResynthEngine::Additive, &ModulatedParameters::additiveBrightness, P::additiveBrightness,
                     &ResynthVoice::setAdditiveBrightness),
    engineParameter (ResynthEngine::Air, &ModulatedParameters::airFreq, P::airFrequency, &ResynthVoice::setAirFrequency),
    engineParameter (ResynthEngine::Click, &ModulatedParameters::clickPitch, P::clickPitch, &ResynthVoice::setClickPitch),
} };

/** The second parameter of every engine that has one (all but Noise); "Synth Param B" moves them. */
inline constexpr std::array<EngineParameter, numResynthEngines - 1> secondEngineParameters { {
    engineParameter (ResynthEngine::Impulse, &ModulatedParameters::impResonance, P::impulseResonance,
                     &ResynthVoice::setImpulseResonance),
    engineParameter (ResynthEngine::FM, &ModulatedParameters::fmIndex, P::fmIndex, &ResynthVoice::setFmIndex),
    engineParameter (ResynthEngine::Waveshape, &ModulatedParameters::waveshapeTone, P::waveshapeTone,
                     &ResynthVoice::setWaveshapeTone),
    engineParameter (ResynthEngine::Additive, &ModulatedParameters::additiveInharmonicity, P::additiveInharmonicity,
                     &ResynthVoice::setAdditiveInharmonicity),
    engineParameter (ResynthEngine::Air, &ModulatedParameters::airBandwidth, P::airBandwidth, &ResynthVoice::setAirBandwidth),
    engineParameter (ResynthEngine::Click, &ModulatedParameters::clickSweep, P::clickSweep, &ResynthVoice::setClickSweep),
} };

inline void ResynthVoice::setAllEngineParameters (const ModulatedParameters& values) noexcept
{
    for (const auto& parameter : firstEngineParameters)
        (this->*parameter.apply) (values.*parameter.field);
    for (const auto& parameter : secondEngineParameters)
        (this->*parameter.apply) (values.*parameter.field);
}

/** Row e of the first table, and row e - 1 of the second, belong to engine e (Noise, the only
    engine without a second parameter, comes first). */
constexpr bool engineParametersFollowEngineOrder() noexcept
{
    for (size_t row = 0; row < firstEngineParameters.size(); ++row)
        if (static_cast<size_t> (firstEngineParameters[row].engine) != row)
            return false;
    for (size_t row = 0; row < secondEngineParameters.size(); ++row)
        if (static_cast<size_t> (secondEngineParameters[row].engine) != row + 1)
            return false;
    return true;
}

static_assert (engineParametersFollowEngineOrder());

inline void ResynthVoice::applyEngineParameters (int engineIndex, const ModulatedParameters& values) noexcept
{
    if (engineIndex < 0 || engineIndex >= numResynthEngines)
        return;

    const auto& first = firstEngineParameters[static_cast<size_t> (engineIndex)];
    (this->*first.apply) (values.*first.field);

    if (engineIndex > 0)
    {
        const auto& second = secondEngineParameters[static_cast<size_t> (engineIndex - 1)];
        (this->*second.apply) (values.*second.field);
    }
}

} // namespace ostrevane::orvenna::dsp
