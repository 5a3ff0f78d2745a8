"""Sprite-frame packs: places frames in one texture and writes the .plist + .png pair.

Owns the packing (max-rects, best short side fit, frames never rotated) and the pack
file format described in content/README.md. Drawing the frames is art.py's.
"""
from xml.sax.saxutils import escape

from PIL import Image

PAD = 2  # transparent texels between frames, so filtering never bleeds a neighbour in
# Pictures the game draws edge to edge with mirrored copies (the field's background and the
# bottom strip continued around the field, and the loading picture, which meets the background's
# copies), with the sides that meet a copy: there the edge
# texels are repeated one texel out into the gap, so a join samples the picture's own colours,
# not the transparent gap, and shows no seam. Every other edge stays as drawn.
JOINED = {"playing/others/game_bg.png": "lrtb", "compressed/game_bg/game_loading.png": "lrtb",
          "compressed/mix/playing_bg_bottom.png": "lrb"}


class MaxRects:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.free = [(0, 0, w, h)]

    def insert(self, w, h):
        best = None
        for fx, fy, fw, fh in self.free:
            if w <= fw and h <= fh:
                short = min(fw - w, fh - h)
                key = (short, max(fw - w, fh - h), fy, fx)
                if best is None or key < best[0]:
                    best = (key, fx, fy)
        if best is None:
            return None
        x, y = best[1], best[2]
        self._split((x, y, w, h))
        return x, y

    def _split(self, used):
        ux, uy, uw, uh = used
        out = []
        for fx, fy, fw, fh in self.free:
            if ux >= fx + fw or ux + uw <= fx or uy >= fy + fh or uy + uh <= fy:
                out.append((fx, fy, fw, fh))
                continue
            if ux > fx:
                out.append((fx, fy, ux - fx, fh))
            if ux + uw < fx + fw:
                out.append((ux + uw, fy, fx + fw - ux - uw, fh))
            if uy > fy:
                out.append((fx, fy, fw, uy - fy))
            if uy + uh < fy + fh:
                out.append((fx, uy + uh, fw, fy + fh - uy - uh))
        # drop rectangles contained in others
        keep = []
        for i, a in enumerate(out):
            contained = False
            for j, b in enumerate(out):
                if i != j and a[0] >= b[0] and a[1] >= b[1] and a[0] + a[2] <= b[0] + b[2] \
                        and a[1] + a[3] <= b[1] + b[3] and (a != b or i > j):
                    contained = True
                    break
            if not contained:
                keep.append(a)
        self.free = keep


def layout(sizes, max_side=2048):
    """sizes: {name: (w, h)} -> (texture w, h, {name: (x, y)}), smallest texture that fits."""
    order = sorted(sizes, key=lambda n: (-max(sizes[n]), -sizes[n][0] * sizes[n][1], n))
    candidates = []
    side = 256
    while side <= max_side:
        candidates += [(side, side // 2), (side, side)]
        side *= 2
    for tw, th in candidates:
        if th < 1:
            continue
        mr = MaxRects(tw, th)
        placed = {}
        for n in order:
            w, h = sizes[n]
            pos = mr.insert(w + PAD, h + PAD)
            if pos is None:
                break
            placed[n] = pos
        else:
            return tw, th, placed
    raise RuntimeError("frames do not fit in %d x %d" % (max_side, max_side))


def plist_text(texture_name, tw, th, frames):
    """frames: {name: (x, y, w, h)} -> XML property list text."""
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
           '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
           '<plist version="1.0">', '<dict>', '    <key>frames</key>', '    <dict>']
    for name in sorted(frames):
        x, y, w, h = frames[name]
        out += ['        <key>%s</key>' % escape(name), '        <dict>',
                '            <key>frame</key>', '            <string>{{%d,%d},{%d,%d}}</string>' % (x, y, w, h),
                '            <key>offset</key>', '            <string>{0,0}</string>',
                '            <key>rotated</key>', '            <false/>',
                '            <key>sourceColorRect</key>', '            <string>{{0,0},{%d,%d}}</string>' % (w, h),
                '            <key>sourceSize</key>', '            <string>{%d,%d}</string>' % (w, h),
                '        </dict>']
    out += ['    </dict>', '    <key>metadata</key>', '    <dict>',
            '        <key>format</key>', '        <integer>2</integer>',
            '        <key>size</key>', '        <string>{%d,%d}</string>' % (tw, th),
            '        <key>textureFileName</key>', '        <string>%s</string>' % escape(texture_name),
            '    </dict>', '</dict>', '</plist>', '']
    return "\n".join(out)


def build_pack(images, max_side=2048):
    """images: {name: PIL image} -> (texture image, {name: (x, y, w, h)})."""
    sizes = {n: im.size for n, im in images.items()}
    tw, th, placed = layout(sizes, max_side)
    tex = Image.new("RGBA", (tw, th), (0, 0, 0, 0))
    frames = {}
    for n, (x, y) in placed.items():
        im = images[n]
        tex.paste(im, (x, y))
        if n in JOINED:
            extrude(tex, im, x, y, JOINED[n])
        frames[n] = (x, y, im.size[0], im.size[1])
    return tex, frames


def extrude(tex, im, x, y, sides):
    """Repeats the edge texels of `im`, pasted at (x, y), one texel out on the given sides
    ("l", "r", "t", "b"; top is the image's first row)."""
    w, h = im.size
    tw, th = tex.size
    left, right = "l" in sides and x > 0, "r" in sides and x + w < tw
    top, bottom = "t" in sides and y > 0, "b" in sides and y + h < th
    if left:
        tex.paste(im.crop((0, 0, 1, h)), (x - 1, y))
    if right:
        tex.paste(im.crop((w - 1, 0, w, h)), (x + w, y))
    if top:
        tex.paste(im.crop((0, 0, w, 1)), (x, y - 1))
    if bottom:
        tex.paste(im.crop((0, h - 1, w, h)), (x, y + h))
    for on, cx, cy, px, py in ((left and top, 0, 0, x - 1, y - 1), (right and top, w - 1, 0, x + w, y - 1),
                               (left and bottom, 0, h - 1, x - 1, y + h),
                               (right and bottom, w - 1, h - 1, x + w, y + h)):
        if on:
            tex.putpixel((px, py), im.getpixel((cx, cy)))
