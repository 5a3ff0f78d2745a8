"""Bitmap fonts: renders printable ASCII from a Debian font into one page image and
writes the text .fnt description next to it (format in content/README.md).

Owns glyph rendering, page layout and kerning pairs. Colours and sizes come from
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


def build(fnt_name, folder, save_png, write_text):
    cfg = _cfg()
    key = fnt_name[:-4]
    colours = cfg["fonts"][key]
    S, shadow, size = cfg["outline"], cfg["shadow"], cfg["size"]
    font = ImageFont.truetype(cfg["file"], size, layout_engine=ImageFont.Layout.BASIC)
    ascent, descent = font.getmetrics()
    line_h = ascent + descent + 2 * S
    base = ascent + S
    glyphs = {}
    for ch in CHARS:
        if ch == " ":
            glyphs[ch] = (None, 0, 0)
        else:
            glyphs[ch] = _glyph(font, ch, S, shadow, colours, line_h)
    # shelf layout, in character order
    pw = cfg["pageWidth"]
    x = y = shelf = 0
    pos = {}
    for ch in CHARS:
        im = glyphs[ch][0]
        if im is None:
            pos[ch] = (0, 0)
            continue
        w, h = im.size
        if x + w + 2 > pw:
            x, y, shelf = 0, y + shelf + 2, 0
        pos[ch] = (x, y)
        x += w + 2
        shelf = max(shelf, h)
    need = y + shelf
    ph = 64
    while ph < need:
        ph *= 2
    page = Image.new("RGBA", (pw, ph), (0, 0, 0, 0))
    lines = ['info face="%s" size=%d bold=1 italic=0 charset="" unicode=1 stretchH=100 smooth=1 aa=1 '
             'padding=0,0,0,0 spacing=2,2 outline=%d' % (cfg["face"], size, S),
             'common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0 alphaChnl=0 redChnl=0 '
             'greenChnl=0 blueChnl=0' % (line_h, base, pw, ph),
             'page id=0 file="%s.png"' % key,
             'chars count=%d' % len(CHARS)]
    for ch in CHARS:
        im, xo, yo = glyphs[ch]
        adv = int(round(font.getlength(ch) + S * 0.5))
        if im is None:
            lines.append("char id=%d x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=%d page=0 chnl=15"
                         % (ord(ch), adv))
            continue
        page.paste(im, pos[ch])
        lines.append("char id=%d x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d page=0 chnl=15"
                     % (ord(ch), pos[ch][0], pos[ch][1], im.size[0], im.size[1], xo, yo + S, adv))
    kerns = []
    for a in CHARS[1:]:
        la = font.getlength(a)
        for b in CHARS[1:]:
            k = int(round(font.getlength(a + b) - la - font.getlength(b)))
            if k:
                kerns.append((ord(a), ord(b), k))
    lines.append("kernings count=%d" % len(kerns))
    for a, b, k in kerns:
        lines.append("kerning first=%d second=%d amount=%d" % (a, b, k))
    os.makedirs(folder, exist_ok=True)
    save_png(page, os.path.join(folder, key + ".png"))
    write_text(os.path.join(folder, fnt_name), "\n".join(lines) + "\n")
