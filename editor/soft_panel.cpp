/*
 * Draws frosted, rounded panels with soft drop shadows. An in-place stack blur runs a horizontal
 * pass and then a vertical pass over an image, using precomputed multiply/shift tables in place of
 * division. A shadow is made by filling a rounded rectangle on a transparent, padded ARGB image
 * and blurring it. The result is cached for the life of the process in a map keyed by size, corner
 * radius, blur and colour. drawSoftPanel clips to the panel shape, lays down two cached shadows,
 * then the gradient fill, a top sheen, a bottom shade and an outline. Two functions build the
 * preset styles.
 */
#include "editor/soft_panel.h"

#include <array>
#include <map>

//==============================================================================
bool ShadowCacheKey::operator< (const ShadowCacheKey& other) const noexcept
{
    // The fields are compared in a fixed lexicographic order, so std::map treats two keys as the
    // same only when all five fields match.
    if (width != other.width)                                   return width < other.width;
    if (height != other.height)                                 return height < other.height;
    if (cornerRadiusHundredths != other.cornerRadiusHundredths) return cornerRadiusHundredths < other.cornerRadiusHundredths;
    if (blurRadius != other.blurRadius)                         return blurRadius < other.blurRadius;
    return colour < other.colour;
}

//==============================================================================
namespace
{
// The tables have 255 entries (indices 0 to 254), so 254 is the largest radius they can serve.
constexpr int maxBlurRadius = 254;
// The ring holds 2r + 1 pixels. At the maximum radius that is 509 pixels per channel.
constexpr int maxStackSize = 2 * maxBlurRadius + 1;

// The standard stack-blur tables: shift = floor (log2 ((r + 1)^2)) + 9 and
// multiplier = ceil (2^shift / (r + 1)^2), so (sum * mul) >> shift ~ sum / (r + 1)^2
// and 255 * (r + 1)^2 * mul still fits in 32 bits.
struct StackBlurTables
{
    std::array<juce::uint16, 255> mul {};
    std::array<juce::uint8, 255> shr {};

    constexpr StackBlurTables()
    {
        for (int r = 0; r < 255; ++r)
        {
            // For a radius r, the triangular kernel has weights 1 to r+1 and back to 1, and these
            // weights sum to (r + 1)^2.
            const auto divisor = static_cast<juce::uint32> ((r + 1) * (r + 1));
            // The loop leaves log2 as floor(log2(divisor)). For r = 2, divisor 9 gives log2 = 3.
            int log2 = 0;
            while ((divisor >> (log2 + 1)) != 0)
                ++log2;

            const auto shift = log2 + 9;
            // This is a ceiling division. For r = 1, the shift is 2 + 9 = 11 and mul = 2048 / 4 =
            // 512, which is exact. For r = 2, the shift is 12 and mul = ceil(4096 / 9) = 456.
            // Because divisor >= 2^log2, mul never exceeds 513, so it fits in uint16.
            mul[static_cast<size_t> (r)] = static_cast<juce::uint16> (((1u << shift) + divisor - 1) / divisor);
            shr[static_cast<size_t> (r)] = static_cast<juce::uint8> (shift);
        }
    }
};

// A constexpr constructor, so the tables are filled at compile time with no startup cost.
constexpr StackBlurTables stackBlurTables;

/** Blurs one line of n pixels (each of `channels` bytes, `step` bytes apart) in place.
    Reads run r + 1 pixels ahead of the writes, so the line needs no copy. */
template <int channels>
void stackBlurLine (juce::uint8* line, int n, int step, int r, juce::uint32* stack)
{
    // The window covers 2r + 1 pixels, and the ring buffer stack holds exactly that many entries
    // per channel.
    const auto div = 2 * r + 1;
    const auto mul = static_cast<juce::uint32> (stackBlurTables.mul[static_cast<size_t> (r)]);
    const auto shr = static_cast<juce::uint32> (stackBlurTables.shr[static_cast<size_t> (r)]);
    const auto last = n - 1;

    auto pixel = [line, step] (int index) { return line + static_cast<ptrdiff_t> (index) * step; };

    constexpr auto n0 = static_cast<size_t> (channels);
    juce::uint32 sum[n0] {}, sumIn[n0] {}, sumOut[n0] {};

    const auto* first = pixel (0);
    // The left half of the window, including the centre, is seeded with pixel 0 repeated r + 1
    // times. Their weights are 1 to r+1, so the edge is extended rather than faded to black.
    for (int i = 0; i <= r; ++i)
    {
        for (int c = 0; c < channels; ++c)
        {
            const juce::uint32 v = first[c];
            stack[i * channels + c] = v;
            sum[c] += v * static_cast<juce::uint32> (i + 1);
            sumOut[c] += v;
        }
    }

    // The right half takes pixels 1 to r with weights r down to 1. jmin repeats the last pixel
    // when the line is shorter than r.
    for (int i = 1; i <= r; ++i)
    {
        const auto* p = pixel (juce::jmin (i, last));
        for (int c = 0; c < channels; ++c)
        {
            const juce::uint32 v = p[c];
            stack[(r + i) * channels + c] = v;
            sum[c] += v * static_cast<juce::uint32> (r + 1 - i);
            sumIn[c] += v;
        }
    }

    // The centre of the window sits at ring index r.
    int stackPointer = r;

    for (int x = 0; x < n; ++x)
    {
        auto* out = pixel (x);
        for (int c = 0; c < channels; ++c)
            out[c] = static_cast<juce::uint8> ((sum[c] * mul) >> shr);

        for (int c = 0; c < channels; ++c)
            sum[c] -= sumOut[c];

        // This is (stackPointer - r) modulo div: the ring slot of the oldest, leftmost pixel,
        // which is overwritten next.
        auto stackStart = stackPointer + div - r;
        if (stackStart >= div)
            stackStart -= div;

        auto* oldest = stack + stackStart * channels;
        // Reads r + 1 pixels ahead, clamped to the last pixel, so the right edge repeats the final
        // pixel.
        const auto* incoming = pixel (juce::jmin (x + r + 1, last));

        for (int c = 0; c < channels; ++c)
        {
            sumOut[c] -= oldest[c];
            oldest[c] = incoming[c];
            sumIn[c] += incoming[c];
            // Adding the updated incoming sum raises the weight of every right-half pixel by one,
            // including the pixel just added.
            sum[c] += sumIn[c];
        }

        if (++stackPointer >= div)
            stackPointer = 0;

        // The new centre pixel moves from the incoming half to the outgoing half, so the two sums
        // stay balanced for the next step.
        const auto* current = stack + stackPointer * channels;
        for (int c = 0; c < channels; ++c)
        {
            sumOut[c] += current[c];
            sumIn[c] -= current[c];
        }
    }
}

template <int channels>
void stackBlur (juce::Image& image, int radius)
{
    // An invalid image or a radius of 0 or less leaves the pixels untouched.
    if (! image.isValid() || radius < 1)
        return;

    // The clamp keeps the table lookups and the fixed stack buffer in range. A radius of 1000
    // blurs as 254.
    const auto r = juce::jmin (radius, maxBlurRadius);
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);

