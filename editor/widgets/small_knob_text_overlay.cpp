/*
 * A read-out that cross-fades between a knob's label and its value text. showValue() starts
 * showing the value at full alpha, refreshValue() updates it only while showing, and
 * releaseValue() starts a 1.5 s hold. tick() then fades the value out linearly over 150 ms and
 * returns to idle, and paint() draws the label at the opposite alpha.
 */
#include "editor/widgets/small_knob_text_overlay.h"

#include "editor/look_and_feel/fonts.h"

SmallKnobTextOverlay::SmallKnobTextOverlay()
{
    setOpaque (false);
    setInterceptsMouseClicks (false, false);
}

SmallKnobTextOverlay::~SmallKnobTextOverlay() = default;

void SmallKnobTextOverlay::configure (juce::Slider* knobToShow, const juce::String& labelText, int percentModeFlag)
{
    label = labelText;
    percentMode = percentModeFlag;
    repaint();
    knob = knobToShow;
}

void SmallKnobTextOverlay::showValue()
{
    // Showing always starts at full alpha, cutting off any hold or fade that was running.
    state = showing;
    valueAlpha = 1.0f;
    valueText = getValueText();
    repaint();
}

void SmallKnobTextOverlay::refreshValue()
{
    if (state != showing)
        return;

    valueText = getValueText();
    repaint();
}

void SmallKnobTextOverlay::releaseValue (juce::uint32 nowMs)
{
    // Release only applies after showValue, so a stray release leaves an idle or fading overlay
    // alone.
    if (state != showing)
        return;

    releaseMs = nowMs;
    state = released;
    valueText = getValueText();
    valueAlpha = 1.0f;
    repaint();
}

void SmallKnobTextOverlay::tick (juce::uint32 nowMs)
{
    if (state == released)
    {
        // Unsigned subtraction keeps the hold test correct when the counter wraps.
        if (nowMs - releaseMs < holdMs)
            return;

        // The fade starts from the current alpha, so it begins at 1 after a normal release.
        fadeStartAlpha = valueAlpha;
        state = fading;
        fadeStartMs = nowMs;
    }

    if (state != fading)
        return;

    const float t = juce::jlimit (0.0f, 1.0f, (float) (nowMs - fadeStartMs) / (float) fadeMs);
    // Linear fade; for example, 75 ms into the 150 ms fade gives alpha 0.5.
    valueAlpha = fadeStartAlpha * (1.0f - t);

    if (t >= 1.0f)
    {
        state = idle;
        valueAlpha = 0.0f;
    }

    repaint();
}

juce::String SmallKnobTextOverlay::getValueText() const
{
    if (knob == nullptr)
        return {};

    const double value = knob->getValue();
    // Percent mode and the fallback text both show the value rounded to a whole number.
    const int rounded = juce::roundToInt (value);

    if (percentMode != 0)
        return juce::String (rounded) + "%";

    if (knob->textFromValueFunction)
    {
        const auto text = knob->textFromValueFunction (value).trim();

        if (text.equalsIgnoreCase ("off"))
            return "OFF";

        // The formatter's text gets "hz" appended unless it already ends with it in any case;
        // "off" in any case becomes "OFF".
        return text.endsWithIgnoreCase ("hz") ? text : text + "hz";
    }

    return juce::String (rounded) + "hz";
}

void SmallKnobTextOverlay::paint (juce::Graphics& g)
{
    preloadEmbeddedTypefaces();

    g.setColour (juce::Colours::white);
    g.setFont (makeMontserratMediumFont (textHeight));

    // Label and value alphas always sum to 1, which gives the cross-fade.
    const float labelAlpha = juce::jlimit (0.0f, 1.0f, 1.0f - valueAlpha);
    const float valueAlphaClamped = juce::jlimit (0.0f, 1.0f, valueAlpha);
    const auto bounds = getLocalBounds();

    if (labelAlpha > drawThreshold)
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.setOpacity (labelAlpha);
        g.drawText (label, bounds, juce::Justification::centred, false);
    }

    if (valueAlphaClamped > drawThreshold)
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.setOpacity (valueAlphaClamped);
        // Falls back to a fresh value text when none is cached yet.
        g.drawText (valueText.isNotEmpty() ? valueText : getValueText(), bounds, juce::Justification::centred, false);
    }
}
