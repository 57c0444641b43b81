/*
 * Draws the engine selector row and turns clicks into engine-parameter changes. A timer fires
 * every refreshIntervalMs and moves per-node glow values toward the cycler's current engine. It
 * repaints only when the View snapshot (selected engine, cycling flag, active engine, glow)
 * differs from the one last painted. paint records that snapshot, draws the cycle indicator with
 * the active node's glow, and then draws every node. Parameter values are read through raw atomic
 * pointers that may be null; when they are, engine 0 and not cycling are assumed.
 */
#include "ui/EngineCyclerComponent.h"

#include "ui/Drawing.h"
#include "ui/Palette.h"

#include <cmath>

namespace ostrevane::orvenna::ui
{
namespace
{
constexpr int lastEngine = numEngineNodes - 1;

// A node lights within about seven ticks of the cycler reaching it, then fades by 8 % per tick.
constexpr float glowRise = 0.15f;
constexpr float glowFallKeep = 0.92f;
constexpr float glowVisible = 0.01f;

// The halo is 14 thin rings reaching 12 pixels beyond the node, with alpha decaying exponentially
// outward. At ring 7, alpha is exp(−1.3) × 0.18 ≈ 0.049 times the glow.
constexpr int haloRings = 14;
constexpr float haloSpread = 12.0f;
constexpr float haloFalloff = 2.6f;
constexpr float haloAlpha = 0.18f;

constexpr float selectedBrightening = 0.3f;
constexpr float unselectedBrightness = 0.38f;
constexpr float nodeOutlineThickness = 1.5f;
constexpr float minimumCyclingNameAlpha = 0.25f;

int clampEngine (int engine)
{
    return juce::jlimit (0, lastEngine, engine);
}
} // namespace

// getParameter and getRawParameterValue may give null when an ID is not in the tree, and every
// later use checks for that.
EngineCyclerComponent::EngineCyclerComponent (juce::AudioProcessorValueTreeState& tree,
                                              CyclePositionProvider cyclePositionProviderToUse)
    : cyclePositionProvider (std::move (cyclePositionProviderToUse)),
      engineParameter (tree.getParameter ("syn_engine")),
      engineValue (tree.getRawParameterValue ("syn_engine")),
      cyclingValue (tree.getRawParameterValue ("eng_cycle_en"))
{
    startTimer (refreshIntervalMs);
}

EngineCyclerComponent::~EngineCyclerComponent()
{
    stopTimer();
}

int EngineCyclerComponent::selectedEngine() const
{
    if (engineValue == nullptr)
        return 0;
    // Rounds the stored float and clamps it to 0–6, so 3.6 gives 4 and 9 gives 6.
    return clampEngine (static_cast<int> (std::lround (engineValue->load())));
}

bool EngineCyclerComponent::isCycling() const
{
    // The raw value is read as a switch: 0.5 or more means on.
    return cyclingValue != nullptr && cyclingValue->load() >= 0.5f;
}

int EngineCyclerComponent::activeEngine() const
{
    // The provider's answer is clamped as well; without a provider, the selected engine stands in.
    return cyclePositionProvider ? clampEngine (cyclePositionProvider()) : selectedEngine();
}

EngineCyclerComponent::View EngineCyclerComponent::currentView() const
{
    return { selectedEngine(), isCycling(), activeEngine(), glow };
}

void EngineCyclerComponent::timerCallback()
{
    const auto cycling = isCycling();
    const auto active = activeEngine();
    for (int engine = 0; engine < numEngineNodes; ++engine)
    {
        // Rising from zero, a node reaches full glow after 7 ticks, about 154 ms at 22 ms per
        // tick. Falling from 1, it takes about 56 ticks to drop under 0.01.
        auto& g = glow[static_cast<size_t> (engine)];
        if (cycling && engine == active)
            g = juce::jmin (1.0f, g + glowRise);
        else
            g = g < glowVisible ? 0.0f : glowFallKeep * g;
    }

    // Once the glow has settled and the engine stays put there is nothing new to draw.
    if (! (currentView() == paintedView))
        repaint();
}

void EngineCyclerComponent::paint (juce::Graphics& g)
{
    const EngineRowLayout layout (getWidth());
    // The snapshot is stored here rather than in the timer, so the timer compares against what was
    // actually drawn.
    paintedView = currentView();
    const auto& [selected, cycling, active, shownGlow] = paintedView;

    // The indicator only fills while cycling; otherwise just its outline ring shows.
    paintCycleIndicator (g, layout, cycling ? shownGlow[static_cast<size_t> (active)] : 0.0f);
    for (int engine = 0; engine < numEngineNodes; ++engine)
        paintNode (g, layout, engine, selected, cycling && engine == active);
}

void EngineCyclerComponent::paintCycleIndicator (juce::Graphics& g, const EngineRowLayout& layout, float indicatorGlow) const
{
    const auto ring = layout.indicatorBounds();
    g.setColour (palette::phosphor.withAlpha (0.72f));
    g.drawEllipse (ring, 1.5f);

    if (indicatorGlow <= glowVisible)
        return;

    // As the glow rises the inner dot grows and the halo ring closes in on the indicator.
    const auto spacing = 4.0f * (1.0f - indicatorGlow);
    // Example: a glow of 0.5 gives a spacing of 2, so the 18-pixel ring holds a 14-pixel dot with
    // the halo 4 pixels outside it.
    const auto dotSize = juce::jmax (0.0f, ring.getWidth() - 2.0f * spacing);
    g.setColour (palette::phosphorBright.withAlpha (0.55f * indicatorGlow));
    g.fillEllipse (ring.getX() + spacing, ring.getY() + spacing, dotSize, dotSize);
    g.setColour (palette::phosphorBright.withAlpha (0.34f * indicatorGlow));
    g.drawEllipse (ring.expanded (spacing + 2.0f), 2.0f);
}

void EngineCyclerComponent::paintNode (juce::Graphics& g, const EngineRowLayout& layout, int engine, int selected,
                                       bool isActiveCycling) const
{
    const auto index = static_cast<size_t> (engine);
    const auto node = layout.nodeBounds (engine);
    const auto isSelected = engine == selected;
    const juce::Colour base (engineNodeColours[index]);
    // The selected node is brightened and filled; the others are dimmed to 38 % brightness and
    // only outlined.
    const auto fill = isSelected ? base.brighter (selectedBrightening) : base.withMultipliedBrightness (unselectedBrightness);
    const auto nodeGlow = glow[index];

    // The halo follows the node's own glow, so a node the cycler has left fades out instead of
    // going dark at once.
    if (nodeGlow > glowVisible)
    {
        for (int ring = 0; ring < haloRings; ++ring)
        {
            const auto v = static_cast<float> (ring) / static_cast<float> (haloRings);
            g.setColour (palette::phosphor.withAlpha (std::exp (-haloFalloff * v) * haloAlpha * nodeGlow));
            g.drawEllipse (node.expanded (1.0f + haloSpread * v), 0.8f);
        }
    }

    g.setColour (fill);
    if (isSelected)
        g.fillEllipse (node);
    else
        g.drawEllipse (node, nodeOutlineThickness);

    g.setColour (isSelected ? palette::background : palette::textBright);
    g.setFont (makeFont (11.0f, true));
    g.drawText (engineNodeLabels[index].letter, layout.letterBounds (engine), juce::Justification::centred, true);

    if (! isSelected && ! isActiveCycling)
        return;

    // The selected node shows its name in plain text. The cycler's node shows its name in
    // phosphor, with alpha never below 0.25, so the name stays readable while the glow is still
    // low.
    const auto showsCyclingName = isActiveCycling && ! isSelected;
    g.setColour (showsCyclingName ? palette::phosphorBright.withAlpha (juce::jmax (nodeGlow, minimumCyclingNameAlpha))
                                  : palette::textBright);
    g.setFont (makeFont (9.0f));
    g.drawText (engineNodeLabels[index].name, layout.nameBounds (engine), juce::Justification::centred, true);
}

void EngineCyclerComponent::mouseUp (const juce::MouseEvent& event)
{
    // engineAt gives −1 for a click outside every hit box.
    const auto engine = EngineRowLayout (getWidth()).engineAt (event.position);
    if (engine < 0 || engineParameter == nullptr)
        return;

    // The engine index is a plain value; it is snapped to the parameter's range and normalised
    // because setValueNotifyingHost takes 0–1. The gesture brackets make the host see one discrete
    // change.
    const auto plainValue = engineParameter->getNormalisableRange().snapToLegalValue (static_cast<float> (engine));
    engineParameter->beginChangeGesture();
    engineParameter->setValueNotifyingHost (engineParameter->convertTo0to1 (plainValue));
    engineParameter->endChangeGesture();
}

} // namespace ostrevane::orvenna::ui
