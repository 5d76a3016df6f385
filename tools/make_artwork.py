#!/usr/bin/python3
"""Draws the editor's five PNG images into resources/images/.

Run with Debian's python3 (python3-cairo and python3-pil):

    /usr/bin/python3 tools/make_artwork.py

Shapes are drawn with cairo on separate transparent layers, blurred with PIL
where a soft shadow or glow is wanted, and composited in order. Lettering is
rendered by FreeType (through PIL) from the plug-in's own fonts. The output is
deterministic: the only noise comes from a seeded generator and the PNG writer
stores no time stamps.

The background is twice the editor's size; the editor's layout fixes where the
knobs, the LED, the footswitch and the faders land on it, so those centres are
written below in editor pixels and scaled by BG_SCALE.
"""
import math
import pathlib
import random

import cairo
from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

ROOT = pathlib.Path(__file__).resolve().parent.parent
IMAGES = ROOT / "resources" / "images"
FONTS = ROOT / "resources" / "fonts"

EDITOR_W, EDITOR_H = 512, 528
BG_SCALE = 2
BG_W, BG_H = EDITOR_W * BG_SCALE, EDITOR_H * BG_SCALE

# Editor geometry (editor pixels) that the picture has to match.
TOP_BAR_H = 64
LOGO_BOX = (16, 0, 128, 64)
KNOBS = [("DRIVE", (152, 104, 80, 80)), ("AMOUNT", (280, 104, 80, 80)), ("FREQUENCY", (216, 184, 80, 80))]
LED_BOX = (216, 280, 80, 80)
SWITCH_BOX = (232, 344, 48, 48)
FADERS = [(38, 162, 60, 266), (414, 162, 60, 266)]
METER_H = 176
FADER_TRACK_TOP = 14          # thumb radius of the fader: the meter starts 14 px below the fader's top
FADER_CAPTION_Y = 190         # caption box top inside the fader, 60 px high

# Sprite sizes and how many background pixels one sprite pixel covers.
KNOB_SIZE = 121
KNOB_TO_BG = 80 * BG_SCALE / KNOB_SIZE
LED_SIZE = 120
LED_TO_BG = 80 * BG_SCALE / LED_SIZE
SWITCH_SIZE = 96               # 48 editor px = 96 background px: one to one
WHITE_KNOB_SIZE = 128

# Sprite geometry, in sprite pixels.
KNOB_SKIRT_R = 44.0
KNOB_CAP_R = 34.0
LED_LENS_R = 8.5
LED_BEZEL_R = 13.0
SWITCH_NUT_R = 44.0

# Palette.
CREAM = (0.949, 0.941, 0.914)
ACCENT = (0xD3 / 255, 0x68 / 255, 0xAC / 255)
PEDAL_TOP = (0.56, 0.13, 0.33)
PEDAL_BOTTOM = (0.36, 0.07, 0.21)

MONT_BOLD = FONTS / "MontserratBold.ttf"
MONT_MEDIUM = FONTS / "MontserratMedium.ttf"
JOST_BLACK = FONTS / "JostBlack.ttf"


# ---------------------------------------------------------------- helpers

def centre_of(box, scale=1.0):
    x, y, w, h = box
    return ((x + w / 2) * scale, (y + h / 2) * scale)


def cairo_layer(size, draw):
    """Runs draw(ctx) on a fresh transparent surface and returns it as straight-alpha RGBA."""
    w, h = size
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    ctx = cairo.Context(surface)
    ctx.set_antialias(cairo.ANTIALIAS_BEST)
    draw(ctx)
    surface.flush()
    return Image.frombuffer("RGBA", (w, h), bytes(surface.get_data()), "raw", "BGRa",
                            surface.get_stride(), 1).copy()


def blurred(layer, radius):
    return layer.filter(ImageFilter.GaussianBlur(radius))


def with_alpha_mask(layer, mask):
    """Multiplies the layer's alpha by an L mask (used to keep shadows inside a shape)."""
    r, g, b, a = layer.split()
    return Image.merge("RGBA", (r, g, b, ImageChops.multiply(a, mask)))


def scaled_alpha(layer, factor):
    r, g, b, a = layer.split()
    return Image.merge("RGBA", (r, g, b, a.point(lambda v: int(round(v * factor)))))


def alpha_of(layer):
    return layer.split()[3]


def rgba(rgb, a=1.0):
    return (rgb[0], rgb[1], rgb[2], a)


def mix(c1, c2, t):
    return tuple(a + (b - a) * t for a, b in zip(c1, c2))


def rounded_rect(ctx, x, y, w, h, r):
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 1.5 * math.pi)
    ctx.close_path()


