/*
 * A level bar whose position comes from a polled source and moves with its own ballistics. Each
 * tickAt() sanitises the level, applies silence detection from the optional active source, holds
 * peaks briefly, and then eases toward the level with a one-pole filter and rise/fall rate limits.
 * It repaints only when the shown level moves noticeably or crosses the silence threshold. Sources
 * may be set from any thread; repaints are only requested on the message thread.
 */
#include "editor/widgets/simple_vu_meter.h"

#include "editor/animation_helpers.h"
#include "editor/look_and_feel/palette.h"

#include <algorithm>
#include <cmath>

namespace
{
const juce::Colour backgroundColour (Palette::panel);

constexpr float defaultStepSeconds = 1.0f / 60.0f;
} // namespace

SimpleVUMeter::SimpleVUMeter()
{
    setOpaque (false);
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    // A starting clock means the first tick measures real elapsed time instead of using the
    // default step.
    lastTickMs = juce::Time::getMillisecondCounter();
}

SimpleVUMeter::~SimpleVUMeter()
{
    levelSource = nullptr;
    activeSource = nullptr;
}

void SimpleVUMeter::resetDisplay()
{
    // Counting as already quiet means a source that reports inactive shows zero from the first
    // tick.
    quietTicks = quietTicksToSilence;
    targetLevel = 0.0f;
    displayLevel = 0.0f;
    peakHoldLeft = 0.0f;
    // -1 lies below the silence threshold and far from any level, so the next tick always
    // repaints.
    lastPaintedLevel = -1.0f;
}

void SimpleVUMeter::repaintIfOnMessageThread()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        repaint();
}

void SimpleVUMeter::setLevelSources (std::function<float()> level, std::function<bool()> active)
{
    levelSource = std::move (level);
    activeSource = std::move (active);
    lastTickMs = juce::Time::getMillisecondCounter();
    resetDisplay();
    repaintIfOnMessageThread();
}

void SimpleVUMeter::clearLevelSources()
{
    levelSource = nullptr;
    activeSource = nullptr;
    resetDisplay();
    // A zero clock makes the next tick after new sources use the default 1/60 s step.
    lastTickMs = 0;
    repaintIfOnMessageThread();
}

void SimpleVUMeter::tick()
{
    tickAt (juce::Time::getMillisecondCounter());
}

void SimpleVUMeter::tickAt (juce::uint32 nowMs)
{
    if (! levelSource)
        return;

    // A hidden meter keeps its display but moves its clock, so showing it again
    // does not replay the time it was hidden.
    if (! isVisible())
    {
        lastTickMs = nowMs;
        return;
    }

    // The step is clamped to 0..0.25 s so a stalled timer cannot make the bar jump; the finiteness
    // check catches a NaN that std::clamp would pass through.
    float dt = lastTickMs != 0 ? (float) (nowMs - lastTickMs) * 0.001f : defaultStepSeconds;
    lastTickMs = nowMs;
    dt = std::clamp (dt, 0.0f, maxStepSeconds);
    if (! std::isfinite (dt))
        dt = defaultStepSeconds;

    float v = levelSource();
    if (! std::isfinite (v) || v < 0.0f)
        v = 0.0f;
    else if (v > 1.0f)
        v = 1.0f;

    if (activeSource)
    {
        // Silence needs an inactive source and a level at or below the threshold on three ticks in
        // a row; then the small residue is forced to exactly zero.
        if (activeSource() || v > silenceThreshold)
        {
            quietTicks = 0;
        }
        else
        {
            quietTicks = std::min (quietTicks + 1, quietTicksToSilence);
            if (quietTicks == quietTicksToSilence)
                v = 0.0f;
        }
    }
    else
    {
        quietTicks = 0;
    }

    targetLevel = v;

    if (v >= displayLevel)
    {
        // Any rise, or a steady level, rearms the 0.1 s hold; while the hold runs down, a falling
        // level is ignored and the bar stays put.
        peakHoldLeft = peakHoldSeconds;
    }
    else if (peakHoldLeft > 0.0f)
    {
        v = displayLevel;
        targetLevel = displayLevel;
        peakHoldLeft = std::max (0.0f, peakHoldLeft - dt);
    }

    const float tau = v > displayLevel ? attackSeconds : releaseSeconds;
    // Example at a 1/60 s step: attack gives k = 1 - exp(-0.417) ≈ 0.34, release gives k = 1 -
    // exp(-0.040) ≈ 0.039 of the remaining gap per tick.
    float k = 1.0f - std::exp (-dt / tau);
    if (! std::isfinite (k))
        k = 1.0f;
    k = std::clamp (k, 0.0f, 1.0f);

    float next = displayLevel + (v - displayLevel) * k;

    const float step = next - displayLevel;
    // At a 1/60 s step the bar may rise at most 0.4 and fall at most about 0.083 per tick.
    if (step > maxRisePerSecond * dt)
        next = displayLevel + maxRisePerSecond * dt;
    else if (step < -maxFallPerSecond * dt)
        next = displayLevel - maxFallPerSecond * dt;

    if (! std::isfinite (next))
        next = 0.0f;
    next = std::clamp (next, 0.0f, 1.0f);
    displayLevel = next;

    const bool silentNow = next <= silenceThreshold;
    const bool silentBefore = lastPaintedLevel <= silenceThreshold;

    // A change under 0.002 is not repainted unless it crosses the silence threshold.
    if (silentNow != silentBefore || std::abs (next - lastPaintedLevel) >= 0.002f)
    {
        lastPaintedLevel = next;
        repaint();
    }
}

void SimpleVUMeter::paint (juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();

    g.setColour (backgroundColour);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 3.0f);

    const float level = displayLevel;
    if (level < 0.0f)
        return;

    const float shownLevel = std::min (level, 1.0f);
    const float barHeight = h * shownLevel;
    if (shownLevel <= silenceThreshold || barHeight <= 0.5f)
        return;

    const juce::Rectangle<float> bar (0.0f, h - barHeight, w, barHeight);
    juce::Path path;
    path.addRoundedRectangle (bar, 3.0f);

    const float t = std::clamp (shownLevel, 0.0f, 1.0f);
    // The opacity follows a smoothstep curve from 0.18 toward 1.0; at half level it is 0.18 + 0.82
    // × 0.5 = 0.59.
    const float opacity = std::clamp (0.18f + 0.82f * t * t * (3.0f - 2.0f * t), 0.0f, 1.0f);
    const auto alpha = alphaByte (opacity);

    const auto red = juce::Colour (barColourTop).withAlpha (alpha);
    const auto white = juce::Colours::white.withAlpha (alpha);

    // The gradient spans the meter's full height, not the bar's: the bar is white and
    // turns red only where it reaches the top 24 pixels (solid red in the top 8).
    juce::ColourGradient gradient (red, w * 0.5f, 0.0f, white, w * 0.5f, h, false);
    const float span = std::max (h, 1.0f);
    gradient.addColour (std::clamp (8.0f / span, 0.0f, 1.0f), red);
    gradient.addColour (std::clamp (24.0f / span, 0.0f, 1.0f), white);

    juce::Graphics::ScopedSaveState state (g);
    // Clipping to the bar keeps the rounded path inside its own pixels while the gradient is laid
    // out over the whole meter.
    g.reduceClipRegion (bar.getSmallestIntegerContainer());
    g.setGradientFill (gradient);
    g.fillPath (path);
}
