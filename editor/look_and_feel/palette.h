#pragma once

#include <juce_core/juce_core.h>

// The colours the editor and the preset windows share, as ARGB values: plain
// numbers, so class constants can name them and no static initialisation order
// is involved. A colour only one place uses stays there.
namespace Palette
{
// Dark text, and the darkest fills: the current preset row, the hitbox shade.
constexpr juce::uint32 ink = 0xFF1C1C1C;

// The dark grey of filled buttons, slider tracks, meters, the delay's zero
// plate, text fields and the small knobs' dot.
constexpr juce::uint32 panel = 0xFF2D2D2D;

// Menu rows at rest and scroll-bar tracks.
constexpr juce::uint32 menuRow = 0xFF383838;

// One step lighter than the panel: plain buttons, dark fills when hovered or
// dragged, and the backgrounds of the preset callout and the dialogs.
constexpr juce::uint32 raised = 0xFF4C4C4C;

// Greyed-out text; the hovered preset row at a lower alpha.
constexpr juce::uint32 mutedText = 0xFF8E8E8E;

// Light fills: lit mode buttons, the small knobs' disc, the delay's value plate.
constexpr juce::uint32 lightFill = 0xFFE6E7E8;

// Light text on the dark greys.
constexpr juce::uint32 lightText = 0xFFF2F0E9;

// Enabled shortcuts, accent hovers, and the text field's caret and selection.
constexpr juce::uint32 accent = 0xFFD368AC;

// Scroll-bar thumbs: half-transparent white.
constexpr juce::uint32 scrollThumb = 0x80FFFFFF;
} // namespace Palette