def circle(ctx, cx, cy, r):
    ctx.new_sub_path()
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    ctx.close_path()


def radial(cx, cy, r0, r1, stops, fx=None, fy=None):
    g = cairo.RadialGradient(cx if fx is None else fx, cy if fy is None else fy, r0, cx, cy, r1)
    for offset, colour in stops:
        g.add_color_stop_rgba(offset, *colour)
    return g


def linear(x0, y0, x1, y1, stops):
    g = cairo.LinearGradient(x0, y0, x1, y1)
    for offset, colour in stops:
        g.add_color_stop_rgba(offset, *colour)
    return g


def text_width(font_path, px, text, tracking=0.0):
    font = ImageFont.truetype(str(font_path), px)
    return sum(font.getlength(ch) for ch in text) + tracking * (len(text) - 1)


def text_layer(size, font_path, px, text, centre, colour, tracking=0.0, alpha=1.0):
    """Capital lettering centred on its cap height at centre, with extra letter spacing."""
    font = ImageFont.truetype(str(font_path), px)
    cap_h = -font.getbbox("H", anchor="ls")[1]
    widths = [font.getlength(ch) for ch in text]
    total = sum(widths) + tracking * (len(text) - 1)
    mask = Image.new("L", size, 0)
    draw = ImageDraw.Draw(mask)
    x = centre[0] - total / 2
    baseline = centre[1] + cap_h / 2
    for ch, w in zip(text, widths):
        draw.text((x, baseline), ch, font=font, fill=255, anchor="ls")
        x += w + tracking
    colour8 = tuple(int(round(c * 255)) for c in colour)
    layer = Image.new("RGBA", size, colour8 + (0,))
    layer.putalpha(mask.point(lambda v: int(round(v * alpha))))
    return layer


