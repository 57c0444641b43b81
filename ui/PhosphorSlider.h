#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>

namespace ostrevane::orvenna::ui
{

/** One recently touched knob position. */
struct TrailPoint
{
    float proportion = 0.0f; // position on the knob, 0..1
    double timeMs = 0.0;     // millisecond clock when captured
};

/** A dot is hidden for its first moments, while the pointer still covers it, then fades out. */
inline constexpr double trailHiddenMs = 20.0;
inline constexpr double trailLifetimeMs = 500.0;

inline bool isTrailPointVisible (double ageMs)
{
    return ageMs > trailHiddenMs && ageMs < trailLifetimeMs;
}

/** 1 for a brand-new point, falling linearly to 0 at the end of its lifetime. */
inline float trailFade (double ageMs)
{
    return static_cast<float> (1.0 - ageMs / trailLifetimeMs);
}

/** A millisecond counter; the real one unless a test supplies its own. */
using MillisecondClock = std::function<double()>;

/** The plug-in's knob: a rotary slider with an emphasis for the main controls and a short-lived
    trail of the positions it was dragged through. PhosphorLookAndFeel draws both. */
class PhosphorSlider : public juce::Slider, private juce::Timer
{
public:
    enum class Emphasis : std::int32_t
    {
        standard = 0,
        primary = 1
    };

    static constexpr int trailLength = 12;
    static constexpr double minimumCaptureSpacingMs = 35.0;
    static constexpr int trailRepaintIntervalMs = 16;

    using Trail = std::array<TrailPoint, trailLength>;

    PhosphorSlider();
    explicit PhosphorSlider (MillisecondClock clockToUse);

    void setEmphasis (Emphasis newEmphasis);
    Emphasis getEmphasis() const;

    /** The latest captured points in storage order (a ring, not sorted by age). */
    const Trail& getTrail() const;

    /** The clock the trail is stamped with; the look-and-feel ages the dots by it. */
    double currentTimeMs() const;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    friend struct WidgetTestAccess;

    void timerCallback() override;
    void captureTrailPoint();

    MillisecondClock clock;
    Trail trail {};
    int writeIndex = 0;
    double lastCaptureTimeMs = 0.0;
    Emphasis emphasis = Emphasis::standard;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PhosphorSlider)
};

} // namespace ostrevane::orvenna::ui
