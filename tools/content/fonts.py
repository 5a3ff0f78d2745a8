"""Bitmap fonts: renders printable ASCII from a Debian font and writes the text .fnt
description (format in content/README.md). The glyphs are packed into a sprite-frame pack's
texture (generate.py), so labels and sprites are drawn from one texture and batch together.

Owns glyph rendering, metrics and kerning pairs. Colours, sizes and the pack come from
content/src/fonts.json.
"""
import json
import os

from PIL import Image, ImageDraw, ImageFont

SRC = os.path.join(os.path.dirname(__file__), "..", "..", "content", "src", "fonts.json")
CHARS = [chr(c) for c in range(32, 127)]
PAD = 1


def _cfg():
    with open(SRC, encoding="utf-8") as f:
        return json.load(f)


def _glyph(font, ch, S, shadow, colours, line_h):
    l, t, r, b = font.getbbox(ch, stroke_width=S, anchor="la")
    w, h = r - l + 2 * PAD, b - t + 2 * PAD + shadow
    ox, oy = PAD - l, PAD - t
    stroke = Image.new("L", (w, h), 0)
    ImageDraw.Draw(stroke).text((ox, oy), ch, font=font, fill=255, stroke_width=S, stroke_fill=255, anchor="la")
    fill = Image.new("L", (w, h), 0)
    ImageDraw.Draw(fill).text((ox, oy), ch, font=font, fill=255, anchor="la")
    out = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    if shadow:
        sh = Image.new("L", (w, h), 0)
        sh.paste(stroke.crop((0, 0, w, h - shadow)), (0, shadow))
        out.paste(Image.new("RGBA", (w, h), (0, 0, 0, 255)), (0, 0), sh.point(lambda v: v * 45 // 100))
    out.alpha_composite(Image.composite(Image.new("RGBA", (w, h), tuple(colours["outline"]) + (255,)),
                                        Image.new("RGBA", (w, h), (0, 0, 0, 0)), stroke))
    # the fill gradient runs over the whole line, so every glyph shares it
    top, bottom = colours["fill"]
    grad = Image.new("RGBA", (w, h))
    px = grad.load()
    for y in range(h):
        ly = (y - oy + S) / max(1, line_h)
        ly = min(1.0, max(0.0, ly))
        c = tuple(int(round(top[i] + (bottom[i] - top[i]) * ly)) for i in range(3)) + (255,)
        for x in range(w):
            px[x, y] = c
    out.alpha_composite(Image.composite(grad, Image.new("RGBA", (w, h), (0, 0, 0, 0)), fill))
    return out, l - PAD, t - PAD


def render(fnt_name):
    """The glyphs of one font: {ch: (image or None for space, xoffset, yoffset)} and the
    metrics the .fnt text needs. The glyphs are placed by whoever packs them."""
    cfg = _cfg()
    key = fnt_name[:-4]
    colours = cfg["fonts"][key]
    S, shadow, size = cfg["outline"], cfg["shadow"], cfg["size"]
    font = ImageFont.truetype(cfg["file"], size, layout_engine=ImageFont.Layout.BASIC)
    ascent, descent = font.getmetrics()
    line_h = ascent + descent + 2 * S
    glyphs = {}
    for ch in CHARS:
        if ch == " ":
            glyphs[ch] = (None, 0, 0)
        else:
            glyphs[ch] = _glyph(font, ch, S, shadow, colours, line_h)
    advances = {ch: int(round(font.getlength(ch) + S * 0.5)) for ch in CHARS}
    kerns = []
    for a in CHARS[1:]:
        la = font.getlength(a)
        for b in CHARS[1:]:
            k = int(round(font.getlength(a + b) - la - font.getlength(b)))
            if k:
                kerns.append((ord(a), ord(b), k))
    metrics = {"face": cfg["face"], "size": size, "outline": S, "lineHeight": line_h,
               "base": ascent + S, "advances": advances, "kerns": kerns}
    return glyphs, metrics


def fnt_text(glyphs, metrics, page_file, page_w, page_h, positions):
    """The text .fnt of a font whose glyphs lie at positions {ch: (x, y)} on page_file."""
    S = metrics["outline"]
    lines = ['info face="%s" size=%d bold=1 italic=0 charset="" unicode=1 stretchH=100 smooth=1 aa=1 '
             'padding=0,0,0,0 spacing=2,2 outline=%d' % (metrics["face"], metrics["size"], S),
             'common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0 alphaChnl=0 redChnl=0 '
             'greenChnl=0 blueChnl=0' % (metrics["lineHeight"], metrics["base"], page_w, page_h),
             'page id=0 file="%s"' % page_file,
             'chars count=%d' % len(CHARS)]
    for ch in CHARS:
        im, xo, yo = glyphs[ch]
        adv = metrics["advances"][ch]
        if im is None:
            lines.append("char id=%d x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=%d page=0 chnl=15"
                         % (ord(ch), adv))
            continue
        x, y = positions[ch]
        lines.append("char id=%d x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d page=0 chnl=15"
                     % (ord(ch), x, y, im.size[0], im.size[1], xo, yo + S, adv))
    lines.append("kernings count=%d" % len(metrics["kerns"]))
    for a, b, k in metrics["kerns"]:
        lines.append("kerning first=%d second=%d amount=%d" % (a, b, k))
    return "\n".join(lines) + "\n"


def pack_name():
    """The sprite-frame pack whose texture holds every font's glyphs."""
    return _cfg()["pack"]