def noise_layer(size, seed, strength):
    """Grey noise as an overlay layer of low opacity."""
    rng = random.Random(seed)
    w, h = size
    grey = Image.frombytes("L", size, rng.randbytes(w * h))
    grey = grey.point(lambda v: 96 + v * 64 // 255)
    layer = Image.merge("RGBA", (grey, grey, grey, Image.new("L", size, strength)))
    return layer


def save_png(image, name):
    assert image.mode == "RGBA"
    image.save(IMAGES / name, format="PNG", optimize=True)


# ---------------------------------------------------------------- knob

def draw_knob(ctx, cx, cy, scale, body, body_edge, cap_light, cap_dark, pointer, ridge):
    """A knurled knob, its pointer at 12 o'clock; all shading is rotationally symmetric."""
    skirt = KNOB_SKIRT_R * scale
    cap = KNOB_CAP_R * scale

    # Skirt with knurled rim.
    circle(ctx, cx, cy, skirt)
    ctx.set_source(radial(cx, cy, 0, skirt, [(0.0, rgba(body)), (0.86, rgba(body)), (1.0, rgba(body_edge))]))
    ctx.fill()
    ridges = 48
    for i in range(ridges):
        a0 = 2 * math.pi * i / ridges
        a1 = a0 + math.pi / ridges
        ctx.move_to(cx + math.cos(a0) * (cap + 1.5 * scale), cy + math.sin(a0) * (cap + 1.5 * scale))
        ctx.arc(cx, cy, skirt - 0.4 * scale, a0, a1)
        ctx.line_to(cx + math.cos(a1) * (cap + 1.5 * scale), cy + math.sin(a1) * (cap + 1.5 * scale))
        ctx.close_path()
    ctx.set_source_rgba(*ridge)
    ctx.fill()
    circle(ctx, cx, cy, skirt - 0.5 * scale)
    ctx.set_line_width(1.0 * scale)
    ctx.set_source_rgba(0, 0, 0, 0.55)
    ctx.stroke()

    # Step between skirt and cap: dark groove, then a thin bright bevel.
    circle(ctx, cx, cy, cap + 2.2 * scale)
    ctx.set_source(radial(cx, cy, cap, cap + 2.2 * scale, [(0, (0, 0, 0, 0.7)), (1, (0, 0, 0, 0.0))]))
    ctx.fill()

    # Cap: dished top, lighter towards the rim like turned metal.
    circle(ctx, cx, cy, cap)
    ctx.set_source(radial(cx, cy, 0, cap, [(0.0, rgba(cap_dark)), (0.55, rgba(mix(cap_dark, cap_light, 0.35))),
                                           (0.92, rgba(cap_light)), (1.0, rgba(mix(cap_light, cap_dark, 0.5)))]))
    ctx.fill()
    # Concentric machining rings.
    for k in range(4, int(cap / scale), 3):
        circle(ctx, cx, cy, k * scale)
        ctx.set_line_width(0.6 * scale)
        ctx.set_source_rgba(1, 1, 1, 0.035)
        ctx.stroke()
    circle(ctx, cx, cy, cap - 0.5 * scale)
    ctx.set_line_width(1.0 * scale)
    ctx.set_source_rgba(1, 1, 1, 0.18)
    ctx.stroke()

    # Pointer line from near the centre across the skirt.
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.move_to(cx, cy - 12 * scale)
    ctx.line_to(cx, cy - (skirt - 3.5 * scale))
    ctx.set_line_width(5.0 * scale)
    ctx.set_source_rgba(0, 0, 0, 0.35)
    ctx.stroke_preserve()
    ctx.set_line_width(3.6 * scale)
    ctx.set_source_rgba(*rgba(pointer))
    ctx.stroke()


def make_knob_images():
    def dark(ctx):
        c = KNOB_SIZE / 2
        draw_knob(ctx, c, c, 1.0, body=(0.10, 0.10, 0.105), body_edge=(0.04, 0.04, 0.045),
                  cap_light=(0.30, 0.30, 0.31), cap_dark=(0.13, 0.13, 0.135), pointer=CREAM,
                  ridge=(1, 1, 1, 0.07))

    def white(ctx):
        c = WHITE_KNOB_SIZE / 2
        s = WHITE_KNOB_SIZE / KNOB_SIZE
        draw_knob(ctx, c, c, s, body=(0.90, 0.90, 0.89), body_edge=(0.70, 0.70, 0.69),
                  cap_light=(0.99, 0.99, 0.98), cap_dark=(0.86, 0.86, 0.85), pointer=(0.18, 0.18, 0.18),
                  ridge=(0, 0, 0, 0.10))

    return (cairo_layer((KNOB_SIZE, KNOB_SIZE), dark),
            cairo_layer((WHITE_KNOB_SIZE, WHITE_KNOB_SIZE), white))


# ---------------------------------------------------------------- footswitch

def draw_switch(ctx, cx, cy, scale, pressed):
    """Hex nut with a chrome plunger; pressed, the plunger sinks into the nut."""
    nut = SWITCH_NUT_R * scale
    # Hex nut, flats top and bottom.
    ctx.new_path()
    for i in range(6):
        a = math.pi / 6 + i * math.pi / 3
        ctx.line_to(cx + math.cos(a) * nut, cy + math.sin(a) * nut * 0.995)
    ctx.close_path()
    ctx.set_source(linear(cx - nut, cy - nut, cx + nut, cy + nut,
                          [(0.0, (0.86, 0.86, 0.87, 1)), (0.35, (0.62, 0.62, 0.64, 1)),
                           (0.65, (0.42, 0.42, 0.44, 1)), (1.0, (0.26, 0.26, 0.28, 1))]))
    ctx.fill_preserve()
    ctx.set_line_width(1.5 * scale)
    ctx.set_source_rgba(0.1, 0.1, 0.1, 0.9)
    ctx.stroke()
    # Faceted look: lighten the upper facets, darken the lower ones.
    for i in range(6):
        a0 = math.pi / 6 + i * math.pi / 3
        a1 = a0 + math.pi / 3
        ctx.move_to(cx, cy)
        ctx.line_to(cx + math.cos(a0) * nut, cy + math.sin(a0) * nut)
        ctx.line_to(cx + math.cos(a1) * nut, cy + math.sin(a1) * nut)
        ctx.close_path()
        mid = (a0 + a1) / 2
        shade = -math.sin(mid) * 0.5 - math.cos(mid) * 0.2
        if shade > 0:
            ctx.set_source_rgba(1, 1, 1, 0.16 * shade)
        else:
            ctx.set_source_rgba(0, 0, 0, -0.3 * shade)
        ctx.fill()

    # Threaded collar.
    collar = 33 * scale
    circle(ctx, cx, cy, collar)
    ctx.set_source(radial(cx, cy, 0, collar, [(0.0, (0.20, 0.20, 0.21, 1)), (0.85, (0.30, 0.30, 0.31, 1)),
                                               (1.0, (0.12, 0.12, 0.13, 1))]))
    ctx.fill()
    for k in range(27, 33, 2):
        circle(ctx, cx, cy, k * scale)
        ctx.set_line_width(0.8 * scale)
        ctx.set_source_rgba(1, 1, 1, 0.10)
        ctx.stroke()
    # Shadow of the plunger into the collar.
    depth = 1.0 if pressed else 0.0
    circle(ctx, cx, cy + (3 - 1.5 * depth) * scale, 27 * scale)
    ctx.set_source_rgba(0, 0, 0, 0.55 + 0.25 * depth)
    ctx.fill()

    # Plunger cap.
    cap = (24.5 - 2.0 * depth) * scale
    py = cy + 1.5 * depth * scale
    circle(ctx, cx, py, cap)
    ctx.set_source(radial(cx, py, 0, cap,
                          [(0.0, (0.95, 0.95, 0.96, 1) if not pressed else (0.78, 0.78, 0.80, 1)),
                           (0.55, (0.78, 0.78, 0.80, 1) if not pressed else (0.60, 0.60, 0.62, 1)),
                           (0.85, (0.55, 0.55, 0.57, 1) if not pressed else (0.42, 0.42, 0.44, 1)),
                           (1.0, (0.30, 0.30, 0.32, 1))],
                          fx=cx - 6 * scale, fy=py - 8 * scale))
    ctx.fill()
    # Rim light and the dished centre.
    circle(ctx, cx, py, cap - 1 * scale)
    ctx.set_line_width(1.2 * scale)
    ctx.set_source(linear(cx, py - cap, cx, py + cap, [(0, (1, 1, 1, 0.7)), (0.5, (1, 1, 1, 0.0)),
                                                        (1, (0, 0, 0, 0.4))]))
    ctx.stroke()
    inner = 15 * scale
    circle(ctx, cx, py, inner)
    ctx.set_source(linear(cx, py - inner, cx, py + inner, [(0, (0, 0, 0, 0.22)), (1, (1, 1, 1, 0.25))]))
    ctx.fill()
    # Specular highlight.
    ctx.save()
    ctx.translate(cx - 7 * scale, py - 10 * scale)
    ctx.scale(1.0, 0.6)
    circle(ctx, 0, 0, 8 * scale)
    ctx.set_source(radial(0, 0, 0, 8 * scale, [(0, (1, 1, 1, 0.75 - 0.35 * depth)), (1, (1, 1, 1, 0))]))
    ctx.fill()
    ctx.restore()


def make_toggle_image():
    def draw(ctx):
        c = SWITCH_SIZE / 2
        draw_switch(ctx, c, c, 1.0, pressed=True)

    return cairo_layer((SWITCH_SIZE, SWITCH_SIZE), draw)


# ---------------------------------------------------------------- LED

def make_led_image():
    red = (1.0, 0.16, 0.10)

    def glow(ctx):
        c = LED_SIZE / 2
        circle(ctx, c, c, c)
        ctx.set_source(radial(c, c, 0, c, [(0.00, (1.0, 0.35, 0.22, 0.95)), (0.14, (1.0, 0.28, 0.16, 0.75)),
                                           (0.30, (1.0, 0.22, 0.12, 0.38)), (0.55, (1.0, 0.18, 0.10, 0.13)),
                                           (0.80, (1.0, 0.15, 0.08, 0.03)), (1.00, (1.0, 0.15, 0.08, 0.0))]))
        ctx.fill()

    def lens(ctx):
        c = LED_SIZE / 2
        circle(ctx, c, c, LED_LENS_R)
        ctx.set_source(radial(c, c, 0, LED_LENS_R, [(0.0, (1.0, 0.93, 0.85, 1)), (0.35, (1.0, 0.55, 0.40, 1)),
                                                    (0.75, rgba(red)), (1.0, (0.75, 0.06, 0.04, 1))]))
        ctx.fill()
        ctx.save()
        ctx.translate(c - 2.6, c - 3.2)
        ctx.scale(1.0, 0.65)
        circle(ctx, 0, 0, 3.2)
        ctx.set_source(radial(0, 0, 0, 3.2, [(0, (1, 1, 1, 0.9)), (1, (1, 1, 1, 0))]))
        ctx.fill()
        ctx.restore()

    size = (LED_SIZE, LED_SIZE)
    out = cairo_layer(size, glow)
    out = Image.alpha_composite(out, blurred(cairo_layer(size, lens), 1.2))
    out = Image.alpha_composite(out, cairo_layer(size, lens))
    return out


def draw_led_socket(ctx, cx, cy, scale):
    """The unlit LED: chrome bezel and a dark red lens."""
    bezel = LED_BEZEL_R * scale
    lens = LED_LENS_R * scale
    circle(ctx, cx, cy, bezel)
    ctx.set_source(linear(cx, cy - bezel, cx, cy + bezel, [(0, (0.92, 0.92, 0.93, 1)), (0.5, (0.55, 0.55, 0.57, 1)),
                                                            (1, (0.30, 0.30, 0.32, 1))]))
    ctx.fill()
    circle(ctx, cx, cy, bezel - 2.2 * scale)
    ctx.set_source(linear(cx, cy - bezel, cx, cy + bezel, [(0, (0.25, 0.25, 0.27, 1)), (1, (0.80, 0.80, 0.82, 1))]))
    ctx.fill()
    circle(ctx, cx, cy, lens)
    ctx.set_source(radial(cx, cy, 0, lens, [(0, (0.42, 0.06, 0.06, 1)), (0.8, (0.26, 0.03, 0.04, 1)),
                                            (1, (0.12, 0.01, 0.02, 1))], fx=cx - 2 * scale, fy=cy - 2 * scale))
    ctx.fill()
    ctx.save()
    ctx.translate(cx - 2.6 * scale, cy - 3.2 * scale)
    ctx.scale(1.0, 0.65)
    circle(ctx, 0, 0, 3.0 * scale)
    ctx.set_source(radial(0, 0, 0, 3.0 * scale, [(0, (1, 1, 1, 0.55)), (1, (1, 1, 1, 0))]))
    ctx.fill()
    ctx.restore()


# ---------------------------------------------------------------- background

S = BG_SCALE
PEDAL = (128 * S, 78 * S, 256 * S, 428 * S)   # x, y, w, h
PEDAL_R = 20 * S


def bg_ground():
    def draw(ctx):
        ctx.rectangle(0, 0, BG_W, BG_H)
        ctx.set_source(radial(BG_W / 2, BG_H * 0.55, 0, BG_H * 0.75,
                              [(0, (0.155, 0.155, 0.165, 1)), (0.6, (0.115, 0.115, 0.125, 1)),
                               (1, (0.075, 0.075, 0.08, 1))]))
        ctx.fill()
    return cairo_layer((BG_W, BG_H), draw)


def bg_top_bar():
    bar = TOP_BAR_H * S

    def draw(ctx):
        ctx.rectangle(0, 0, BG_W, bar)
        ctx.set_source(linear(0, 0, 0, bar, [(0, (0.085, 0.085, 0.09, 1)), (1, (0.060, 0.060, 0.065, 1))]))
        ctx.fill()
        ctx.rectangle(0, bar - 2, BG_W, 2)
        ctx.set_source_rgba(0, 0, 0, 1)
        ctx.fill()
        ctx.rectangle(0, bar, BG_W, 2)
        ctx.set_source_rgba(1, 1, 1, 0.06)
        ctx.fill()

    layer = cairo_layer((BG_W, BG_H), draw)
    # Soft shadow of the bar on the ground below.
    def shadow(ctx):
        ctx.rectangle(0, 0, BG_W, bar)
        ctx.set_source_rgba(0, 0, 0, 0.7)
        ctx.fill()
    return Image.alpha_composite(blurred(cairo_layer((BG_W, BG_H), shadow), 10), layer)


def bg_logo():
    lx, ly = centre_of(LOGO_BOX, S)
    lx -= 6 * S   # keep clear of the preset bar that starts 6 px right of the hit box
    size = (BG_W, BG_H)
    word_px, word_tracking = 50, 4
    wave_w, gap = 50, 14
    word_w = text_width(JOST_BLACK, word_px, "ZOR", word_tracking)
    left = lx - (wave_w + gap + word_w) / 2
    word = text_layer(size, JOST_BLACK, word_px, "ZOR", (left + wave_w + gap + word_w / 2, ly), CREAM,
                      tracking=word_tracking)

    # A clipped sine to the left of the word: what the plug-in does to a wave.
    def wave(ctx):
        x0, x1 = left + 3, left + wave_w - 3
        amp = 16
        ctx.new_path()
        steps = 96
        for i in range(steps + 1):
            t = i / steps
            v = math.tanh(3.2 * math.sin(2 * math.pi * t)) / math.tanh(3.2)
            ctx.line_to(x0 + (x1 - x0) * t, ly - v * amp)
        ctx.set_line_width(6)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        ctx.set_source_rgba(*rgba(ACCENT))
        ctx.stroke()

    mark = cairo_layer(size, wave)
    glow = scaled_alpha(blurred(mark, 8), 0.6)
    out = Image.alpha_composite(glow, mark)
    return Image.alpha_composite(out, word)


def pedal_path(ctx, inset=0.0):
    x, y, w, h = PEDAL
    rounded_rect(ctx, x + inset, y + inset, w - 2 * inset, h - 2 * inset, PEDAL_R - inset)


def bg_pedal():
    size = (BG_W, BG_H)
    x, y, w, h = PEDAL

    def shadow(ctx):
        ctx.translate(0, 14)
        pedal_path(ctx, -2)
        ctx.set_source_rgba(0, 0, 0, 0.85)
        ctx.fill()

    def body(ctx):
        pedal_path(ctx)
        ctx.set_source(linear(x, y, x + w * 0.35, y + h, [(0, rgba(PEDAL_TOP)), (1, rgba(PEDAL_BOTTOM))]))
        ctx.fill()

    def bevel(ctx):
        # Rounded die-cast edge: light along the top, dark along the bottom.
        pedal_path(ctx, 3)
        ctx.set_line_width(6)
        ctx.set_source(linear(0, y, 0, y + h, [(0, (1, 1, 1, 0.42)), (0.08, (1, 1, 1, 0.12)),
                                                (0.9, (0, 0, 0, 0.10)), (1, (0, 0, 0, 0.45))]))
        ctx.stroke()
        pedal_path(ctx, 0.75)
        ctx.set_line_width(1.5)
        ctx.set_source_rgba(0, 0, 0, 0.85)
        ctx.stroke()
        # Soft sheen across the top face.
        pedal_path(ctx, 8)
        ctx.set_source(linear(x, y, x + w, y + h * 0.6, [(0, (1, 1, 1, 0.10)), (0.45, (1, 1, 1, 0.0)),
                                                          (1, (1, 1, 1, 0.0))]))
        ctx.fill()

    mask_layer = cairo_layer(size, lambda ctx: (pedal_path(ctx), ctx.set_source_rgba(1, 1, 1, 1), ctx.fill()))
    mask = alpha_of(mask_layer)

    out = scaled_alpha(blurred(cairo_layer(size, shadow), 16), 0.9)
    out = Image.alpha_composite(out, cairo_layer(size, body))

    # Metal-flake finish: fine grain plus sparse sparkles.
    grain = noise_layer(size, seed=20240611, strength=22)
    out = Image.alpha_composite(out, with_alpha_mask(grain, mask))
    rng = random.Random(7)

    def sparkles(ctx):
        for _ in range(2600):
            px = x + rng.random() * w
            py = y + rng.random() * h
            a = 0.10 + 0.35 * rng.random() ** 3
            ctx.rectangle(int(px), int(py), 1, 1)
            ctx.set_source_rgba(1, 0.85, 0.92, a)
            ctx.fill()

    out = Image.alpha_composite(out, with_alpha_mask(cairo_layer(size, sparkles), mask))
    out = Image.alpha_composite(out, cairo_layer(size, bevel))

    # Corner screws.
    def screws(ctx):
        for sx, sy in ((x + 26, y + 26), (x + w - 26, y + 26), (x + 26, y + h - 26), (x + w - 26, y + h - 26)):
            r = 9
            circle(ctx, sx, sy + 1.5, r + 1)
            ctx.set_source_rgba(0, 0, 0, 0.5)
            ctx.fill()
            circle(ctx, sx, sy, r)
            ctx.set_source(radial(sx, sy, 0, r, [(0, (0.85, 0.85, 0.86, 1)), (0.7, (0.62, 0.62, 0.64, 1)),
                                                 (1, (0.35, 0.35, 0.37, 1))], fx=sx - 3, fy=sy - 3))
            ctx.fill()
            for ang in (math.pi / 4, -math.pi / 4):
                ctx.move_to(sx - math.cos(ang) * 5.5, sy - math.sin(ang) * 5.5)
                ctx.line_to(sx + math.cos(ang) * 5.5, sy + math.sin(ang) * 5.5)
            ctx.set_line_width(2)
            ctx.set_source_rgba(0.15, 0.15, 0.16, 0.9)
            ctx.stroke()

    out = Image.alpha_composite(out, cairo_layer(size, screws))
    return out, mask


def bg_knob_well(out, label, box):
    size = (BG_W, BG_H)
    cx, cy = centre_of(box, S)
    well_r = 68
    skirt_bg = KNOB_SKIRT_R * KNOB_TO_BG

    # Scale: eleven dots over the knob's travel (JUCE's default 1.2 pi .. 2.8 pi).
    def scale(ctx):
        start, end = 1.2 * math.pi, 2.8 * math.pi
        for i in range(11):
            a = start + (end - start) * i / 10
            r = 80
            px, py = cx + math.sin(a) * r, cy - math.cos(a) * r
            circle(ctx, px, py, 4.2 if i in (0, 5, 10) else 2.8)
            ctx.set_source_rgba(*rgba(CREAM, 0.92))
            ctx.fill()

    def well(ctx):
        circle(ctx, cx, cy, well_r)
        ctx.set_source(radial(cx, cy, 0, well_r, [(0, (0.09, 0.03, 0.06, 1)), (1, (0.16, 0.05, 0.10, 1))]))
        ctx.fill()

    def well_rim(ctx):
        # Lit lower lip of the recess.
        circle(ctx, cx, cy, well_r - 1)
        ctx.set_line_width(2)
        ctx.set_source(linear(0, cy - well_r, 0, cy + well_r, [(0, (0, 0, 0, 0.6)), (0.5, (1, 1, 1, 0.0)),
                                                                (1, (1, 1, 1, 0.30))]))
        ctx.stroke()

    def inner_shadow(ctx):
        ctx.rectangle(cx - 200, cy - 200, 400, 400)
        circle(ctx, cx, cy + 8, well_r)
        ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
        ctx.set_source_rgba(0, 0, 0, 0.9)
        ctx.fill()

    def knob_shadow(ctx):
        circle(ctx, cx, cy + 10, skirt_bg + 1)
        ctx.set_source_rgba(0, 0, 0, 0.85)
        ctx.fill()

    well_mask = alpha_of(cairo_layer(size, lambda ctx: (circle(ctx, cx, cy, well_r),
                                                        ctx.set_source_rgba(1, 1, 1, 1), ctx.fill())))
    out = Image.alpha_composite(out, cairo_layer(size, scale))
    out = Image.alpha_composite(out, cairo_layer(size, well))
    out = Image.alpha_composite(out, with_alpha_mask(blurred(cairo_layer(size, inner_shadow), 7), well_mask))
    out = Image.alpha_composite(out, with_alpha_mask(blurred(cairo_layer(size, knob_shadow), 7), well_mask))
    out = Image.alpha_composite(out, cairo_layer(size, well_rim))

    # Silkscreened label in the gap under the knob's travel.
    ly = cy + 98
    out = Image.alpha_composite(out, text_layer(size, MONT_BOLD, 21, label, (cx, ly + 1.5), (0, 0, 0),
                                                tracking=3.5, alpha=0.45))
    out = Image.alpha_composite(out, text_layer(size, MONT_BOLD, 21, label, (cx, ly), CREAM, tracking=3.5))
    return out


def bg_led_and_switch(out):
    size = (BG_W, BG_H)
    lx, ly = centre_of(LED_BOX, S)
    sx, sy = centre_of(SWITCH_BOX, S)

    def led(ctx):
        draw_led_socket(ctx, lx, ly, LED_TO_BG)

    def switch_shadow(ctx):
        circle(ctx, sx, sy + 8, SWITCH_NUT_R + 2)
        ctx.set_source_rgba(0, 0, 0, 0.8)
        ctx.fill()

    def led_shadow(ctx):
        circle(ctx, lx, ly + 3, LED_BEZEL_R * LED_TO_BG + 1)
        ctx.set_source_rgba(0, 0, 0, 0.8)
        ctx.fill()

    def switch(ctx):
        draw_switch(ctx, sx, sy, 1.0, pressed=False)

    out = Image.alpha_composite(out, blurred(cairo_layer(size, led_shadow), 3))
    out = Image.alpha_composite(out, cairo_layer(size, led))
    out = Image.alpha_composite(out, blurred(cairo_layer(size, switch_shadow), 8))
    out = Image.alpha_composite(out, cairo_layer(size, switch))
    return out


def bg_pedal_lettering(out):
    size = (BG_W, BG_H)
    x, y, w, h = PEDAL
    cx = x + w / 2
    word_y = 888
    sub_y = 956

    sub_w = text_width(MONT_MEDIUM, 19, "DISTORTION", 9)

    def rule(ctx):
        # Short rules either side of the subtitle.
        for side in (-1, 1):
            x0 = cx + side * (sub_w / 2 + 14)
            ctx.rectangle(min(x0, x0 + side * 44), sub_y - 1, 44, 2)
        ctx.set_source_rgba(*rgba(CREAM, 0.55))
        ctx.fill()

    out = Image.alpha_composite(out, text_layer(size, JOST_BLACK, 104, "ZOR", (cx, word_y + 3), (0, 0, 0),
                                                tracking=10, alpha=0.45))
    out = Image.alpha_composite(out, text_layer(size, JOST_BLACK, 104, "ZOR", (cx, word_y), CREAM, tracking=10))
    out = Image.alpha_composite(out, cairo_layer(size, rule))
    out = Image.alpha_composite(out, text_layer(size, MONT_MEDIUM, 19, "DISTORTION", (cx, sub_y), CREAM,
                                                tracking=9, alpha=0.9))
    return out


def bg_fader_column(out, box):
    size = (BG_W, BG_H)
    fx, fy, fw, fh = box
    mx = (fx + fw // 2) * S                       # meter centre line
    track_top = (fy + FADER_TRACK_TOP) * S
    track_bottom = track_top + METER_H * S
    cap_top = (fy + FADER_CAPTION_Y) * S
    caption_cy = cap_top + 30 * S

    col_x, col_w = (fx - 2) * S, (fw + 4) * S
    col_y, col_h = (fy - 4) * S, (FADER_CAPTION_Y + 60 + 4 - 8) * S

    def column(ctx):
        rounded_rect(ctx, col_x, col_y, col_w, col_h, 12 * S)
        ctx.set_source(linear(0, col_y, 0, col_y + col_h, [(0, (0.085, 0.085, 0.09, 1)), (1, (0.065, 0.065, 0.07, 1))]))
        ctx.fill()

    def column_edge(ctx):
        rounded_rect(ctx, col_x + 1, col_y + 1, col_w - 2, col_h - 2, 12 * S - 1)
        ctx.set_line_width(2)
        ctx.set_source(linear(0, col_y, 0, col_y + col_h, [(0, (0, 0, 0, 0.8)), (1, (1, 1, 1, 0.10))]))
        ctx.stroke()

    def inner_shadow(ctx):
        ctx.rectangle(col_x - 100, col_y - 100, col_w + 200, col_h + 200)
        rounded_rect(ctx, col_x, col_y + 8, col_w, col_h, 12 * S)
        ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
        ctx.set_source_rgba(0, 0, 0, 0.9)
        ctx.fill()

    def slot(ctx):
        # Slot cut for the meter, a little larger than the meter itself.
        sw = 8 * S + 8
        rounded_rect(ctx, mx - sw / 2, track_top - 4, sw, track_bottom - track_top + 8, sw / 2)
        ctx.set_source_rgba(0.02, 0.02, 0.025, 1)
        ctx.fill()

    def ticks(ctx):
        for i in range(11):
            p = i / 10
            ty = track_bottom - p * (track_bottom - track_top)
            long_tick = i % 5 == 0
            length = 14 if long_tick else 8
            for side in (-1, 1):
                x0 = mx + side * (15 * S)
                ctx.rectangle(min(x0, x0 + side * length), ty - 1, length, 2)
            ctx.set_source_rgba(*rgba(CREAM, 0.55 if long_tick else 0.30))
            ctx.fill()

    def caption(ctx):
        cw, ch = (fw - 4) * S, 32 * S
        rounded_rect(ctx, mx - cw / 2, caption_cy - ch / 2, cw, ch, 8 * S)
        ctx.set_source_rgba(0.03, 0.03, 0.035, 1)
        ctx.fill()
        rounded_rect(ctx, mx - cw / 2 + 1, caption_cy - ch / 2 + 1, cw - 2, ch - 2, 8 * S - 1)
        ctx.set_line_width(2)
        ctx.set_source(linear(0, caption_cy - ch / 2, 0, caption_cy + ch / 2,
                              [(0, (0, 0, 0, 0.9)), (1, (1, 1, 1, 0.08))]))
        ctx.stroke()

    col_mask = alpha_of(cairo_layer(size, lambda ctx: (rounded_rect(ctx, col_x, col_y, col_w, col_h, 12 * S),
                                                       ctx.set_source_rgba(1, 1, 1, 1), ctx.fill())))
    out = Image.alpha_composite(out, cairo_layer(size, column))
    out = Image.alpha_composite(out, with_alpha_mask(blurred(cairo_layer(size, inner_shadow), 6), col_mask))
    out = Image.alpha_composite(out, cairo_layer(size, column_edge))
    out = Image.alpha_composite(out, cairo_layer(size, slot))
    out = Image.alpha_composite(out, cairo_layer(size, ticks))
    out = Image.alpha_composite(out, cairo_layer(size, caption))
    return out


def make_background():
    out = bg_ground()
    out = Image.alpha_composite(out, noise_layer((BG_W, BG_H), seed=1056, strength=6))
    for box in FADERS:
        out = bg_fader_column(out, box)
    pedal, _ = bg_pedal()
    out = Image.alpha_composite(out, pedal)
    for label, box in KNOBS:
        out = bg_knob_well(out, label, box)
    out = bg_led_and_switch(out)
    out = bg_pedal_lettering(out)
    out = Image.alpha_composite(out, bg_top_bar())
    out = Image.alpha_composite(out, bg_logo())
    # The editor draws the picture opaque; keep every pixel fully opaque.
    out.putalpha(255)
    return out


def main():
    IMAGES.mkdir(parents=True, exist_ok=True)
    knob, white_knob = make_knob_images()
    save_png(knob, "QAT_PEDALS_OD_KNOB.png")
    save_png(white_knob, "PEDALS_WHITE_KNOB.png")
    save_png(make_led_image(), "JUV_PEDALS_OD_LED.png")
    save_png(make_toggle_image(), "QAT_PEDALS_CMP_TOGGLE.png")
    save_png(make_background(), "PEDALS_BG.png")


if __name__ == "__main__":
    main()
