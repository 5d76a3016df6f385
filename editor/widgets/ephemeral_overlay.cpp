/*
 * Animates a flat cover through its own component alpha. Each start call sets a mode, a phase
 * start time and alpha, and a fade-in or fade-out flag. tick then sends the work to tickFadeIn or
 * tickFadeOut, which interpolate the alpha and, when a phase ends, start the next phase or hide
 * the component, as the mode decides.
 */
#include "editor/widgets/ephemeral_overlay.h"

EphemeralOverlay::EphemeralOverlay()
{
    setInterceptsMouseClicks (false, false);
    setVisible (false);
    setAlpha (0.0f);
}

void EphemeralOverlay::trigger (int fadeInMillis, int fadeOutMillis, float peak, int repeats)
{
    mode = flash;
    // Example: trigger (50, 300, 0.2, 2) fades from 0 to 0.2 in 50 ms and back to 0 in 300 ms,
    // twice, then hides, about 700 ms in all.
    fadeInMs = juce::jmax (1, fadeInMillis);
    fadeOutMs = juce::jmax (1, fadeOutMillis);
    peakAlpha = juce::jlimit (0.0f, 1.0f, peak);
    repeatsLeft = juce::jmax (1, repeats);
    fadingOut = 0;
    phaseStartMs = juce::Time::getMillisecondCounter();
    phaseStartAlpha = 0.0f;

    setAlpha (0.0f);
    setVisible (true);
    toFront (false);
    repaint();
}

void EphemeralOverlay::fadeInAndHold (int fadeInMillis, float peak)
{
    mode = fadeInHold;
    // Unlike trigger, these values are used as given; a length of 0 or less finishes its phase on
    // the first tick.
    fadeInMs = fadeInMillis;
    fadeOutMs = 1;
    peakAlpha = peak;
    repeatsLeft = 1;
    fadingOut = 0;
    phaseStartMs = juce::Time::getMillisecondCounter();
    phaseStartAlpha = 0.0f;

    setAlpha (0.0f);
    setVisible (true);
    repaint();
}

void EphemeralOverlay::fadeOutAndHide (int fadeOutMillis)
{
    if (! isVisible() && ! (getAlpha() > 0.001f))
        return;

    mode = fadeOutHide;
    fadeInMs = 1;
    fadeOutMs = fadeOutMillis;
    repeatsLeft = 1;
    fadingOut = 1;
    phaseStartMs = juce::Time::getMillisecondCounter();
    // The fade starts from the alpha now shown, so it can cut into a flash or a hold partway.
    phaseStartAlpha = getAlpha();

    setVisible (true);
    repaint();
}

float EphemeralOverlay::phaseProgress (juce::uint32 nowMs, juce::uint32 startMs, int lengthMs) noexcept
{
    if (lengthMs <= 0)
        return 1.0f;

    const juce::uint32 elapsed = nowMs - startMs; // wraps correctly past 2^32
    return juce::jmin (1.0f, static_cast<float> (elapsed) / static_cast<float> (lengthMs));
}

void EphemeralOverlay::tick (juce::uint32 nowMs)
{
    if (! isVisible() && ! (getAlpha() > 0.001f))
        return;

    if (fadingOut == 0)
        tickFadeIn (nowMs);
    else
        tickFadeOut (nowMs);

    repaint();
}

void EphemeralOverlay::tickFadeIn (juce::uint32 nowMs)
{
    const auto t = phaseProgress (nowMs, phaseStartMs, fadeInMs);
    setAlpha (phaseStartAlpha + (peakAlpha - phaseStartAlpha) * t);

    if (t < 1.0f)
        return;

    // A flash turns at the peak and fades out from there; a hold keeps resetting the peak on each
    // later tick, since t stays at 1.
    if (mode == flash)
    {
        phaseStartAlpha = peakAlpha;
        fadingOut = 1;
        phaseStartMs = nowMs;
    }
    else if (mode == fadeInHold)
    {
        setAlpha (peakAlpha);
    }
}

void EphemeralOverlay::tickFadeOut (juce::uint32 nowMs)
{
    const auto t = phaseProgress (nowMs, phaseStartMs, fadeOutMs);
    // Linear from the start alpha to 0: halfway from 0.2 gives 0.1.
    setAlpha ((1.0f - t) * phaseStartAlpha);

    if (t < 1.0f)
        return;

    if (mode == flash)
    {
        // Each finished fade-out uses one repeat, and while any remain the flash restarts from
        // alpha 0.
        --repeatsLeft;

        if (repeatsLeft > 0)
        {
            phaseStartAlpha = 0.0f;
            fadingOut = 0;
            phaseStartMs = nowMs;
            setAlpha (0.0f);
            setVisible (true);
        }
        else
        {
            setAlpha (0.0f);
            setVisible (false);
        }
    }
    else if (mode == fadeOutHide)
    {
        setAlpha (0.0f);
        setVisible (false);
    }
}

void EphemeralOverlay::setFillColour (juce::Colour colour)
{
    fillColour = colour;
    repaint();
}

void EphemeralOverlay::setCornerRadius (float radius)
{
    cornerRadius = radius;
    repaint();
}

void EphemeralOverlay::setRoundedCorners (bool topLeft, bool topRight, bool bottomRight, bool bottomLeft)
{
    roundTopLeft = topLeft;
    roundTopRight = topRight;
    roundBottomRight = bottomRight;
    roundBottomLeft = bottomLeft;
    repaint();
}

void EphemeralOverlay::paint (juce::Graphics& g)
{
    g.setColour (fillColour);
    const auto area = getLocalBounds().toFloat();

    if (cornerRadius > 0.0f && (roundTopLeft || roundTopRight || roundBottomRight || roundBottomLeft))
    {
        juce::Path shape;
        shape.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                   cornerRadius, cornerRadius,
                                   roundTopLeft, roundTopRight, roundBottomLeft, roundBottomRight);
        g.fillPath (shape);
    }
    else
    {
        g.fillRect (area);
    }
}