    // Fixed buffer on the stack: the blur allocates nothing whatever the radius.
    std::array<juce::uint32, static_cast<size_t> (maxStackSize * channels)> stack;

    // Rows first: pixels are pixelStride bytes apart. The same buffer is reused for every line
    // because each line reseeds it.
    for (int y = 0; y < data.height; ++y)
        stackBlurLine<channels> (data.getLinePointer (y), data.width, data.pixelStride, r, stack.data());

    // Then columns, starting at each column's top pixel and stepping lineStride bytes per pixel.
    for (int x = 0; x < data.width; ++x)
        stackBlurLine<channels> (data.getPixelPointer (x, 0), data.height, data.lineStride, r, stack.data());
}

// Entries are never erased, so references handed out by getShadowImage stay valid.
std::map<ShadowCacheKey, juce::Image>& getShadowCache()
{
    // Never freed: the cache only has to outlive every editor.
    static auto* cache = new std::map<ShadowCacheKey, juce::Image>();
    return *cache;
}
} // namespace

juce::uint16 getStackBlurMultiplier (int radius)
{
    // Any int maps into the table. For example, -5 reads entry 0 and 1000 reads entry 254.
    return stackBlurTables.mul[static_cast<size_t> (juce::jlimit (0, maxBlurRadius, radius))];
}

juce::uint8 getStackBlurShift (int radius)
{
    return stackBlurTables.shr[static_cast<size_t> (juce::jlimit (0, maxBlurRadius, radius))];
}

// The template argument is the number of bytes per pixel that stackBlurLine steps through for each
// format.
void stackBlurARGB (juce::Image& image, int radius)          { stackBlur<4> (image, radius); }
void stackBlurRGB (juce::Image& image, int radius)           { stackBlur<3> (image, radius); }
void stackBlurSingleChannel (juce::Image& image, int radius) { stackBlur<1> (image, radius); }

