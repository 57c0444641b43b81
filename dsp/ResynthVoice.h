#pragma once

#include "dsp/DspMath.h"
#include "dsp/ModulatedParameters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace ostrevane::orvenna::dsp
{

/** The engine index, in the order of the engine choice's labels. */
enum class ResynthEngine : int
{
    Noise = 0,
    Impulse = 1,
    FM = 2,
    Waveshape = 3,
    Additive = 4,
    Air = 5,
    Click = 6
};

inline constexpr int numResynthEngines = 7;

/** One step of the 13/17/5 xorshift generator. */
constexpr std::uint32_t xorshift32 (std::uint32_t x) noexcept
{
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

namespace resynth
{
/** A uniform value in [-1, 1) from 32 random bits. */
inline float uniformBipolar (std::uint32_t bits) noexcept
{
    return static_cast<float> (bits) * 0x1p-32f * 2.0f - 1.0f;
}

/** The linear congruential step that reseeds bursts. */
constexpr std::uint32_t lcgStep (std::uint32_t x) noexcept
{
    return x * 1103515245u + 12345u;
}

/** Position and length of a burst that runs for a fixed number of samples. */
struct BurstClock
{
    bool active = false;
    std::uint64_t position = 0;
    std::uint64_t length = 0;

    void start() noexcept
    {
        active = true;
        position = 0;
    }

    /** False once the burst is over (and then it stays over until the next start). */
    bool running() noexcept
    {
        if (! active)
            return false;

        if (position >= length)
        {
            active = false;
            return false;
        }
        return true;
    }
};

/** Exponent of the falling envelope shared by the FM, Waveshape and Additive bursts. */
inline float burstDecayRate (float decay) noexcept { return 8.0f - decay * 6.0f; }

/** A decaying white-noise burst. */
struct NoiseBurst
{
    explicit NoiseBurst (double sampleRate) : rate (sampleRate) { clock.length = dspmath::burstLengthInSamples (durationMs, rate); }

    void setDuration (float milliseconds) noexcept
    {
        const float clamped = std::clamp (milliseconds, 1.0f, 500.0f);
        if (dspmath::changeTo (durationMs, clamped))
        {
            clock.length = dspmath::burstLengthInSamples (durationMs, rate);
            aimEnvelope();
        }
    }

    void setDecay (float value) noexcept
    {
        const float clamped = std::clamp (value, 0.1f, 1.0f);
        if (dspmath::changeTo (decay, clamped))
            aimEnvelope();
    }

    void trigger() noexcept
    {
        clock.start();
        aimEnvelope();
    }

    /** white · exp(-k · r), k from 8 (decay 0.1) down to 1.5 (decay 1). */
    float next() noexcept
    {
        if (! clock.running())
            return 0.0f;

        randomState = lcgStep (randomState);
        const float white = static_cast<float> (static_cast<std::int32_t> (randomState)) * 0x1p-31f;
        const float out = white * envelope.current();
        envelope.advance();
        ++clock.position;
        return out;
    }

    void aimEnvelope() noexcept
    {
        if (clock.active)
            envelope.aim (8.0f - (decay - 0.1f) * 7.2222223f, clock.position, clock.length);
    }

    double rate;
    float durationMs = 50.0f;
    float decay = 0.5f;
    bool isActive() const noexcept { return clock.active; }
    BurstClock clock;
    std::uint32_t randomState = 12345u;
    dspmath::DecayCurve envelope;
};

/** A struck state-variable resonator that rings until its energy dies or two seconds pass. */
struct ImpulseResonator
{
    explicit ImpulseResonator (double sampleRate)
        : rate (static_cast<float> (sampleRate)), maximumLength (static_cast<std::uint64_t> (2.0 * sampleRate))
    {
        updateTuning();
    }

    void setFrequency (float hz) noexcept
    {
        frequency = std::clamp (hz, 100.0f, 10000.0f);
        updateTuning();
    }

    void setResonance (float value) noexcept
    {
        resonance = std::clamp (value, 0.0f, 0.99f);
        updateTuning();
    }

    /** The filter states are kept, so a retrigger excites a still-ringing resonator again. */
    void trigger() noexcept
    {
        active = true;
        position = 0;
        excitePending = true;
    }

    float next() noexcept
    {
        if (! active)
            return 0.0f;

        const float excitation = excitePending ? resonance * 9.0f + 1.0f : 0.0f;
        excitePending = false;
        ++position;

        low += tuning * band;
        high = excitation - low - (1.0f - 0.99f * resonance) * band;
        band += tuning * high;

        if ((position > 100 && low * low + band * band + high * high < silenceThreshold) || position >= maximumLength)
            active = false;

        return band;
    }

    bool isActive() const noexcept { return active; }

    float rate;
    float frequency = 1000.0f;
    float resonance = 0.5f;
    float tuning = 0.0f;
    float low = 0.0f;
    float band = 0.0f;
    float high = 0.0f;
    bool active = false;
    std::uint64_t position = 0;
    bool excitePending = false;
    std::uint64_t maximumLength;
    static constexpr float silenceThreshold = 0.00001f;

private:
    /** The resonator only stays stable while tuning² + 2·tuning·damping < 4. A high frequency at a low
        sample rate, or near the Nyquist frequency with little resonance, passes that bound, and the
        filter would grow without limit until it turned to infinity and NaN. The frequency is held at
        the Nyquist frequency and the tuning just inside the bound; every stable setting is unchanged. */
    void updateTuning() noexcept
    {
        const float damping = 1.0f - 0.99f * resonance;
        const float stableLimit = 0.999f * (std::sqrt (damping * damping + 4.0f) - damping);
        const float belowNyquist = std::min (frequency, 0.5f * rate);
        tuning = std::min (2.0f * std::sin (0.5f * belowNyquist * dspmath::twoPi / rate), stableLimit);
    }
};

/** A two-operator FM blip with a fixed 440 Hz carrier. */
struct FmBlip
{
    explicit FmBlip (double sampleRate) : rate (static_cast<float> (sampleRate))
    {
        clock.length = dspmath::burstLengthInSamples (durationMs, sampleRate);
        updateIncrements();
    }

    void setRatio (float value) noexcept
    {
        ratio = std::clamp (value, 0.5f, 16.0f);
        updateIncrements();
    }

    void setIndex (float value) noexcept { index = std::clamp (value, 0.0f, 10.0f); }

    void setDecay (float value) noexcept
    {
        if (dspmath::changeTo (decay, value))
            aimEnvelopes();
    }

    void trigger() noexcept
    {
        clock.start();
        carrierPhase = 0.0f;
        modulatorPhase = 0.0f;
        aimEnvelopes();
    }

    /** The index falls as exp(-(e + 3) · r), the amplitude as exp(-e · r). */
    float next() noexcept
    {
        if (! clock.running())
            return 0.0f;

        const float out = std::sin (indexEnvelope.current() * index * std::sin (modulatorPhase) + carrierPhase)
                        * amplitude.current();
        indexEnvelope.advance();
        amplitude.advance();

        carrierPhase = advancePhase (carrierPhase, carrierIncrement);
        modulatorPhase = advancePhase (modulatorPhase, modulatorIncrement);
        ++clock.position;
        return out;
    }

    float rate;
    static constexpr float carrierHz = 440.0f;
    float ratio = 2.0f;
    float index = 3.0f;
    static constexpr float durationMs = 50.0f;
    float decay = 0.5f;
    bool isActive() const noexcept { return clock.active; }
    BurstClock clock;
    float carrierPhase = 0.0f;
    float modulatorPhase = 0.0f;

private:
    void aimEnvelopes() noexcept
    {
        if (! clock.active)
            return;

        const float e = burstDecayRate (decay);
        indexEnvelope.aim (e + 3.0f, clock.position, clock.length);
        amplitude.aim (e, clock.position, clock.length);
    }

    /** Radians; a phase of exactly 2π stays. */
    static float advancePhase (float phase, float increment) noexcept
    {
        phase += increment;
        return phase > dspmath::twoPi ? phase - dspmath::twoPi : phase;
    }

    void updateIncrements() noexcept
    {
        carrierIncrement = carrierHz * dspmath::twoPi / rate;
        modulatorIncrement = carrierHz * ratio * dspmath::twoPi / rate;
    }

    float carrierIncrement = 0.0f;
    float modulatorIncrement = 0.0f;
    dspmath::DecayCurve indexEnvelope;
    dspmath::DecayCurve amplitude;
};

/** Advances a phase in cycles, wrapping when it reaches 1. */
inline float advanceCycles (float phase, float increment) noexcept
{
    phase += increment;
    const float wrapped = phase - 1.0f;
    return phase >= 1.0f ? wrapped : phase;
}

/** Saturated noise-and-tone burst. */
struct WaveshapeBurst
{
    explicit WaveshapeBurst (double sampleRate)
        : rate (static_cast<float> (sampleRate)), toneIncrement (toneHz / rate)
    {
        clock.length = dspmath::burstLengthInSamples (durationMs, sampleRate);
    }

    void setDrive (float value) noexcept { drive = std::clamp (value, 1.0f, 20.0f); }
    void setTone (float value) noexcept { tone = std::clamp (value, 0.0f, 1.0f); }

    void setDecay (float value) noexcept
    {
        if (dspmath::changeTo (decay, value))
            aimEnvelope();
    }

    void trigger() noexcept
    {
        clock.start();
        phase = 0.0f;
        lowpassState = 0.0f;
        randomState = lcgStep (randomState);
        aimEnvelope();
    }

    float next() noexcept
    {
        if (! clock.running())
            return 0.0f;

        const float envelope = envelopeCurve.current();
        envelopeCurve.advance();
        randomState = xorshift32 (randomState);
        const float noise = uniformBipolar (randomState);
        const float sine = dspmath::sinCycles (phase);
        phase = advanceCycles (phase, toneIncrement);

        const float mixed = (1.0f - 0.7f * tone) * noise + 0.5f * tone * sine;
        lowpassState = (0.8f * tone + 0.1f) * (mixed - lowpassState) + lowpassState;
        const float u = ((1.0f - tone) * lowpassState + tone * mixed) * drive;
        ++clock.position;
        return std::tanh (u) * envelope;
    }

    float rate;
    float drive = 4.0f;
    float tone = 0.5f;
    static constexpr float durationMs = 30.0f;
    float decay = 0.5f;
    bool isActive() const noexcept { return clock.active; }
    BurstClock clock;
    std::uint32_t randomState = 0x12345678u;
    float phase = 0.0f;
    static constexpr float toneHz = 200.0f;
    float toneIncrement;
    float lowpassState = 0.0f;
    dspmath::DecayCurve envelopeCurve;

private:
    void aimEnvelope() noexcept
    {
        if (clock.active)
            envelopeCurve.aim (burstDecayRate (decay), clock.position, clock.length);
    }
};

/** Eight decaying partials of 440 Hz; higher partials die sooner. */
struct AdditiveBurst
{
    static constexpr int partialCount = 8;

    explicit AdditiveBurst (double sampleRate) : rate (static_cast<float> (sampleRate))
    {
        clock.length = dspmath::burstLengthInSamples (durationMs, sampleRate);
        updatePartialLevels();
        updatePartialIncrements();
    }

    void setBrightness (float value) noexcept
    {
        const float clamped = std::clamp (value, 0.0f, 1.0f);
        if (dspmath::changeTo (brightness, clamped))
            updatePartialLevels();
    }

    void setInharmonicity (float value) noexcept
    {
        const float clamped = std::clamp (value, 0.0f, 1.0f);
        if (dspmath::changeTo (inharmonicity, clamped))
            updatePartialIncrements();
    }

    void setDecay (float value) noexcept
    {
        if (dspmath::changeTo (decay, value))
            aimEnvelopes();
    }

    void trigger() noexcept
    {
        clock.start();
        for (size_t i = 0; i < phases.size(); ++i)
            phases[i] = std::fmod (static_cast<float> (3 + 7 * i) * 0.618034f, 1.0f);
        aimEnvelopes();
    }

    /** With c = -(8 - 6 · decay) · r, partial k weighs k^(brightness - 1) · exp((1 + (k - 1) · spread / 2) · c):
        that is the burst's amplitude exp(c) times exp(c · spread / 2) to the power k - 1. */
    float next() noexcept
    {
        if (! clock.running())
            return 0.0f;

        const float amplitude = amplitudeCurve.current();
        const float partialFall = partialFallCurve.current();
        amplitudeCurve.advance();
        partialFallCurve.advance();

        std::array<float, partialCount> falls {};
        falls[0] = amplitude;
        for (size_t i = 1; i < falls.size(); ++i)
            falls[i] = falls[i - 1] * partialFall;

        // Independent per partial, so the compiler can work on several partials at once.
        std::array<float, partialCount> weights {};
        std::array<float, partialCount> terms {};
        for (size_t i = 0; i < static_cast<size_t> (partialCount); ++i)
        {
            weights[i] = partialLevels[i] * falls[i];
            terms[i] = dspmath::sinCycles (phases[i]) * weights[i];
            phases[i] = advanceCycles (phases[i], partialIncrements[i]);
        }

        float sum = 0.0f;
        float weightSum = 0.0f;
        for (size_t i = 0; i < static_cast<size_t> (partialCount); ++i)
        {
            sum += terms[i];
            weightSum += weights[i];
        }

        if (weightSum > 0.001f)
            sum /= std::max (1.0f, weightSum);

        ++clock.position;
        return sum * amplitude;
    }

    float rate;
    static constexpr float fundamentalHz = 440.0f;
    static constexpr float decaySpread = 0.5f;
    float inharmonicity = 0.0f;
    float brightness = 0.5f;
    static constexpr float durationMs = 100.0f;
    float decay = 0.5f;
    bool isActive() const noexcept { return clock.active; }
    BurstClock clock;
    std::array<float, 16> phases {};

private:
    void aimEnvelopes() noexcept
    {
        if (! clock.active)
            return;

        const float rateOfFall = burstDecayRate (decay);
        amplitudeCurve.aim (rateOfFall, clock.position, clock.length);
        partialFallCurve.aim (rateOfFall * decaySpread * 0.5f, clock.position, clock.length);
    }

    /** 1 / k^(1 - brightness): 1/k at brightness 0, all equal at brightness 1. */
    void updatePartialLevels() noexcept
    {
        for (size_t i = 0; i < static_cast<size_t> (partialCount); ++i)
            partialLevels[i] = 1.0f / std::pow (static_cast<float> (i + 1), 1.0f - brightness);
    }

    /** Partial k moves k · 440 Hz stretched by sqrt(1 + 0.01 · inharmonicity · k²). */
    void updatePartialIncrements() noexcept
    {
        for (size_t i = 0; i < static_cast<size_t> (partialCount); ++i)
        {
            const auto k = static_cast<float> (i + 1);
            partialIncrements[i] = std::sqrt (1.0f + inharmonicity * 0.01f * k * k) * k * fundamentalHz / rate;
        }
    }

    std::array<float, partialCount> partialLevels {};
    std::array<float, partialCount> partialIncrements {};
    dspmath::DecayCurve amplitudeCurve;
    dspmath::DecayCurve partialFallCurve;
};

/** Band-passed noise. */
struct AirBurst
{
    explicit AirBurst (double sampleRate) : rate (static_cast<float> (sampleRate))
    {
        clock.length = dspmath::burstLengthInSamples (durationMs, sampleRate);
        updateCoefficients();
    }

    void setFrequency (float hz) noexcept
    {
        centreHz = std::clamp (hz, 100.0f, 8000.0f);
        updateCoefficients();
    }

    void setBandwidth (float value) noexcept
    {
        bandwidth = std::clamp (value, 0.0f, 1.0f);
        updateCoefficients();
    }

    void setDecay (float value) noexcept
    {
        if (dspmath::changeTo (decay, value))
            aimEnvelope();
    }

    void trigger() noexcept
    {
        clock.start();
        x1 = x2 = y1 = y2 = 0.0f;
        randomState = lcgStep (randomState);
        aimEnvelope();
    }

    float next() noexcept
    {
        if (! clock.running())
            return 0.0f;

        randomState = xorshift32 (randomState);
        const float x = uniformBipolar (randomState);
        const float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        const float out = y * envelope.current();
        envelope.advance();
        ++clock.position;
        return out;
    }

    /** Band-pass biquad with 0 dB at the centre; Q runs from 8 (bandwidth 0) to 0.5 (bandwidth 1).
        At low sample rates the centre can reach the Nyquist frequency, where sin(w) turns negative and
        the poles leave the unit circle, so the burst would grow into infinity and NaN; the centre is
        held at 0.45 times the sample rate, which leaves every rate from 17.8 kHz up unchanged. */
    void updateCoefficients() noexcept
    {
        const float w = std::min (centreHz, highestCentre * rate) * dspmath::twoPi / rate;
        const float q = (1.0f - bandwidth) * 7.5f + 0.5f;
        const float alpha = std::sin (w) / (2.0f * q);
        b0 = alpha / (1.0f + alpha);
        b1 = 0.0f;
        b2 = -alpha / (1.0f + alpha);
        a1 = -2.0f * std::cos (w) / (1.0f + alpha);
        a2 = (1.0f - alpha) / (1.0f + alpha);
    }

    float rate;
    static constexpr float highestCentre = 0.45f; // of the sample rate
    float centreHz = 2000.0f;
    float bandwidth = 0.5f;
    static constexpr float durationMs = 100.0f;
    float decay = 0.5f;
    bool isActive() const noexcept { return clock.active; }
    BurstClock clock;
    std::uint32_t randomState = 0xcafebabeu;
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
    dspmath::DecayCurve envelope;

private:
    void aimEnvelope() noexcept
    {
        if (clock.active)
            envelope.aim (6.0f - decay * 4.0f, clock.position, clock.length);
    }
};

/** A sine click whose pitch sweeps down toward its base pitch. */
struct ClickBurst
{
    explicit ClickBurst (double sampleRate) : rate (static_cast<float> (sampleRate))
    {
        clock.length = dspmath::burstLengthInSamples (durationMs, sampleRate);
    }

    void setPitch (float hz) noexcept { pitchHz = std::clamp (hz, 50.0f, 500.0f); }
    void setSweep (float value) noexcept { sweep = std::clamp (value, 0.0f, 1.0f); }

    void setDecay (float value) noexcept
    {
        if (dspmath::changeTo (decay, value))
        {
            if (clock.active)
                amplitude.aim ((1.0f - decay) * 8.0f + 4.0f, clock.position, clock.length);
        }
    }

    void trigger() noexcept
    {
        clock.start();
        phase = 0.0f;
        amplitude.aim ((1.0f - decay) * 8.0f + 4.0f, 0, clock.length);
        pitchFall.aim (8.0f, 0, clock.length);
    }

    /** The pitch starts at (1 + 4 · sweep) times pitchHz and falls toward it as exp(-8 · r). */
    float next() noexcept
    {
        if (! clock.running())
            return 0.0f;

        const float out = dspmath::sinCycles (phase) * amplitude.current();
        phase = advanceCycles (phase, (pitchFall.current() * sweep * 4.0f + 1.0f) * pitchHz / rate);
        amplitude.advance();
        pitchFall.advance();
        ++clock.position;
        return out;
    }

    float rate;
    float pitchHz = 150.0f;
    float sweep = 0.5f;
    static constexpr float durationMs = 30.0f;
    float decay = 0.3f;
    bool isActive() const noexcept { return clock.active; }
    BurstClock clock;
    float phase = 0.0f;
    dspmath::DecayCurve amplitude;
    dspmath::DecayCurve pitchFall;
};
} // namespace resynth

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
            case ResynthEngine::Noise:     noise.trigger(); break;
            case ResynthEngine::Impulse:   impulse.trigger(); break;
            case ResynthEngine::FM:        fm.trigger(); break;
            case ResynthEngine::Waveshape: waveshape.trigger(); break;
            case ResynthEngine::Additive:  additive.trigger(); break;
            case ResynthEngine::Air:       air.trigger(); break;
            case ResynthEngine::Click:     click.trigger(); break;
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
                case ResynthEngine::Noise:     done = addBurst (noise, samples, numSamples); break;
                case ResynthEngine::Impulse:   done = addBurst (impulse, samples, numSamples); break;
                case ResynthEngine::FM:        done = addBurst (fm, samples, numSamples); break;
                case ResynthEngine::Waveshape: done = addBurst (waveshape, samples, numSamples); break;
                case ResynthEngine::Additive:  done = addBurst (additive, samples, numSamples); break;
                case ResynthEngine::Air:       done = addBurst (air, samples, numSamples); break;
                case ResynthEngine::Click:     done = addBurst (click, samples, numSamples); break;
                default:                       voiceActive = false; break;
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
inline constexpr std::array<EngineParameter, numResynthEngines> firstEngineParameters {{
    engineParameter (ResynthEngine::Noise, &ModulatedParameters::noiseDurationMs, P::noiseDuration, &ResynthVoice::setNoiseDuration),
    engineParameter (ResynthEngine::Impulse, &ModulatedParameters::impFreq, P::impulseFrequency, &ResynthVoice::setImpulseFrequency),
    engineParameter (ResynthEngine::FM, &ModulatedParameters::fmRatio, P::fmRatio, &ResynthVoice::setFmRatio),
    engineParameter (ResynthEngine::Waveshape, &ModulatedParameters::waveshapeDrive, P::waveshapeDrive, &ResynthVoice::setWaveshapeDrive),
    engineParameter (ResynthEngine::Additive, &ModulatedParameters::additiveBrightness, P::additiveBrightness, &ResynthVoice::setAdditiveBrightness),
    engineParameter (ResynthEngine::Air, &ModulatedParameters::airFreq, P::airFrequency, &ResynthVoice::setAirFrequency),
    engineParameter (ResynthEngine::Click, &ModulatedParameters::clickPitch, P::clickPitch, &ResynthVoice::setClickPitch),
}};

/** The second parameter of every engine that has one (all but Noise); "Synth Param B" moves them. */
inline constexpr std::array<EngineParameter, numResynthEngines - 1> secondEngineParameters {{
    engineParameter (ResynthEngine::Impulse, &ModulatedParameters::impResonance, P::impulseResonance, &ResynthVoice::setImpulseResonance),
    engineParameter (ResynthEngine::FM, &ModulatedParameters::fmIndex, P::fmIndex, &ResynthVoice::setFmIndex),
    engineParameter (ResynthEngine::Waveshape, &ModulatedParameters::waveshapeTone, P::waveshapeTone, &ResynthVoice::setWaveshapeTone),
    engineParameter (ResynthEngine::Additive, &ModulatedParameters::additiveInharmonicity, P::additiveInharmonicity, &ResynthVoice::setAdditiveInharmonicity),
    engineParameter (ResynthEngine::Air, &ModulatedParameters::airBandwidth, P::airBandwidth, &ResynthVoice::setAirBandwidth),
    engineParameter (ResynthEngine::Click, &ModulatedParameters::clickSweep, P::clickSweep, &ResynthVoice::setClickSweep),
}};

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
