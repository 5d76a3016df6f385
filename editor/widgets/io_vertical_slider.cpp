/*
 * A vertical slider whose look-and-feel member takes the thumb radius and the track bounds from
 * getGeometry, the same geometry that paint and hitTest use, so the pointer maps onto the drawn
 * track. A caption square below the track shows the label and switches to the value text on a
 * press or drag. Mouse-up starts a hold, and repeated tickCaption calls with the millisecond
 * counter fade the value out and the label back in.
 */
#include "editor/widgets/io_vertical_slider.h"

#include "editor/animation_helpers.h"
#include "editor/look_and_feel/fonts.h"
#include "editor/look_and_feel/palette.h"

#include <algorithm>

namespace
{
const juce::Colour trackColour (Palette::panel);
} // namespace

juce::String stripNegativeZero (const juce::String& text)
{
    // "-0.0" becomes "0.0" and "-0 dB" becomes "0 dB", while "-0.5" and "-.0" stay as they are.
    if (! text.startsWithChar ('-'))
        return text;

    bool sawZero = false;

    for (int i = 1; i < text.length(); ++i)
    {
        const auto c = text[i];

        if (c >= '1' && c <= '9')
            return text;

        if (c == '0')
            sawZero = true;
        else if (c != '.' && c != ',')
            break;
    }

    if (! sawZero || text[1] != '0')
        return text;

    return text.substring (1);
}

//==============================================================================
int IOVerticalSlider::IoInteractionLnf::getSliderThumbRadius (juce::Slider& slider)
{
    if (auto* io = dynamic_cast<IOVerticalSlider*> (&slider))
        return io->getGeometry().thumbRadius;

    return juce::LookAndFeel_V4::getSliderThumbRadius (slider);
}

juce::Slider::SliderLayout IOVerticalSlider::IoInteractionLnf::getSliderLayout (juce::Slider& slider)
{
    juce::Slider::SliderLayout layout;

    if (auto* io = dynamic_cast<IOVerticalSlider*> (&slider))
    {
        const auto geometry = io->getGeometry();
        // Full width, but vertically only the track, with no text box: the minimum maps to the
        // track's bottom and the maximum to its top, as paint draws them.
        layout.sliderBounds = { 0, geometry.trackTop, slider.getWidth(), geometry.trackHeight };
    }
    else
    {
        layout.sliderBounds = slider.getLocalBounds();
    }

    return layout;
}

//==============================================================================
IOVerticalSlider::IOVerticalSlider (juce::String labelText)
    : label (std::move (labelText))
{
    setLookAndFeel (&interactionLnf);
    setSliderStyle (juce::Slider::LinearVertical);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setWantsKeyboardFocus (false);
    setMouseDragSensitivity (dragPixels);
    // An owner that assigns onValueChange replaces this repaint.
    onValueChange = [this] { repaint(); };
}

IOVerticalSlider::~IOVerticalSlider()
{
    // The look-and-feel is a member: detach it before it goes away.
    setLookAndFeel (nullptr);
}

void IOVerticalSlider::setThumbSize (int newThumbSize)
{
    thumbSize = newThumbSize;
    // The framework caches the track region from the layout; refresh it so that the
    // pointer keeps mapping onto the track that paint() draws.
    resized();
    repaint();
}

IOVerticalSlider::Geometry IOVerticalSlider::getGeometry() const noexcept
{
    const int w = getWidth();
    const int h = getHeight();
    const int t = thumbSize;

    Geometry geometry;
    // Example with width 60, height 200, thumbSize 16 and captionSize 40: thumb radius 14, zone
    // 160, track top 14, track height 146 - 16 = 130, and a track 8 wide at x 26. The mins keep
    // each value at 0 or more when the component is shorter than the caption.
    geometry.thumbRadius = std::max (2, juce::roundToInt (0.75f * (float) t) + 2);
    geometry.zone = h - std::min (h, captionSize);
    geometry.trackTop = std::min (geometry.zone, geometry.thumbRadius);

    const int belowTop = geometry.zone - geometry.trackTop;
    geometry.trackHeight = belowTop - std::min (belowTop, std::max (geometry.thumbRadius, t));

    const float trackWidth = (float) t * 0.5f;
    geometry.track = { ((float) w - trackWidth) * 0.5f, (float) geometry.trackTop,
                       trackWidth, (float) geometry.trackHeight };
    return geometry;
}

void IOVerticalSlider::tickCaption (juce::uint32 nowMs)
{
    const auto elapsed = nowMs - captionPhaseStartMs;
    const auto fadeProgress = [elapsed]
    {
        return juce::jlimit (0.0f, 1.0f, (float) elapsed / (float) captionFadeMs);
    };

    // The interacting and idle phases do nothing, so the value text stays while the pointer is
    // down.
    switch (captionPhase)
    {
        case holding:
            if (elapsed >= captionHoldMs)
            {
                captionPhase = fadingOut;
                captionPhaseStartMs = nowMs;
            }
            break;

        case fadingOut:
        {
            const float t = fadeProgress();
            captionAlpha = 1.0f - t;
            repaint();

            if (t >= 1.0f)
            {
                // The value text swaps for the label at alpha 0, and the label then fades in over
                // the same length.
                showValueText = false;
                captionPhase = labelFadingIn;
                captionPhaseStartMs = nowMs;
            }
            break;
        }

        case labelFadingIn:
        {
            const float t = fadeProgress();
            captionAlpha = t;
            repaint();

            if (t >= 1.0f)
                captionPhase = idle;
            break;
        }

        default:
            break;
    }
}