//==============================================================================
juce::Image makeShadowImage (int width, int height, float cornerRadius, juce::Colour colour, int blurRadius)
{
    const auto w = juce::jmax (1, width);
    const auto h = juce::jmax (1, height);
    // The padding leaves room for the blur to fade out. A blur of 52 gives a pad of 110, and a
    // blur of 0 or less still gives a pad of 6.
    const auto pad = juce::jmax (6, 2 * blurRadius + 6);

    // Passing true clears the image to transparent, so only the filled shape carries alpha.
    juce::Image image (juce::Image::ARGB, w + 2 * pad, h + 2 * pad, true, juce::NativeImageType());

    {
        // This inner scope ends the Graphics context before the blur reads and writes the same
        // pixels.
        juce::Graphics g (image);
        g.setColour (colour);
        g.fillRoundedRectangle (static_cast<float> (pad), static_cast<float> (pad),
                                static_cast<float> (w), static_cast<float> (h), cornerRadius);
    }

    if (image.isValid() && image.getWidth() > 0 && image.getHeight() > 0 && blurRadius > 0)
    {
        // Any positive blur below 2 is raised to 2.
        const auto radius = juce::jlimit (2, maxBlurRadius, blurRadius);

        switch (image.getFormat())
        {
            case juce::Image::ARGB:           stackBlurARGB (image, radius); break;
            case juce::Image::RGB:            stackBlurRGB (image, radius); break;
            case juce::Image::SingleChannel:  stackBlurSingleChannel (image, radius); break;
            case juce::Image::UnknownFormat:
            default:                          break;
        }
    }

    return image;
}

const juce::Image& getShadowImage (int width, int height, float cornerRadius, juce::Colour colour, int blurRadius)
{
    auto& cache = getShadowCache();

    // Inputs are normalised before the lookup, so equivalent calls share one entry. A corner
    // radius of 18.0 is stored as 1800, a blur of 0 as 2, and a width of -3 as 1.
    const ShadowCacheKey key { juce::jmax (1, width),
                               juce::jmax (1, height),
                               juce::roundToInt (cornerRadius * 100.0f),
                               juce::jmax (2, blurRadius),
                               static_cast<int> (colour.getARGB()) };

    if (auto found = cache.find (key); found != cache.end())
        return found->second;

    // The normalised blur is passed on, so a requested blur of 0 still yields an image blurred
    // with radius 2.
    auto image = makeShadowImage (key.width, key.height, cornerRadius, colour, key.blurRadius);
    // emplace returns the stored element. std::map references survive later inserts, so the
    // returned reference stays usable.
    return cache.emplace (key, std::move (image)).first->second;
}

size_t getShadowCacheSize()
{
    return getShadowCache().size();
}

void drawPanelShadow (juce::Graphics& g, juce::Rectangle<float> bounds, float cornerRadius,
                      juce::Colour colour, int blurRadius, float spread, float offsetY)
{
    // A fully transparent colour would draw nothing, so nothing is looked up or cached.
    if (colour.getAlpha() == 0)
        return;

    const auto r = juce::jmax (2, blurRadius);
    // This must match makeShadowImage's padding for the same normalised blur. For r >= 2, jmax(6,
    // 2r + 6) is always 2r + 6.
    const auto pad = 2 * r + 6;

    // The shadow grows by spread on each side. A 200-wide panel with a spread of 8 gives 216, and
    // a negative total collapses to 1.
    const auto sw = juce::jmax (1, juce::roundToInt (juce::jmax (0.0f, bounds.getWidth() + 2.0f * spread)));
    const auto sh = juce::jmax (1, juce::roundToInt (juce::jmax (0.0f, bounds.getHeight() + 2.0f * spread)));

    const auto& image = getShadowImage (sw, sh, cornerRadius, colour, blurRadius);

    // Subtracting the pad puts the filled shape at bounds.x - spread. With x = 20, spread = 8 and
    // r = 52, ix is 20 - 8 - 110 = -98.
    const auto ix = juce::roundToInt (bounds.getX() - spread) - pad;
    // offsetY moves only the vertical position, so a positive value drops the shadow below the
    // panel.
    const auto iy = juce::roundToInt (bounds.getY() - spread + offsetY) - pad;

    if (image.isNull() || g.getClipBounds().isEmpty())
        return;

    // The image is an alpha mask filled with the current brush.
    g.drawImageAt (image, ix, iy, true);
}

