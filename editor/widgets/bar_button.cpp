/*
 * Implements the editor's flat text button. animateHover records a start amount, a target and a
 * start time and runs a 33 ms timer, whose ticks call advanceHover to move hoverAmount linearly
 * toward the target over 150 ms. paintButton reads hoverAmount to blend the fill, choosing the
 * filled or the plain painter by filledStyle. A right-button press goes to onRightClick and is
 * hidden from the base Button, together with its release, so it never clicks. The "menuHoverLock"
 * property pins every hover target at 1.
 */
#include "editor/widgets/bar_button.h"

#include <cmath>

namespace
{
const juce::Colour plainFill (Palette::raised);
const juce::Colour menuRowFillAtRest (Palette::menuRow);
const juce::Colour menuRowFillHovered (Palette::raised);
const juce::Colour plainTextDark (Palette::ink);
const juce::Colour plainTextLight (Palette::lightText);
const juce::Colour filledBackground (Palette::panel);

const juce::Identifier menuHoverLockProperty ("menuHoverLock");
const juce::Identifier roleProperty ("role");
} // namespace

BarButton::BarButton (const juce::String& name, const juce::Font& f)
    : juce::Button (name), font (f)
{
}

BarButton::~BarButton()
{
    // Stops the hover fade timer while the button is still whole.
    stopTimer();
}

//==============================================================================
void BarButton::setActive (bool shouldBeActive)
{
    if (active == shouldBeActive)
        return;

    active = shouldBeActive;
    repaint();
}

void BarButton::setRoundedCorners (bool topLeft, bool topRight, bool bottomRight, bool bottomLeft)
{
    roundTopLeft = topLeft;
    roundTopRight = topRight;
    roundBottomRight = bottomRight;
    roundBottomLeft = bottomLeft;
    repaint();
}

// These three only store the value and do not repaint, so the change shows on the next paint.
void BarButton::setCornerRadius (float radius)      { cornerRadius = radius; }
void BarButton::setFilledStyle()                    { filledStyle = true; }
void BarButton::enableAccentHover()                 { accentHover = true; }

void BarButton::setCustomColours (juce::Colour background, juce::Colour textColour)
{
    customBackgroundColour = background;
    customTextColour = textColour;
    useCustomColours = true;
    repaint();
}

void BarButton::setAutoContrastText (bool shouldAutoContrast)
{
    autoContrastText = shouldAutoContrast;
    repaint();
}

void BarButton::disableHoverOutline()
{
    hoverOutline = false;
    repaint();
}

//==============================================================================
bool BarButton::isMenuHoverLocked() const
{
    return static_cast<bool> (getProperties().getWithDefault (menuHoverLockProperty, false));
}

void BarButton::animateHover (float target)
{
    // While the menuHoverLock property is set, every fade becomes a fade in, so the hovered look
    // stays.
    if (isMenuHoverLocked())
        target = 1.0f;

    // The fade starts from the current amount: reversing at 0.4 fades from 0.4 to 0 over a full
    // 150 ms.
    hoverStart = hoverAmount;
    hoverTarget = juce::jlimit (0.0f, 1.0f, target);
    hoverStartMs = juce::Time::getMillisecondCounter();
    hoverAnimating = true;
    startTimer (hoverTimerMs);
}

void BarButton::fadeHoverIn()   { animateHover (1.0f); }
void BarButton::fadeHoverOut()  { animateHover (0.0f); }

void BarButton::resetHover()
{
    stopTimer();
    hoverAnimating = false;
    hoverAmount = 0.0f;
    hoverStart = 0.0f;
    hoverTarget = 0.0f;
    repaint();
}

void BarButton::timerCallback()
{
    // A hidden button stops its fade where it is, and hoverAmount keeps its partial value until
    // the next animateHover or resetHover.
    if (! isShowing())
    {
        stopTimer();
        hoverAnimating = false;
        return;
    }

    advanceHover (juce::Time::getMillisecondCounter());
}

void BarButton::advanceHover (juce::uint32 nowMs)
{
    // Unsigned subtraction keeps elapsed right across a counter wrap. Example: 75 ms into a fade
    // from 0 to 1 gives t 0.5 and hoverAmount 0.5, and with 33 ms ticks the fade ends on about the
    // fifth tick.
    const auto elapsed = nowMs - hoverStartMs;
    const auto t = juce::jlimit (0.0f, 1.0f, static_cast<float> (elapsed) / hoverFadeMs);
    hoverAmount = hoverStart + (hoverTarget - hoverStart) * t;

    if (t >= 1.0f)
    {
        // Snapping to the target drops any interpolation remainder.
        hoverAmount = hoverTarget;
        hoverAnimating = false;
        stopTimer();
    }

    repaint();
}

//==============================================================================
void BarButton::mouseEnter (const juce::MouseEvent& e)
{
    juce::Button::mouseEnter (e);
    animateHover (1.0f);
}

void BarButton::mouseExit (const juce::MouseEvent& e)
{
    juce::Button::mouseExit (e);

    if (! isMenuHoverLocked())
        animateHover (0.0f);
}

void BarButton::mouseDown (const juce::MouseEvent& e)
{
    animateHover (1.0f);

    // The base Button never sees this press, so it never goes down or clicks; rightClickPending
    // marks the matching release so that it is swallowed too.
    if (e.mods.isRightButtonDown())
    {
        rightClickPending = true;

        if (onRightClick)
            onRightClick (e);

        return;
    }

    rightClickPending = false;
    juce::Button::mouseDown (e);
}