void IOVerticalSlider::showInteractionCaption()
{
    showValueText = true;
    captionAlpha = 1.0f;
    captionPhase = interacting;
    repaint();
}

void IOVerticalSlider::mouseDown (const juce::MouseEvent& e)
{
    const bool fine = e.mods.isShiftDown();
    setMouseDragSensitivity (fine ? fineDragPixels : dragPixels);
    // With Shift the value must not jump to the pointer; it moves relative to the press.
    setSliderSnapsToMousePosition (! fine);
    juce::Slider::mouseDown (e);
    showInteractionCaption();
}

void IOVerticalSlider::mouseDrag (const juce::MouseEvent& e)
{
    setMouseDragSensitivity (e.mods.isShiftDown() ? fineDragPixels : dragPixels);

    // Only an enabled slider moves, but the caption shows either way.
    if (isEnabled())
        juce::Slider::mouseDrag (e);

    showInteractionCaption();
}

void IOVerticalSlider::mouseUp (const juce::MouseEvent& e)
{
    juce::Slider::mouseUp (e);
    setSliderSnapsToMousePosition (true);
    captionPhase = holding;
    // The hold is timed from the release.
    captionPhaseStartMs = juce::Time::getMillisecondCounter();
}

bool IOVerticalSlider::hitTest (int x, int y)
{
    const auto geometry = getGeometry();
    // Hits span the full width and run from one thumb radius above the track to one below it,
    // which is y 0 to 157 in the example; the caption is not a hit.
    const int top = geometry.trackTop - geometry.thumbRadius;
    const int height = std::max (geometry.trackHeight + 2 * geometry.thumbRadius, 0);

    return x >= 0 && x < std::max (getWidth(), 0) && y >= top && y < top + height;
}

void IOVerticalSlider::paint (juce::Graphics& g)
{
    const auto geometry = getGeometry();
    const int w = getWidth();
    const int h = getHeight();

    // The track itself stays invisible: the meter behind the slider is the visible track.
    g.setColour (trackColour.withAlpha ((juce::uint8) 0));
    g.fillRoundedRectangle (geometry.track, 3.0f);

    const double range = getMaximum() - getMinimum();
    // An empty or inverted range puts the thumb at the bottom.
    const float p = range > 0.0 ? (float) juce::jlimit (0.0, 1.0, (getValue() - getMinimum()) / range)
                                : 0.0f;

    const float d = 1.5f * (float) thumbSize;
    const int cx = w / 2;
    const float cxf = (float) cx;
    const float thumbX = cxf - d * 0.5f;
    const float trackHeight = (float) geometry.trackHeight;
    // The thumb's centre sits at trackTop + trackHeight × (1 - p); with the example geometry, p
    // 0.5 puts it at y 79.
    const float thumbY = (float) geometry.trackTop + trackHeight - p * trackHeight - d * 0.5f;
    const float shadowWidth = 1.35f * d;
    const float shadowHeight = 0.45f * d;
    const int cy = juce::roundToInt (thumbY + d * 0.5f);

    {
        juce::Graphics::ScopedSaveState state (g);
        // Each shadow ellipse is clipped to its own side of the thumb's centre line: a faint one
        // fading upward and a stronger one fading downward. The thumb covers them afterwards.
        g.reduceClipRegion (0, 0, w, cy);
        const float y0 = thumbY - 0.8f * shadowHeight;
        g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.05f), cxf, y0 + shadowHeight,
                                                 juce::Colours::transparentBlack, cxf, y0, false));
        g.fillEllipse (cxf - shadowWidth * 0.5f, y0, shadowWidth, shadowHeight);
    }

    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (0, cy, w, h - cy);
        const float y1 = thumbY + d - 0.2f * shadowHeight;
        g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.4f), cxf, y1,
                                                 juce::Colours::transparentBlack, cxf, y1 + shadowHeight, false));
        g.fillEllipse (cxf - shadowWidth * 0.5f, y1, shadowWidth, shadowHeight);
    }

    g.setColour (juce::Colours::white);
    g.fillEllipse (thumbX, thumbY, d, d);

    g.setFont (makeMontserratMediumFont (18.0f));
    g.setColour (juce::Colours::white.withAlpha (alphaByte (captionAlpha)));

    const auto text = showValueText ? stripNegativeZero (getTextFromValue (getValue())) : label;
    const int captionX = (w - captionSize) / 2;
    // With a height of at least captionSize the first term is 0, so the square starts thumbSize
    // above the zone: y 144 in the example, the track's bottom.
    const int captionY = (std::min (h, captionSize) - captionSize) / 2 - thumbSize + geometry.zone;
    g.drawText (text, juce::Rectangle<int> (captionX, captionY, captionSize, captionSize),
                juce::Justification::centred, false);
}
