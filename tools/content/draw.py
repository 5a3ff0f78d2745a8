"""Drawing helpers shared by every picture: surfaces, paths, gradients, text.

Owns the cairo plumbing and the conversion of a cairo surface into a straight-alpha
PIL image. It does not know what any particular picture looks like (see art.py).
"""
import math

import cairo
from PIL import Image

FONT_FACE = "DejaVu Sans"

# The em (points of the picture) of every text drawn since the list was last cleared: the
# generator reads it per frame to record how large each picture's words are.
WORDS = []


def rgb(c, k=1.0):
    """A [r, g, b] byte colour as cairo floats, scaled by k and clamped."""
    return tuple(max(0.0, min(1.0, v / 255.0 * k)) for v in c)


def mix(a, b, t):
    return [a[i] + (b[i] - a[i]) * t for i in range(3)]


def lighten(c, t):
    return mix(c, [255, 255, 255], t)


def darken(c, t):
    return mix(c, [0, 0, 0], t)


def surface(w, h):
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    ctx = cairo.Context(s)
    ctx.set_antialias(cairo.ANTIALIAS_BEST)
    fo = cairo.FontOptions()
    fo.set_antialias(cairo.ANTIALIAS_GRAY)
    fo.set_hint_style(cairo.HINT_STYLE_NONE)
    fo.set_hint_metrics(cairo.HINT_METRICS_OFF)
    ctx.set_font_options(fo)
    return s, ctx


def to_image(s):
    """Cairo keeps premultiplied BGRA; the packs want straight RGBA."""
    s.flush()
    w, h = s.get_width(), s.get_height()
    img = Image.frombuffer("RGBA", (w, h), bytes(s.get_data()), "raw", "BGRa", s.get_stride(), 1)
    return img.copy()


def round_rect(ctx, x, y, w, h, r):
    r = min(r, w / 2, h / 2)
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 1.5 * math.pi)
    ctx.close_path()


def polygon(ctx, cx, cy, r, n, rot_deg=0.0):
    ctx.new_sub_path()
    for i in range(n):
        a = math.radians(rot_deg) + 2 * math.pi * i / n
        ctx.line_to(cx + r * math.cos(a), cy + r * math.sin(a))
    ctx.close_path()


def star_path(ctx, cx, cy, r_out, r_in, n=5, rot_deg=-90.0):
    ctx.new_sub_path()
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot_deg) + math.pi * i / n
        ctx.line_to(cx + r * math.cos(a), cy + r * math.sin(a))
    ctx.close_path()


def vgrad(y0, y1, stops):
    g = cairo.LinearGradient(0, y0, 0, y1)
    for t, c, a in stops:
        g.add_color_stop_rgba(t, *rgb(c), a)
    return g


def radial(cx, cy, r, stops):
    g = cairo.RadialGradient(cx, cy, 0, cx, cy, r)
    for t, c, a in stops:
        g.add_color_stop_rgba(t, *rgb(c), a)
    return g


def fill_stroke(ctx, fill, stroke=None, width=0.0):
    """Fill the current path with a colour or pattern, then outline it."""
    if isinstance(fill, cairo.Pattern):
        ctx.set_source(fill)
    elif fill is not None:
        ctx.set_source_rgba(*rgb(fill[:3]), fill[3] / 255.0 if len(fill) > 3 else 1.0)
    if stroke is not None and width > 0:
        ctx.fill_preserve()
        ctx.set_source_rgba(*rgb(stroke[:3]), stroke[3] / 255.0 if len(stroke) > 3 else 1.0)
        ctx.set_line_width(width)
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        ctx.stroke()
    else:
        ctx.fill()


def source(ctx, c, a=1.0):
    ctx.set_source_rgba(*rgb(c), a)


def text_outlined(ctx, text, cx, cy, size, fill=(255, 255, 255), outline=(18, 20, 38),
                  outline_w=None, shadow=True, max_w=None, slant=False):
    """Bold text centred on (cx, cy) with an outline and a soft drop shadow."""
    ctx.select_font_face(FONT_FACE, cairo.FONT_SLANT_OBLIQUE if slant else cairo.FONT_SLANT_NORMAL,
                         cairo.FONT_WEIGHT_BOLD)
    ctx.set_font_size(size)
    ext = ctx.text_extents(text)
    if max_w and ext.width > max_w:
        size = size * max_w / ext.width
        ctx.set_font_size(size)
        ext = ctx.text_extents(text)
    WORDS.append(size)
    x = cx - ext.width / 2 - ext.x_bearing
    y = cy - ext.height / 2 - ext.y_bearing
    ow = outline_w if outline_w is not None else max(2.0, size * 0.14)
    if shadow:
        ctx.new_path()
        ctx.move_to(x, y + size * 0.07)
        ctx.text_path(text)
        ctx.set_source_rgba(0, 0, 0, 0.35)
        ctx.set_line_width(ow * 2)
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        ctx.stroke_preserve()
        ctx.fill()
    ctx.new_path()
    ctx.move_to(x, y)
    ctx.text_path(text)
    if outline is not None:
        source(ctx, outline)
        ctx.set_line_width(ow * 2)
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        ctx.stroke_preserve()
    if isinstance(fill, cairo.Pattern):
        ctx.set_source(fill)
    else:
        source(ctx, fill)
    ctx.fill()
    ctx.new_path()
    return size


def arrow_head(ctx, x, y, ang, size):
    """A filled arrow head at (x, y) pointing along ang (radians)."""
    ctx.new_path()
    ctx.move_to(x + size * math.cos(ang), y + size * math.sin(ang))
    ctx.line_to(x + size * 0.8 * math.cos(ang + 2.4), y + size * 0.8 * math.sin(ang + 2.4))
    ctx.line_to(x + size * 0.8 * math.cos(ang - 2.4), y + size * 0.8 * math.sin(ang - 2.4))
    ctx.close_path()