void BarButton::mouseUp (const juce::MouseEvent& e)
{
    if (rightClickPending)
    {
        rightClickPending = false;
        return;
    }

    juce::Button::mouseUp (e);
}

bool BarButton::keyPressed (const juce::KeyPress&)
{
    // Keys travel on to the parents (the dialog host handles Return and Escape).
    return false;
}

//==============================================================================
float BarButton::getBrightness (juce::Colour c) noexcept
{
    // The weights sum to 1, so white gives 1.0. Pure green gives about 0.83 and counts as bright;
    // pure red gives about 0.49 and does not.
    const auto r = c.getFloatRed();
    const auto g = c.getFloatGreen();
    const auto b = c.getFloatBlue();
    return std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
}

juce::Path BarButton::makeButtonShape (juce::Rectangle<float> area, float radius) const
{
    juce::Path shape;

    // The framework takes the corner flags as top-left, top-right, bottom-left, bottom-right, so
    // the last two are passed swapped from the member order.
    if (radius <= 0.0f || ! (roundTopLeft || roundTopRight || roundBottomRight || roundBottomLeft))
        shape.addRectangle (area);
    else
        shape.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), radius, radius,
                                   roundTopLeft, roundTopRight, roundBottomLeft, roundBottomRight);

    return shape;
}

void BarButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto area = getLocalBounds().toFloat();

    if (filledStyle)
        paintFilled (g, area);
    else
        paintPlain (g, area);
}

void BarButton::paintFilled (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto base = useCustomColours ? customBackgroundColour : filledBackground;
    const auto baseText = useCustomColours ? customTextColour : juce::Colours::white;

    // The tint needs accent hover enabled, the "role" property equal to "shortcut" ignoring case,
    // and a background exactly equal to the accent ARGB.
    const bool shortcutAccent = accentHover
                             && getProperties()[roleProperty].toString().equalsIgnoreCase ("shortcut")
                             && base.getARGB() == accentColour;

    // Priority: the shortcut tint, then the accent, then white over a bright base, or the raised
    // colour over a dark one.
    const auto hoverColour = shortcutAccent ? juce::Colour (accentHoverTint)
                           : accentHover    ? juce::Colour (accentColour)
                           : isBright (base) ? juce::Colour (filledHoverOnBright)
                                             : juce::Colour (filledHoverOnDark);

    const auto fill = base.interpolatedWith (hoverColour, juce::jlimit (0.0f, 1.0f, hoverAmount));
    g.setColour (fill);
    g.fillPath (makeButtonShape (area, cornerRadius));

    auto textColour = lightText ? juce::Colours::white : baseText;
    // Contrast is judged on the blended fill, so the text can flip between black and white partway
    // through a fade.
    if (autoContrastText && ! lightText && ! shortcutAccent)
        textColour = isBright (fill) ? juce::Colours::black : juce::Colours::white;

    paintText (g, textColour);
}

void BarButton::paintPlain (juce::Graphics& g, juce::Rectangle<float> area)
{
    const bool enabled = isEnabled();
    // A disabled button ignores hoverAmount for the fill and always gets dark text.
    const auto t = enabled ? juce::jlimit (0.0f, 1.0f, hoverAmount) : 0.0f;

    const auto fill = hoverFill ? menuRowFillAtRest.interpolatedWith (menuRowFillHovered, t) : plainFill;
    g.setColour (fill);
    g.fillPath (makeButtonShape (area, cornerRadius));

    const bool light = lightText || getToggleState() || active;
    paintText (g, enabled && light ? plainTextLight : plainTextDark);

    // The outline appears only without the menu-row fill, while hoverOutline is on, and once the
    // fade passes 0.001.
    if (hoverFill || ! hoverOutline || ! (hoverAmount > 0.001f))
        return;

    auto outlineColour = autoContrastText ? (isBright (fill) ? juce::Colours::black : juce::Colours::white)
                                          : juce::Colours::white;
    // hoverAmount 0.5 gives an alpha of lround (127.5), which is 128.
    outlineColour = outlineColour.withAlpha (hoverAmount >= 1.0f
                                                 ? static_cast<juce::uint8> (255)
                                                 : static_cast<juce::uint8> (std::lround (hoverAmount * 255.0f)));

    // A half-pixel inset keeps the 1-pixel stroke inside the bounds, and the radius shrinks by the
    // same amount to follow the fill's curve.
    const juce::Rectangle<float> outlineArea (0.5f, 0.5f,
                                              juce::jmax (0.0f, area.getWidth() - 1.0f),
                                              juce::jmax (0.0f, area.getHeight() - 1.0f));
    g.setColour (outlineColour);
    g.strokePath (makeButtonShape (outlineArea, juce::jmax (0.0f, cornerRadius - 0.5f)),
                  juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void BarButton::paintText (juce::Graphics& g, juce::Colour colour)
{
    g.setFont (font);
    g.setColour (colour);

    // The inset comes off both sides, clamped at 0: a 100-pixel button with inset 12 draws its
    // text in 76 pixels starting at x 12.
    const auto inset = juce::jmax (0, textInset);
    const juce::Rectangle<int> textArea (textInset, 0, juce::jmax (0, getWidth() - inset - inset), getHeight());
    // The final true ends text that doesn't fit with an ellipsis.
    g.drawText (getButtonText(), textArea, textJustification, true);
}