//==============================================================================
void drawSoftPanel (juce::Graphics& g, juce::Rectangle<float> bounds, const PanelStyle& style)
{
    const auto x = bounds.getX();
    const auto y = bounds.getY();
    const auto w = bounds.getWidth();
    const auto h = bounds.getHeight();

    juce::Path panelShape;
    panelShape.addRoundedRectangle (bounds, style.cornerRadius);

    juce::Graphics::ScopedSaveState saved (g);
    // Every following drawing call, including both shadows, is confined to the rounded panel.
    // ScopedSaveState restores the clip when the function returns.
    g.reduceClipRegion (panelShape);

    // The shadows are drawn before the fill, so they show only through the translucent fill
    // colours.
    drawPanelShadow (g, bounds, style.cornerRadius, style.shadowColour1, style.shadowRadius1,
                     style.shadowSpread1, style.shadowOffsetY1);
    drawPanelShadow (g, bounds, style.cornerRadius, style.shadowColour2, style.shadowRadius2,
                     style.shadowSpread2, style.shadowOffsetY2);

    // The gradient runs vertically, from fillTopColour at the top edge to fillBottomColour at the
    // bottom edge.
    g.setGradientFill (juce::ColourGradient (style.fillTopColour, x, y, style.fillBottomColour, x, y + h, false));
    g.fillRoundedRectangle (bounds, style.cornerRadius);

    // The inner area is inset by 1.5 on every side. Width and height are clamped to 0, so a panel
    // narrower than 3 gets no sheen or shade width.
    const auto ix = x + 1.5f;
    const auto iy = y + 1.5f;
    const auto iw = juce::jmax (0.0f, w - 3.0f);
    const auto ih = juce::jmax (0.0f, h - 3.0f);
    const auto cx = ix + iw * 0.5f;

    // The sheen covers the top 46% of the panel and fades to transparent. For h = 100, that is 46.
    const auto sheenHeight = juce::jmin (ih, 0.46f * h);
    g.setGradientFill (juce::ColourGradient (style.sheenColour, cx, iy,
                                             style.sheenColour.withAlpha (static_cast<juce::uint8> (0)),
                                             cx, iy + sheenHeight, false));
    g.fillRect (juce::Rectangle<float> (ix, iy, iw, sheenHeight));

    const auto shadeHeight = juce::jmin (ih, 0.52f * h);
    // The shade covers the bottom 52%, darkening toward the bottom edge. For h = 100, ih is 97, so
    // shadeY = iy + 45 and the shade overlaps the sheen by 1.
    const auto shadeY = iy + ih - shadeHeight;
    g.setGradientFill (juce::ColourGradient (style.shadeColour.withAlpha (static_cast<juce::uint8> (0)), cx, shadeY,
                                             style.shadeColour, cx, shadeY + shadeHeight, false));
    g.fillRect (juce::Rectangle<float> (ix, shadeY, iw, shadeHeight));

    g.setColour (style.outlineColour);
    // Insetting by half a pixel places a 1-pixel line on whole pixels inside the clip.
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f),
                            style.cornerRadius, style.outlineThickness);
}

//==============================================================================
PanelStyle defaultPanelStyle()
{
    // The stronger first shadow is wider and sits lower (radius 52, offset 16). The second is
    // tighter and nearer (radius 32, offset 5).
    PanelStyle style;
    style.shadowColour1 = juce::Colour (0x7A000000);
    style.shadowRadius1 = 52;
    style.shadowSpread1 = 8.0f;
    style.shadowOffsetY1 = 16.0f;
    style.shadowColour2 = juce::Colour (0x3B000000);
    style.shadowRadius2 = 32;
    style.shadowSpread2 = 4.0f;
    style.shadowOffsetY2 = 5.0f;
    style.fillTopColour = juce::Colour::fromFloatRGBA (0.06f, 0.06f, 0.07f, 0.87f);
    style.fillBottomColour = juce::Colour::fromFloatRGBA (0.01f, 0.01f, 0.02f, 0.82f);
    style.outlineColour = juce::Colour::fromFloatRGBA (1.0f, 1.0f, 1.0f, 0.2f);
    style.sheenColour = juce::Colour::fromFloatRGBA (1.0f, 1.0f, 1.0f, 0.1f);
    style.shadeColour = juce::Colour (0x3D000000);
    style.cornerRadius = 18.0f;
    style.outlineThickness = 1.0f;
    return style;
}

PanelStyle makeTintedPanelStyle (juce::Colour base)
{
    PanelStyle style;
    style.shadowColour1 = juce::Colour (0x4C000000);
    style.shadowRadius1 = 36;
    style.shadowSpread1 = 5.0f;
    style.shadowOffsetY1 = 10.0f;
    // The inner shadow and the fill both derive from base, with brightness and alpha changed, so
    // the panel takes on the tint. The outer shadow, outline, sheen and shade are fixed colours.
    style.shadowColour2 = base.brighter (0.24f).withAlpha (static_cast<juce::uint8> (0x24));
    style.shadowRadius2 = 24;
    style.shadowSpread2 = 2.0f;
    style.shadowOffsetY2 = 2.0f;
    style.fillTopColour = base.brighter (0.16f).withAlpha (static_cast<juce::uint8> (0xE6));
    style.fillBottomColour = base.darker (0.24f).withAlpha (static_cast<juce::uint8> (0xD6));
    style.outlineColour = juce::Colour (0x2EFFFFFF);
    style.sheenColour = juce::Colour (0x08FFFFFF);
    style.shadeColour = juce::Colour (0x2E000000);
    style.cornerRadius = 18.0f;
    style.outlineThickness = 1.0f;
    return style;
}
