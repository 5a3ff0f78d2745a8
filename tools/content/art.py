"""Every sprite frame of the three packs, drawn as flat vector art with cairo.

`draw_frame(name, w, h)` returns the straight-alpha picture of one frame name from the
manifest. The look lives here and in content/src/ (palette, shape strokes, weapon list,
texts). Packing and file output are pack.py's.
"""
import json
import math
import os
import random

import cairo

from draw import (arrow_head, darken, fill_stroke, lighten, mix, polygon, radial, rgb,
                  round_rect, source, star_path, surface, text_outlined, to_image, vgrad)

SRC = os.path.join(os.path.dirname(__file__), "..", "..", "content", "src")


def _load(name):
    with open(os.path.join(SRC, name), encoding="utf-8") as f:
        return json.load(f)


STYLE = _load("style.json")
SHAPES = _load("shapes.json")
WEAPONS = _load("weapons.json")
TEXTS = _load("texts.json")
INK = STYLE["ink"]
WHITE = STYLE["white"]
TRIM = STYLE["trim"]
BTN = STYLE["buttonColours"]


def colour_of(c):
    c = int(c)
    return STYLE["elementColours"].get(str(c), [220, 230, 255])


# --- element containers -------------------------------------------------------------

def silhouette(ctx, kind, cx, cy, r):
    if kind == "roundSquare":
        round_rect(ctx, cx - r, cy - r, 2 * r, 2 * r, r * 0.38)
    elif kind == "hexagon":
        polygon(ctx, cx, cy, r * 1.08, 6, 0)
    elif kind == "circle":
        ctx.new_sub_path()
        ctx.arc(cx, cy, r, 0, 2 * math.pi)
    elif kind == "octagon":
        polygon(ctx, cx, cy, r * 1.06, 8, 22.5)
    elif kind == "diamond":
        ctx.new_sub_path()
        k = r * 1.22
        rr = r * 0.22
        pts = [(cx, cy - k), (cx + k, cy), (cx, cy + k), (cx - k, cy)]
        for i in range(4):
            p0, p1, p2 = pts[i - 1], pts[i], pts[(i + 1) % 4]
            a = (p1[0] + (p0[0] - p1[0]) * rr / k, p1[1] + (p0[1] - p1[1]) * rr / k)
            b = (p1[0] + (p2[0] - p1[0]) * rr / k, p1[1] + (p2[1] - p1[1]) * rr / k)
            ctx.line_to(*a)
            ctx.curve_to(p1[0], p1[1], p1[0], p1[1], *b)
        ctx.close_path()
    elif kind == "quatrefoil":
        rl = r * 0.52
        d = r * 0.47
        ctx.new_sub_path()
        ctx.arc(cx, cy - d, rl, math.radians(145), math.radians(35))
        ctx.arc(cx + d, cy, rl, math.radians(235), math.radians(125))
        ctx.arc(cx, cy + d, rl, math.radians(325), math.radians(215))
        ctx.arc(cx - d, cy, rl, math.radians(55), math.radians(305))
        ctx.close_path()
    else:
        round_rect(ctx, cx - r, cy - r, 2 * r, 2 * r, r * 0.5)


def element_body(ctx, colour_type, w, h, attacking):
    cx, cy = w / 2, h / 2 + 3
    r = w * 0.40
    kind = STYLE["elementSilhouettes"][str(colour_type)]
    if colour_type == 0:
        # The ghost that rises over a dying element: a soft pale blob, no outline.
        ctx.set_source(radial(cx, cy - 3, w * 0.5, [(0, WHITE, 0.95), (0.6, [210, 225, 255], 0.75),
                                                     (1, [180, 200, 255], 0.0)]))
        ctx.paint()
        if attacking:
            for i in range(8):
                a = 2 * math.pi * i / 8 + math.pi / 8
                ctx.arc(cx + r * 1.05 * math.cos(a), cy + r * 1.05 * math.sin(a), 5, 0, 2 * math.pi)
                source(ctx, WHITE, 0.6)
                ctx.fill()
        return
    col = colour_of(colour_type)
    if attacking:
        # Attacking children wear a ring of spikes and a pale centre plate, so their
        # dark-red shape tint still reads.
        for i in range(8):
            a = 2 * math.pi * i / 8 + math.pi / 8
            ctx.new_path()
            ctx.move_to(cx + (r + 9) * math.cos(a), cy + (r + 9) * math.sin(a))
            ctx.line_to(cx + (r - 6) * math.cos(a + 0.3), cy + (r - 6) * math.sin(a + 0.3))
            ctx.line_to(cx + (r - 6) * math.cos(a - 0.3), cy + (r - 6) * math.sin(a - 0.3))
            ctx.close_path()
            fill_stroke(ctx, darken(col, 0.35), INK, 2.5)
    ctx.new_path()
    silhouette(ctx, kind, cx + 1, cy + 3, r)
    source(ctx, [0, 0, 0], 0.30)
    ctx.fill()
    silhouette(ctx, kind, cx, cy, r)
    g = vgrad(cy - r, cy + r, [(0, lighten(col, 0.35), 1), (0.5, col, 1), (1, darken(col, 0.25), 1)])
    fill_stroke(ctx, g, INK, 3.5)
    # glossy top highlight
    ctx.save()
    silhouette(ctx, kind, cx, cy, r - 4)
    ctx.clip()
    ctx.rectangle(0, 0, w, cy - r * 0.35)
    source(ctx, WHITE, 0.18)
    ctx.fill()
    ctx.restore()
    # centre plate behind the shape icon
    ctx.new_path()
    ctx.arc(cx, cy, r * 0.70, 0, 2 * math.pi)
    if attacking:
        fill_stroke(ctx, lighten(col, 0.78), darken(col, 0.45), 2.5)
    else:
        fill_stroke(ctx, darken(col, 0.42), darken(col, 0.65), 2.0)


def draw_element(w, h, colour_type, attacking):
    s, ctx = surface(w, h)
    element_body(ctx, colour_type, w, h, attacking)
    return to_image(s)


def draw_glow(w, h, colour_type):
    s, ctx = surface(w, h)
    col = colour_of(colour_type) if int(colour_type) else [235, 240, 255]
    cx, cy = w / 2, h / 2
    for i in range(12):
        a = 2 * math.pi * i / 12
        ctx.new_path()
        ctx.move_to(cx, cy)
        ctx.arc(cx, cy, w * 0.5, a - 0.10, a + 0.10)
        ctx.close_path()
        ctx.set_source(radial(cx, cy, w * 0.5, [(0.3, lighten(col, 0.5), 0.55), (1, col, 0.0)]))
        ctx.fill()
    ctx.set_source(radial(cx, cy, w * 0.5, [(0, lighten(col, 0.6), 0.9), (0.45, col, 0.6),
                                            (0.75, col, 0.18), (1, col, 0.0)]))
    ctx.paint()
    return to_image(s)


def draw_highlight(w, h, attacking):
    s, ctx = surface(w, h)
    cx, cy = w / 2, h / 2 + 3
    col = [255, 120, 120] if attacking else [255, 255, 210]
    ctx.arc(cx, cy, w * 0.44, 0, 2 * math.pi)
    source(ctx, col, 0.95)
    ctx.set_line_width(6)
    ctx.stroke()
    ctx.arc(cx, cy, w * 0.44, 0, 2 * math.pi)
    ctx.set_source(radial(cx, cy, w * 0.44, [(0.55, col, 0.0), (1, col, 0.55)]))
    ctx.fill()
    for i in range(4):
        a = math.pi / 4 + i * math.pi / 2
        star_path(ctx, cx + w * 0.44 * math.cos(a), cy + w * 0.44 * math.sin(a), 9, 3, 4, 0)
        source(ctx, WHITE)
        ctx.fill()
    return to_image(s)


# --- shape icons ----------------------------------------------------------------------

def flatten_shape(segs):
    """Turn a stroke description into a list of polylines (points in -1..1, y down)."""
    lines, cur = [], []

    def emit(p):
        if cur and abs(cur[-1][0] - p[0]) < 1e-9 and abs(cur[-1][1] - p[1]) < 1e-9:
            return
        cur.append(p)

    for seg in segs:
        op = seg[0]
        if op == "M":
            if len(cur) > 1:
                lines.append(cur)
            cur = [(seg[1], seg[2])]
        elif op == "L":
            emit((seg[1], seg[2]))
        elif op == "C":
            p0 = cur[-1]
            x1, y1, x2, y2, x3, y3 = seg[1:]
            for i in range(1, 33):
                t = i / 32
                u = 1 - t
                emit((u ** 3 * p0[0] + 3 * u * u * t * x1 + 3 * u * t * t * x2 + t ** 3 * x3,
                      u ** 3 * p0[1] + 3 * u * u * t * y1 + 3 * u * t * t * y2 + t ** 3 * y3))
        elif op == "A":
            cx, cy, r, a0, a1 = seg[1:]
            n = max(8, int(abs(a1 - a0) / 6))
            for i in range(n + 1):
                a = math.radians(a0 + (a1 - a0) * i / n)
                emit((cx + r * math.cos(a), cy + r * math.sin(a)))
    if len(cur) > 1:
        lines.append(cur)
    return lines


def draw_shape(w, h, shape):
    s, ctx = surface(w, h)
    lines = flatten_shape(SHAPES[shape])
    k = w * 0.40
    cx, cy = w / 2, h / 2
    pts = [[(cx + x * k, cy + y * k) for x, y in line] for line in lines]
    # stop the last line short of its end so the arrow head carries the tip
    last = pts[-1]
    ex, ey = last[-1]
    cut = w * 0.09
    j = len(last) - 1
    while j > 0 and math.hypot(last[j - 1][0] - ex, last[j - 1][1] - ey) < cut:
        j -= 1
    px, py = last[j - 1]
    qx, qy = last[j]
    dq = math.hypot(qx - ex, qy - ey)
    dp = math.hypot(px - ex, py - ey)
    t = (cut - dq) / max(1e-6, dp - dq)
    tail = (qx + (px - qx) * t, qy + (py - qy) * t)
    ang = math.atan2(ey - tail[1], ex - tail[0])
    pts[-1] = last[:j] + [tail]
    for width, col in ((w * 0.20, INK), (w * 0.105, WHITE)):
        for line in pts:
            ctx.new_path()
            ctx.move_to(*line[0])
            for p in line[1:]:
                ctx.line_to(*p)
            ctx.set_line_width(width)
            ctx.set_line_cap(cairo.LINE_CAP_ROUND)
            ctx.set_line_join(cairo.LINE_JOIN_ROUND)
            source(ctx, col)
            ctx.stroke()
        arrow_head(ctx, ex, ey, ang, w * (0.17 if col is WHITE else 0.23))
        if col is INK:
            arrow_head(ctx, ex + math.cos(ang) * w * 0.02, ey + math.sin(ang) * w * 0.02, ang, w * 0.23)
        source(ctx, col)
        ctx.fill()
    # start dot: where the finger goes down
    sx, sy = pts[0][0]
    ctx.arc(sx, sy, w * 0.11, 0, 2 * math.pi)
    fill_stroke(ctx, WHITE, INK, w * 0.045)
    return to_image(s)


# --- weapons --------------------------------------------------------------------------

def blade_path(ctx, kind, L, bw):
    """Outline of a blade from the guard (y = 0) up to the tip (y = -L)."""
    ctx.new_path()
    if kind in ("sword", "dagger", "bastard", "great", "blade"):
        tip = bw * (1.3 if kind != "blade" else 0.7)
        ctx.move_to(-bw / 2, 0)
        ctx.line_to(-bw / 2, -L + tip)
        ctx.line_to(0, -L)
        ctx.line_to(bw / 2, -L + tip)
        ctx.line_to(bw / 2, 0)
    elif kind in ("sabre", "katana", "falchion"):
        bend = {"sabre": 0.22, "katana": 0.12, "falchion": 0.10}[kind] * L
        wide = 1.6 if kind == "falchion" else 1.0
        ctx.move_to(-bw / 2, 0)
        ctx.curve_to(-bw / 2, -L * 0.5, bend * 0.6 - bw / 2, -L * 0.85, bend, -L)
        ctx.curve_to(bend + bw * 0.5 * wide, -L * 0.8, bw / 2 * wide + bend * 0.3, -L * 0.5, bw / 2, 0)
    elif kind == "kukri":
        ctx.move_to(-bw / 2, 0)
        ctx.curve_to(-bw * 0.6, -L * 0.45, -bw * 0.2, -L * 0.7, bw * 0.9, -L)
        ctx.curve_to(bw * 1.6, -L * 0.6, bw * 1.1, -L * 0.3, bw / 2, 0)
    elif kind == "rapier":
        ctx.move_to(-bw * 0.3, 0)
        ctx.line_to(0, -L)
        ctx.line_to(bw * 0.3, 0)
    elif kind == "wavy":
        n = 6
        ctx.move_to(-bw / 2, 0)
        for i in range(1, n + 1):
            y = -L * 0.85 * i / n
            ctx.line_to(-bw / 2 + (bw * 0.22 if i % 2 else 0), y)
        ctx.line_to(0, -L)
        for i in range(n, 0, -1):
            y = -L * 0.85 * i / n
            ctx.line_to(bw / 2 + (bw * 0.22 if i % 2 else 0), y)
        ctx.line_to(bw / 2, 0)
    ctx.close_path()


def draw_weapon_upright(ctx, wp, L):
    """Weapon pointing up, guard at the origin, handle below; total height about 1.45 L."""
    blade = wp["blade"]
    kind = wp["kind"]
    bw = L * wp.get("width", 0.16)
    if kind == "chakram":
        R = L * 0.62
        cy = -L * 0.35
        star_path(ctx, 0, cy, R, R * 0.78, 8, -90)
        g = radial(0, cy, R, [(0.55, lighten(blade, 0.6), 1), (1, blade, 1)])
        fill_stroke(ctx, g, INK, L * 0.035)
        ctx.arc(0, cy, R * 0.5, 0, 2 * math.pi)
        ctx.set_operator(cairo.OPERATOR_CLEAR)
        ctx.fill()
        ctx.set_operator(cairo.OPERATOR_OVER)
        ctx.arc(0, cy, R * 0.5, 0, 2 * math.pi)
        source(ctx, INK)
        ctx.set_line_width(L * 0.035)
        ctx.stroke()
        ctx.arc(0, cy, R * 0.62, 0, 2 * math.pi)
        source(ctx, wp["gem"])
        ctx.set_line_width(L * 0.05)
        ctx.stroke()
        return
    if kind == "claw":
        for dx in (-1, 0, 1):
            ctx.save()
            ctx.translate(dx * bw * 0.9, 0)
            ctx.rotate(dx * 0.12)
            blade_path(ctx, "sabre", L * (0.85 if dx else 1.0), bw * 0.7)
            g = cairo.LinearGradient(-bw, 0, bw, 0)
            g.add_color_stop_rgb(0, *rgb(lighten(blade, 0.5)))
            g.add_color_stop_rgb(1, *rgb(darken(blade, 0.2)))
            fill_stroke(ctx, g, INK, L * 0.03)
            ctx.restore()
        round_rect(ctx, -bw * 1.8, -bw * 0.2, bw * 3.6, bw * 0.9, bw * 0.3)
        fill_stroke(ctx, wp["guard"], INK, L * 0.03)
        round_rect(ctx, -bw * 0.8, bw * 0.7, bw * 1.6, L * 0.3, bw * 0.4)
        fill_stroke(ctx, wp["handle"], INK, L * 0.03)
        return
    grip = L * wp.get("grip", 0.30)
    # handle and pommel
    round_rect(ctx, -bw * 0.32, 0, bw * 0.64, grip, bw * 0.2)
    fill_stroke(ctx, wp["handle"], INK, L * 0.03)
    for i in range(1, 4):
        y = grip * i / 4
        ctx.move_to(-bw * 0.32, y)
        ctx.line_to(bw * 0.32, y - bw * 0.15)
        source(ctx, darken(wp["handle"], 0.35))
        ctx.set_line_width(L * 0.015)
        ctx.stroke()
    ctx.arc(0, grip + bw * 0.22, bw * 0.34, 0, 2 * math.pi)
    fill_stroke(ctx, wp["guard"], INK, L * 0.03)
    # blade with an edge highlight down one side
    blade_path(ctx, kind, L, bw)
    g = cairo.LinearGradient(-bw / 2, 0, bw / 2, 0)
    g.add_color_stop_rgb(0, *rgb(lighten(blade, 0.55)))
    g.add_color_stop_rgb(0.5, *rgb(blade))
    g.add_color_stop_rgb(1, *rgb(darken(blade, 0.3)))
    fill_stroke(ctx, g, INK, L * 0.03)
    if kind not in ("rapier",):
        ctx.move_to(0, -bw * 0.3)
        ctx.line_to(0, -L * 0.72)
        source(ctx, WHITE, 0.45)
        ctx.set_line_width(max(1.0, bw * 0.12))
        ctx.stroke()
    # guard
    gw = bw * wp.get("guardWidth", 2.6)
    if kind == "rapier":
        ctx.arc(0, bw * 0.3, bw * 1.3, math.pi, 2 * math.pi)
        source(ctx, INK)
        ctx.set_line_width(L * 0.05)
        ctx.stroke_preserve()
        source(ctx, wp["guard"])
        ctx.set_line_width(L * 0.025)
        ctx.stroke()
    if kind == "katana":
        ctx.new_path()
        ctx.save()
        ctx.scale(1, 0.45)
        ctx.arc(0, 0, bw * 1.2, 0, 2 * math.pi)
        ctx.restore()
        fill_stroke(ctx, wp["guard"], INK, L * 0.03)
    else:
        round_rect(ctx, -gw / 2, -bw * 0.18, gw, bw * 0.5, bw * 0.25)
        fill_stroke(ctx, wp["guard"], INK, L * 0.03)
    if wp.get("sun"):
        star_path(ctx, 0, bw * 0.05, bw * 1.05, bw * 0.6, 10, -90)
        fill_stroke(ctx, wp["guard"], INK, L * 0.025)
    ctx.arc(0, bw * 0.07, bw * 0.22, 0, 2 * math.pi)
    fill_stroke(ctx, wp["gem"], INK, L * 0.02)


def draw_weapon(w, h, save_name, small):
    wp = WEAPONS[save_name]
    s, ctx = surface(w, h)
    chakram = wp["kind"] == "chakram"
    if small:
        # Flies pointing up: tip at the top edge, pommel at the bottom.
        if chakram:
            L = (w - 2) / 2 / 0.62
            ctx.translate(w / 2, h / 2 + L * 0.35)
        else:
            L = (h - 3) / (1.0 + wp.get("grip", 0.30) + 0.12)
            ctx.translate(w / 2, 1.5 + L)
    else:
        # The selection picture lies diagonally, tip to the top right.
        ctx.translate(w / 2, h / 2)
        if chakram:
            L = w * 0.72
            ctx.translate(0, L * 0.35)
        else:
            ctx.rotate(math.radians(45))
            L = w * 0.78 / (1.0 + wp.get("grip", 0.30) + 0.12) * 1.25
            ctx.translate(0, L * (1.0 - (1.0 + wp.get("grip", 0.30) + 0.12) / 2))
    draw_weapon_upright(ctx, wp, L)
    return to_image(s)


# --- small icons ----------------------------------------------------------------------

def coin(ctx, cx, cy, r):
    ctx.arc(cx, cy + r * 0.08, r, 0, 2 * math.pi)
    source(ctx, darken(TRIM, 0.45))
    ctx.fill()
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    fill_stroke(ctx, radial(cx - r * 0.3, cy - r * 0.3, r * 1.4,
                            [(0, [255, 240, 170], 1), (0.6, TRIM, 1), (1, darken(TRIM, 0.2), 1)]),
                darken(TRIM, 0.6), r * 0.1)
    ctx.arc(cx, cy, r * 0.68, 0, 2 * math.pi)
    source(ctx, darken(TRIM, 0.3))
    ctx.set_line_width(r * 0.08)
    ctx.stroke()
    star_path(ctx, cx, cy, r * 0.45, r * 0.2, 5)
    fill_stroke(ctx, [255, 248, 210], darken(TRIM, 0.4), r * 0.05)


def heart(ctx, cx, cy, r):
    ctx.new_path()
    ctx.move_to(cx, cy + r * 0.9)
    ctx.curve_to(cx - r * 1.4, cy, cx - r * 0.8, cy - r * 1.1, cx, cy - r * 0.35)
    ctx.curve_to(cx + r * 0.8, cy - r * 1.1, cx + r * 1.4, cy, cx, cy + r * 0.9)
    ctx.close_path()


def bolt(ctx, cx, cy, r):
    ctx.new_path()
    pts = [(0.15, -1), (-0.55, 0.1), (-0.05, 0.1), (-0.2, 1), (0.55, -0.15), (0.05, -0.15)]
    for x, y in pts:
        ctx.line_to(cx + x * r, cy + y * r)
    ctx.close_path()


def curved_arrow(ctx, cx, cy, r, a0, a1, width, col):
    ctx.new_path()
    ctx.arc(cx, cy, r, a0, a1)
    ctx.set_line_width(width + 4)
    source(ctx, INK)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.stroke()
    ctx.arc(cx, cy, r, a0, a1)
    ctx.set_line_width(width)
    source(ctx, col)
    ctx.stroke()
    ex, ey = cx + r * math.cos(a1), cy + r * math.sin(a1)
    arrow_head(ctx, ex, ey, a1 + math.pi / 2, width * 1.5)
    fill_stroke(ctx, col, INK, 2)


def sword_glyph(ctx, cx, cy, r, col=WHITE):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(math.radians(45))
    ctx.new_path()
    ctx.move_to(0, -r)
    ctx.line_to(r * 0.18, -r * 0.7)
    ctx.line_to(r * 0.18, r * 0.3)
    ctx.line_to(r * 0.5, r * 0.3)
    ctx.line_to(r * 0.5, r * 0.45)
    ctx.line_to(r * 0.12, r * 0.45)
    ctx.line_to(r * 0.12, r)
    ctx.line_to(-r * 0.12, r)
    ctx.line_to(-r * 0.12, r * 0.45)
    ctx.line_to(-r * 0.5, r * 0.45)
    ctx.line_to(-r * 0.5, r * 0.3)
    ctx.line_to(-r * 0.18, r * 0.3)
    ctx.line_to(-r * 0.18, -r * 0.7)
    ctx.close_path()
    fill_stroke(ctx, col, INK, max(1.5, r * 0.12))
    ctx.restore()


def badge(ctx, w, h, col):
    cx, cy, r = w / 2, h / 2, w * 0.46
    ctx.arc(cx, cy + 1.5, r, 0, 2 * math.pi)
    source(ctx, [0, 0, 0], 0.35)
    ctx.fill()
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    fill_stroke(ctx, vgrad(cy - r, cy + r, [(0, lighten(col, 0.3), 1), (1, darken(col, 0.25), 1)]),
                INK, w * 0.05)
    ctx.arc(cx, cy, r * 0.84, 0, 2 * math.pi)
    source(ctx, WHITE, 0.25)
    ctx.set_line_width(w * 0.03)
    ctx.stroke()
    return cx, cy, r


SKILL_COLOURS = {
    "rotate": "teal", "double_shot": "blue", "triple_shot": "blue", "laser_beam": "red",
    "fork_lightning": "purple", "explosion": "orange", "bounce_attack": "teal", "penetrate": "grey",
    "medium_penetrate": "grey", "super_penetrate": "grey", "poison": "green", "life_steal": "red",
    "low_critical": "yellow", "medium_critical": "yellow", "high_critical": "orange",
    "super_critical": "red", "instant_death": "purple",
}


def draw_skill(w, h, skill):
    s, ctx = surface(w, h)
    cx, cy, r = badge(ctx, w, h, BTN[SKILL_COLOURS[skill]])
    k = r * 0.62
    if skill == "rotate":
        curved_arrow(ctx, cx, cy, k * 0.8, math.radians(200), math.radians(470), k * 0.28, WHITE)
    elif skill in ("double_shot", "triple_shot"):
        n = 2 if skill == "double_shot" else 3
        for i in range(n):
            dx = (i - (n - 1) / 2) * k * 0.65
            ctx.save()
            ctx.translate(cx + dx, cy)
            ctx.rotate(math.radians(-45))
            sword_glyph(ctx, 0, 0, k * 0.95)
            ctx.restore()
    elif skill == "laser_beam":
        ctx.rectangle(cx - k * 0.22, cy - k * 1.1, k * 0.44, k * 2.2)
        g = cairo.LinearGradient(cx - k * 0.5, 0, cx + k * 0.5, 0)
        g.add_color_stop_rgba(0, 1, 0.6, 0.6, 0)
        g.add_color_stop_rgba(0.5, 1, 1, 1, 1)
        g.add_color_stop_rgba(1, 1, 0.6, 0.6, 0)
        ctx.rectangle(cx - k * 0.5, cy - k * 1.1, k, k * 2.2)
        ctx.set_source(g)
        ctx.fill()
        ctx.rectangle(cx - k * 0.14, cy - k * 1.05, k * 0.28, k * 2.1)
        fill_stroke(ctx, WHITE, INK, 1.5)
    elif skill == "fork_lightning":
        bolt(ctx, cx - k * 0.25, cy, k * 0.95)
        fill_stroke(ctx, [255, 240, 120], INK, 2)
        bolt(ctx, cx + k * 0.45, cy + k * 0.2, k * 0.6)
        fill_stroke(ctx, [255, 240, 120], INK, 2)
    elif skill == "explosion":
        star_path(ctx, cx, cy, k * 1.1, k * 0.55, 8, -90)
        fill_stroke(ctx, [255, 220, 90], INK, 2)
        star_path(ctx, cx, cy, k * 0.6, k * 0.3, 8, -70)
        fill_stroke(ctx, WHITE, None)
    elif skill == "bounce_attack":
        pts = [(-0.9, 0.6), (-0.35, -0.5), (0.15, 0.45), (0.75, -0.55)]
        for width, col in ((k * 0.34, INK), (k * 0.22, WHITE)):
            ctx.new_path()
            for x, y in pts:
                ctx.line_to(cx + x * k, cy + y * k)
            ctx.set_line_width(width)
            ctx.set_line_join(cairo.LINE_JOIN_ROUND)
            ctx.set_line_cap(cairo.LINE_CAP_ROUND)
            source(ctx, col)
            ctx.stroke()
        arrow_head(ctx, cx + 0.85 * k, cy - 0.72 * k, math.atan2(-1.05, 0.6), k * 0.45)
        fill_stroke(ctx, WHITE, INK, 1.5)
    elif skill in ("penetrate", "medium_penetrate", "super_penetrate"):
        for i in range(3):
            round_rect(ctx, cx - k * 0.95 + i * k * 0.7, cy - k * 0.75, k * 0.22, k * 1.5, 2)
            fill_stroke(ctx, [170, 175, 190], INK, 1.5)
        ctx.new_path()
        ctx.move_to(cx - k * 1.1, cy)
        ctx.line_to(cx + k * 0.75, cy)
        source(ctx, INK)
        ctx.set_line_width(k * 0.3)
        ctx.stroke()
        ctx.move_to(cx - k * 1.1, cy)
        ctx.line_to(cx + k * 0.75, cy)
        source(ctx, WHITE)
        ctx.set_line_width(k * 0.16)
        ctx.stroke()
        arrow_head(ctx, cx + k * 0.85, cy, 0, k * 0.45)
        fill_stroke(ctx, WHITE, INK, 1.5)
        num = {"penetrate": "2", "medium_penetrate": "5", "super_penetrate": "10"}[skill]
        text_outlined(ctx, num, cx + k * 0.25, cy + k * 0.85, k * 0.75, fill=[255, 230, 120])
    elif skill == "poison":
        ctx.new_path()
        ctx.move_to(cx, cy - k * 1.05)
        ctx.curve_to(cx + k * 0.4, cy - k * 0.4, cx + k * 0.8, cy, cx + k * 0.75, cy + k * 0.35)
        ctx.arc(cx, cy + k * 0.35, k * 0.75, 0, math.pi)
        ctx.curve_to(cx - k * 0.8, cy, cx - k * 0.4, cy - k * 0.4, cx, cy - k * 1.05)
        ctx.close_path()
        fill_stroke(ctx, [160, 255, 90], INK, 2)
        ctx.arc(cx - k * 0.25, cy + k * 0.3, k * 0.18, 0, 2 * math.pi)
        source(ctx, WHITE, 0.8)
        ctx.fill()
    elif skill == "life_steal":
        heart(ctx, cx, cy + k * 0.05, k * 0.95)
        fill_stroke(ctx, [255, 110, 140], INK, 2)
        ctx.new_path()
        ctx.move_to(cx - k * 0.1, cy - k * 0.6)
        ctx.line_to(cx + k * 0.2, cy - k * 0.6)
        ctx.line_to(cx + k * 0.05, cy - k * 0.05)
        ctx.close_path()
        fill_stroke(ctx, WHITE, INK, 1.2)
    elif skill.endswith("_critical"):
        mult = {"low_critical": "1.25", "medium_critical": "1.75", "high_critical": "2.25",
                "super_critical": "5"}[skill]
        star_path(ctx, cx, cy - k * 0.15, k * 1.0, k * 0.45, 5)
        fill_stroke(ctx, [255, 236, 120], INK, 2)
        text_outlined(ctx, "x" + mult, cx, cy + k * 0.7, k * 0.62, fill=WHITE, max_w=r * 1.5)
    elif skill == "instant_death":
        ctx.new_path()
        ctx.arc(cx, cy - k * 0.15, k * 0.8, 0, 2 * math.pi)
        fill_stroke(ctx, [240, 240, 240], INK, 2)
        round_rect(ctx, cx - k * 0.45, cy + k * 0.3, k * 0.9, k * 0.6, 3)
        fill_stroke(ctx, [240, 240, 240], INK, 2)
        for dx in (-0.33, 0.33):
            ctx.arc(cx + dx * k, cy - k * 0.15, k * 0.22, 0, 2 * math.pi)
            source(ctx, INK)
            ctx.fill()
        for dx in (-0.2, 0, 0.2):
            ctx.move_to(cx + dx * k, cy + k * 0.55)
            ctx.line_to(cx + dx * k, cy + k * 0.9)
            source(ctx, INK)
            ctx.set_line_width(1.5)
            ctx.stroke()
    return to_image(s)


def draw_attr(w, h, attr):
    s, ctx = surface(w, h)
    cx, cy = w / 2, h / 2
    k = w * 0.42
    if attr == "attack":
        sword_glyph(ctx, cx, cy, k, [230, 235, 245])
    elif attr == "range":
        for width, col in ((k * 0.34, INK), (k * 0.18, [140, 220, 255])):
            ctx.move_to(cx - k, cy)
            ctx.line_to(cx + k, cy)
            source(ctx, col)
            ctx.set_line_width(width)
            ctx.stroke()
        for d in (-1, 1):
            arrow_head(ctx, cx + d * k, cy, 0 if d > 0 else math.pi, k * 0.45)
            fill_stroke(ctx, [140, 220, 255], INK, 1.5)
        for x in (-0.45, 0, 0.45):
            ctx.move_to(cx + x * k, cy - k * 0.45)
            ctx.line_to(cx + x * k, cy - k * 0.15)
            source(ctx, WHITE)
            ctx.set_line_width(2)
            ctx.stroke()
    elif attr == "speed":
        for dx in (-0.45, 0.2):
            ctx.new_path()
            ctx.move_to(cx + (dx - 0.3) * k, cy - k * 0.75)
            ctx.line_to(cx + (dx + 0.35) * k, cy)
            ctx.line_to(cx + (dx - 0.3) * k, cy + k * 0.75)
            ctx.set_line_width(k * 0.42)
            ctx.set_line_join(cairo.LINE_JOIN_ROUND)
            ctx.set_line_cap(cairo.LINE_CAP_ROUND)
            source(ctx, INK)
            ctx.stroke_preserve()
            ctx.set_line_width(k * 0.24)
            source(ctx, [255, 220, 90])
            ctx.stroke()
    elif attr == "life":
        heart(ctx, cx, cy + k * 0.05, k * 1.0)
        fill_stroke(ctx, vgrad(cy - k, cy + k, [(0, [255, 130, 150], 1), (1, [210, 40, 70], 1)]), INK, 2.5)
    elif attr == "shot":
        ctx.arc(cx, cy, k * 0.85, 0, 2 * math.pi)
        fill_stroke(ctx, WHITE, INK, 2.5)
        ctx.arc(cx, cy, k * 0.55, 0, 2 * math.pi)
        fill_stroke(ctx, [230, 70, 70], None)
        ctx.arc(cx, cy, k * 0.25, 0, 2 * math.pi)
        fill_stroke(ctx, WHITE, None)
        for a in (0, 90, 180, 270):
            ra = math.radians(a)
            ctx.move_to(cx + math.cos(ra) * k * 0.6, cy + math.sin(ra) * k * 0.6)
            ctx.line_to(cx + math.cos(ra) * k * 1.05, cy + math.sin(ra) * k * 1.05)
            source(ctx, INK)
            ctx.set_line_width(2.5)
            ctx.stroke()
    return to_image(s)


# --- buttons --------------------------------------------------------------------------

ROUND_BUTTONS = {
    "btn_home": "blue", "btn_back": "green", "btn_restart": "orange", "btn_leaderboard": "purple",
    "btn_rate": "yellow", "btn_more": "teal", "btn_setting": "blue", "btn_music_on": "purple",
    "btn_music_off": "grey", "btn_sound_on": "teal", "btn_sound_off": "grey", "btn_plus": "green",
    "btn_close": "red", "btn_practice": "orange",
}
WORD_BUTTONS = {
    "btn_play": "green", "btn_play_small": "green", "btn_reset": "orange", "btn_change_weapon": "blue",
    "btn_go": "green", "btn_yes": "green", "btn_no": "red", "btn_plus_one": "blue",
    "btn_plus_five": "blue", "btn_plus_all": "blue", "btn_unlock": "gold",
}


def button_icon(ctx, name, cx, cy, k):
    """White pictogram of a round button, k = radius of the glyph area."""
    col = WHITE
    if name == "btn_home":
        ctx.new_path()
        ctx.move_to(cx, cy - k * 0.9)
        ctx.line_to(cx + k * 0.9, cy - k * 0.05)
        ctx.line_to(cx + k * 0.6, cy - k * 0.05)
        ctx.line_to(cx + k * 0.6, cy + k * 0.75)
        ctx.line_to(cx + k * 0.18, cy + k * 0.75)
        ctx.line_to(cx + k * 0.18, cy + k * 0.25)
        ctx.line_to(cx - k * 0.18, cy + k * 0.25)
        ctx.line_to(cx - k * 0.18, cy + k * 0.75)
        ctx.line_to(cx - k * 0.6, cy + k * 0.75)
        ctx.line_to(cx - k * 0.6, cy - k * 0.05)
        ctx.line_to(cx - k * 0.9, cy - k * 0.05)
        ctx.close_path()
        fill_stroke(ctx, col, INK, 3)
    elif name in ("btn_back",):
        # back to the game: the resume triangle
        ctx.new_path()
        ctx.move_to(cx - k * 0.45, cy - k * 0.75)
        ctx.line_to(cx + k * 0.8, cy)
        ctx.line_to(cx - k * 0.45, cy + k * 0.75)
        ctx.close_path()
        fill_stroke(ctx, col, INK, 3)
    elif name == "btn_restart":
        curved_arrow(ctx, cx, cy, k * 0.62, math.radians(-60), math.radians(220), k * 0.26, col)
    elif name == "btn_leaderboard":
        for x, hgt in ((-0.62, 0.7), (0, 1.2), (0.62, 0.45)):
            round_rect(ctx, cx + (x - 0.27) * k, cy + (0.75 - hgt) * k, k * 0.54, hgt * k, 3)
            fill_stroke(ctx, col, INK, 3)
        text_outlined(ctx, "1", cx, cy + (0.75 - 0.6) * k, k * 0.55, fill=BTN["purple"], outline=None,
                      shadow=False)
    elif name == "btn_rate":
        star_path(ctx, cx, cy + k * 0.05, k * 0.95, k * 0.42, 5)
        fill_stroke(ctx, col, INK, 3)
    elif name == "btn_more":
        for dx in (-1, 1):
            for dy in (-1, 1):
                round_rect(ctx, cx + dx * k * 0.42 - k * 0.33, cy + dy * k * 0.42 - k * 0.33,
                           k * 0.66, k * 0.66, 4)
                fill_stroke(ctx, col, INK, 3)
    elif name == "btn_practice":
        # a symbol being drawn: its start dot, the stroke, and the arrow where it ends
        ctx.new_path()
        ctx.move_to(cx - k * 0.75, cy + k * 0.55)
        ctx.curve_to(cx - k * 0.55, cy - k * 0.95, cx + k * 0.05, cy - k * 0.95, cx + k * 0.05, cy)
        ctx.curve_to(cx + k * 0.05, cy + k * 0.75, cx + k * 0.55, cy + k * 0.75, cx + k * 0.7, cy - k * 0.2)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        for width, c in ((k * 0.36, INK), (k * 0.2, col)):
            ctx.set_line_width(width)
            source(ctx, c)
            ctx.stroke_preserve()
        ctx.new_path()
        ctx.arc(cx - k * 0.75, cy + k * 0.55, k * 0.22, 0, 2 * math.pi)
        fill_stroke(ctx, col, INK, 3)
        ctx.new_path()
        ctx.move_to(cx + k * 0.95, cy - k * 0.55)
        ctx.line_to(cx + k * 0.88, cy + k * 0.05)
        ctx.line_to(cx + k * 0.42, cy - k * 0.25)
        ctx.close_path()
        fill_stroke(ctx, col, INK, 3)
    elif name == "btn_setting":
        # opens the pause popup
        for dx in (-1, 1):
            round_rect(ctx, cx + dx * k * 0.35 - k * 0.2, cy - k * 0.7, k * 0.4, k * 1.4, 4)
            fill_stroke(ctx, col, INK, 3)
    elif name.startswith("btn_music"):
        ctx.new_path()
        ctx.move_to(cx - k * 0.25, cy + k * 0.5)
        ctx.line_to(cx - k * 0.25, cy - k * 0.75)
        ctx.line_to(cx + k * 0.65, cy - k * 0.95)
        ctx.line_to(cx + k * 0.65, cy + k * 0.35)
        ctx.set_line_width(k * 0.32)
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        source(ctx, INK)
        ctx.stroke_preserve()
        ctx.set_line_width(k * 0.17)
        source(ctx, col)
        ctx.stroke()
        for x, y in ((-0.5, 0.55), (0.4, 0.38)):
            ctx.save()
            ctx.translate(cx + x * k, cy + y * k)
            ctx.scale(1.25, 1)
            ctx.arc(0, 0, k * 0.25, 0, 2 * math.pi)
            ctx.restore()
            fill_stroke(ctx, col, INK, 3)
    elif name.startswith("btn_sound"):
        ctx.new_path()
        ctx.move_to(cx - k * 0.9, cy - k * 0.3)
        ctx.line_to(cx - k * 0.5, cy - k * 0.3)
        ctx.line_to(cx - k * 0.05, cy - k * 0.75)
        ctx.line_to(cx - k * 0.05, cy + k * 0.75)
        ctx.line_to(cx - k * 0.5, cy + k * 0.3)
        ctx.line_to(cx - k * 0.9, cy + k * 0.3)
        ctx.close_path()
        fill_stroke(ctx, col, INK, 3)
        if name == "btn_sound_on":
            for rr in (0.4, 0.75):
                ctx.new_path()
                ctx.arc(cx + k * 0.05, cy, k * rr, -0.8, 0.8)
                ctx.set_line_width(k * 0.26)
                ctx.set_line_cap(cairo.LINE_CAP_ROUND)
                source(ctx, INK)
                ctx.stroke_preserve()
                ctx.set_line_width(k * 0.12)
                source(ctx, col)
                ctx.stroke()
    elif name in ("btn_plus", "btn_close"):
        ctx.save()
        ctx.translate(cx, cy)
        if name == "btn_close":
            ctx.rotate(math.radians(45))
        t = k * 0.3
        ctx.new_path()
        for x, y in ((-t, -k * 0.85), (t, -k * 0.85), (t, -t), (k * 0.85, -t), (k * 0.85, t), (t, t),
                     (t, k * 0.85), (-t, k * 0.85), (-t, t), (-k * 0.85, t), (-k * 0.85, -t), (-t, -t)):
            ctx.line_to(x, y)
        ctx.close_path()
        fill_stroke(ctx, col, INK, 3)
        ctx.restore()
    if name.endswith("_off"):
        # a red slash says "switched off"
        for width, c in ((k * 0.34, INK), (k * 0.2, [235, 70, 70])):
            ctx.move_to(cx - k * 0.85, cy - k * 0.85)
            ctx.line_to(cx + k * 0.85, cy + k * 0.85)
            ctx.set_line_width(width)
            ctx.set_line_cap(cairo.LINE_CAP_ROUND)
            source(ctx, c)
            ctx.stroke()


def draw_button(w, h, base, state):
    """state: "normal", "clicked" (pressed, also the chosen +1/+5/all) or "disabled"."""
    s, ctx = surface(w, h)
    round_btn = base in ROUND_BUTTONS
    col = BTN[ROUND_BUTTONS.get(base) or WORD_BUTTONS[base]]
    if state == "disabled":
        col = [128, 130, 140]
    depth = max(3.0, h * 0.06)
    press = depth * 0.7 if state == "clicked" else 0.0
    pad = 2.5
    bx, by, bw, bh = pad, pad + press, w - 2 * pad, h - 2 * pad - depth

    def body_path(x, y):
        if round_btn:
            ctx.new_path()
            ctx.arc(x + bw / 2, y + bh / 2, min(bw, bh) / 2, 0, 2 * math.pi)
        else:
            round_rect(ctx, x, y, bw, bh, bh * 0.32)

    body_path(bx, pad + depth)
    fill_stroke(ctx, darken(col, 0.45), INK, 3)
    body_path(bx, by)
    top = lighten(col, 0.25 if state != "clicked" else 0.05)
    bottom = darken(col, 0.15 if state != "clicked" else 0.3)
    fill_stroke(ctx, vgrad(by, by + bh, [(0, top, 1), (1, bottom, 1)]), INK, 3)
    # gloss band
    ctx.save()
    body_path(bx, by)
    ctx.clip()
    round_rect(ctx, bx + bw * 0.08, by + bh * 0.06, bw * 0.84, bh * 0.38, bh * 0.18)
    source(ctx, WHITE, 0.22 if state != "clicked" else 0.1)
    ctx.fill()
    ctx.restore()
    if state == "clicked" and base in ("btn_plus_one", "btn_plus_five", "btn_plus_all"):
        body_path(bx, by)
        source(ctx, TRIM)
        ctx.set_line_width(4)
        ctx.stroke()
    cx, cy = bx + bw / 2, by + bh / 2
    if round_btn:
        button_icon(ctx, base, cx, cy, min(bw, bh) * 0.3)
    else:
        label = TEXTS["buttons"][base]
        fill = WHITE if state != "disabled" else [200, 200, 205]
        tri = base == "btn_play"
        if tri:
            text_outlined(ctx, label, cx + bh * 0.22, cy, bh * 0.46, fill=fill, max_w=bw * 0.58)
            tx = bx + bw * 0.16
            ctx.new_path()
            ctx.move_to(tx, cy - bh * 0.24)
            ctx.line_to(tx + bh * 0.38, cy)
            ctx.line_to(tx, cy + bh * 0.24)
            ctx.close_path()
            fill_stroke(ctx, fill, INK, 3)
        else:
            # a short button's word takes more of its height, so it still reads on a phone
            text_outlined(ctx, label, cx, cy, bh * (0.6 if h <= 60 else 0.5), fill=fill, max_w=bw * 0.8)
    if state == "disabled":
        body_path(bx, by)
        source(ctx, [40, 40, 50], 0.25)
        ctx.fill()
    return to_image(s)


# --- panels, bars, boards -------------------------------------------------------------

def panel(ctx, x, y, w, h, r, fill, trim=TRIM, trim_w=5.0, shadow=True):
    if shadow:
        round_rect(ctx, x + 2, y + 5, w - 4, h - 5, r)
        source(ctx, [0, 0, 0], 0.35)
        ctx.fill()
    round_rect(ctx, x + trim_w / 2, y + trim_w / 2, w - trim_w - 2, h - trim_w - 5, r)
    fill_stroke(ctx, vgrad(y, y + h, [(0, lighten(fill, 0.12), 1), (1, darken(fill, 0.18), 1)]), INK,
                trim_w + 3)
    round_rect(ctx, x + trim_w / 2, y + trim_w / 2, w - trim_w - 2, h - trim_w - 5, r)
    source(ctx, trim)
    ctx.set_line_width(trim_w * 0.55)
    ctx.stroke()


def draw_bar(w, h, which, part):
    s, ctx = surface(w, h)
    if part == "outer":
        round_rect(ctx, 1, 1, w - 2, h - 2, h / 2 - 1)
        fill_stroke(ctx, [24, 28, 52, 235], TRIM if which != "life_point" else INK,
                    2.5 if which != "life_point" else 2)
        return to_image(s)
    cols = {"max_life": ([120, 235, 110], [40, 160, 60]),
            "level_target": ([255, 220, 110], [230, 140, 30]),
            "life_point": ([140, 240, 120], [50, 170, 60])}[which]
    round_rect(ctx, 0.5, 0.5, w - 1, h - 1, h / 2 - 0.5)
    ctx.set_source(vgrad(0, h, [(0, cols[0], 1), (1, cols[1], 1)]))
    ctx.fill()
    if h > 12:
        round_rect(ctx, h * 0.3, h * 0.15, w - h * 0.6, h * 0.3, h * 0.15)
        source(ctx, WHITE, 0.35)
        ctx.fill()
    return to_image(s)


def draw_board(w, h, which):
    s, ctx = surface(w, h)
    if which == "gold":
        round_rect(ctx, 2, 2, w - 4, h - 4, (h - 4) / 2)
        fill_stroke(ctx, [20, 24, 48, 220], TRIM, 3)
        # the coin says what the number beside it counts: no word small enough to fit here
        # would read on a phone
        coin(ctx, h * 0.55, h / 2, h * 0.34)
    else:
        # a translucent shelf the table cells sit on
        round_rect(ctx, 4, 4, w - 8, h - 8, 18)
        source(ctx, [14, 18, 40], 0.55)
        ctx.fill_preserve()
        source(ctx, TRIM, 0.85)
        ctx.set_line_width(3)
        ctx.stroke()
        round_rect(ctx, 10, 10, w - 20, h - 20, 14)
        source(ctx, WHITE, 0.10)
        ctx.set_line_width(2)
        ctx.stroke()
    return to_image(s)


def draw_popup_board(w, h, which):
    s, ctx = surface(w, h)
    if which.startswith("outer"):
        panel(ctx, 0, 0, w, h, 36, STYLE["panel"], trim_w=8)
        # corner studs
        for x, y in ((26, 26), (w - 28, 26), (26, h - 32), (w - 28, h - 32)):
            ctx.arc(x, y, 6, 0, 2 * math.pi)
            fill_stroke(ctx, TRIM, INK, 2)
        return to_image(s)
    inner = STYLE["panelInner"]
    round_rect(ctx, 3, 3, w - 6, h - 6, 22)
    fill_stroke(ctx, vgrad(0, h, [(0, darken(inner, 0.25), 1), (1, inner, 1)]), darken(inner, 0.5), 4)
    round_rect(ctx, 9, 9, w - 18, h - 18, 17)
    source(ctx, WHITE, 0.12)
    ctx.set_line_width(2)
    ctx.stroke()
    if which == "inner_level_up":
        text_outlined(ctx, "POINTS:", 250, 61, 30, fill=TRIM)
        for yy in (209, 286, 363, 439):
            round_rect(ctx, 40, yy - 30, w - 80, 60, 14)
            source(ctx, WHITE, 0.07)
            ctx.fill()
    elif which == "inner_game_over":
        text_outlined(ctx, "GOLD", w / 2, 51, 30, fill=TRIM)
        text_outlined(ctx, "SCORE", w / 2, 188, 30, fill=[150, 210, 255])
        ctx.move_to(60, 145)
        ctx.line_to(w - 60, 145)
        source(ctx, WHITE, 0.15)
        ctx.set_line_width(2)
        ctx.stroke()
    elif which == "inner_setting":
        for yy in (92, 220, 348):
            round_rect(ctx, 30, yy - 58, w - 60, 116, 20)
            source(ctx, WHITE, 0.06)
            ctx.fill()
    return to_image(s)


def draw_title(w, h, key):
    s, ctx = surface(w, h)
    col = {"game_over": [200, 60, 70], "level_up": [60, 160, 80], "pause": [60, 110, 200],
           "unlock": [210, 150, 40]}.get(key, [120, 80, 190])
    # ribbon banner with folded ends
    for d in (-1, 1):
        ctx.new_path()
        x0 = w / 2 + d * (w / 2 - 4)
        x1 = w / 2 + d * (w / 2 - 60)
        ctx.move_to(x0, h * 0.30)
        ctx.line_to(x1, h * 0.30)
        ctx.line_to(x1, h * 0.92)
        ctx.line_to(x0, h * 0.92)
        ctx.line_to(x0 - d * 22, h * 0.61)
        ctx.close_path()
        fill_stroke(ctx, darken(col, 0.35), INK, 3)
    round_rect(ctx, 36, 6, w - 72, h * 0.74, 14)
    fill_stroke(ctx, vgrad(6, h * 0.8, [(0, lighten(col, 0.25), 1), (1, darken(col, 0.1), 1)]), INK, 3.5)
    round_rect(ctx, 42, 12, w - 84, h * 0.74 - 12, 10)
    source(ctx, TRIM, 0.8)
    ctx.set_line_width(2)
    ctx.stroke()
    text_outlined(ctx, TEXTS["titles"][key], w / 2, 6 + h * 0.37, h * 0.42, fill=WHITE, max_w=w - 120)
    return to_image(s)


def draw_popup_text(w, h, key):
    s, ctx = surface(w, h)
    lines = TEXTS["texts"][key]
    n = len(lines)
    size = h * 0.24
    for i, line in enumerate(lines):
        y = h / 2 + (i - (n - 1) / 2) * size * 1.45
        text_outlined(ctx, line, w / 2, y, size, fill=WHITE if i == 0 else [200, 215, 255], max_w=w - 12)
    return to_image(s)


# --- effects --------------------------------------------------------------------------

LIGHTNING = {0: [150, 200, 255], 1: [80, 230, 255], 2: [190, 120, 255], 3: [255, 230, 90],
             4: [255, 120, 60], 5: [120, 255, 130], 6: [255, 110, 200]}


def draw_lightning(w, h, t):
    """Across the image (u) runs edge-glow-core-glow-edge; along it (v) stays even so the
    bolt can be stretched to any length."""
    s, ctx = surface(w, h)
    col = LIGHTNING[t]
    g = cairo.LinearGradient(0, 0, w, 0)
    for u, c, a in ((0.0, col, 0.0), (0.22, col, 0.25), (0.38, col, 0.8), (0.46, lighten(col, 0.7), 1.0),
                    (0.5, WHITE, 1.0), (0.54, lighten(col, 0.7), 1.0), (0.62, col, 0.8), (0.78, col, 0.25),
                    (1.0, col, 0.0)):
        g.add_color_stop_rgba(u, *rgb(c), a)
    ctx.rectangle(0, 0, w, h)
    ctx.set_source(g)
    ctx.fill()
    return to_image(s)


def draw_flash(w, h):
    s, ctx = surface(w, h)
    cx, cy = w / 2, h / 2
    for i in range(8):
        a = 2 * math.pi * i / 8
        L = w * (0.5 if i % 2 == 0 else 0.34)
        ctx.new_path()
        ctx.move_to(cx + math.cos(a - 0.5) * w * 0.06, cy + math.sin(a - 0.5) * w * 0.06)
        ctx.line_to(cx + math.cos(a) * L, cy + math.sin(a) * L)
        ctx.line_to(cx + math.cos(a + 0.5) * w * 0.06, cy + math.sin(a + 0.5) * w * 0.06)
        ctx.close_path()
        ctx.set_source(radial(cx, cy, L, [(0, WHITE, 1), (0.5, [180, 220, 255], 0.8), (1, [120, 180, 255], 0)]))
        ctx.fill()
    ctx.set_source(radial(cx, cy, w * 0.3, [(0, WHITE, 1), (0.4, [210, 235, 255], 0.9), (1, [120, 180, 255], 0)]))
    ctx.paint()
    return to_image(s)


def draw_particle(w, h, which):
    s, ctx = surface(w, h)
    cx, cy = w / 2, h / 2
    if which == "star_splash":
        ctx.set_source(radial(cx, cy, w * 0.5, [(0, WHITE, 0.9), (0.5, WHITE, 0.25), (1, WHITE, 0)]))
        ctx.paint()
        star_path(ctx, cx, cy, w * 0.46, w * 0.16, 4, -90)
        source(ctx, WHITE)
        ctx.fill()
    elif which == "laser_beam":
        ctx.set_source(radial(cx, cy, w * 0.5, [(0, WHITE, 1), (0.35, WHITE, 0.7), (1, WHITE, 0)]))
        ctx.paint()
    else:
        ctx.set_source(radial(cx, cy, w * 0.5, [(0, WHITE, 0.85), (0.55, WHITE, 0.45), (1, WHITE, 0)]))
        ctx.paint()
    return to_image(s)


def draw_explosion(w, h, i, n=20):
    s, ctx = surface(w, h)
    t = i / (n - 1)
    cx, cy = w / 2, h / 2
    rng = random.Random(77)
    # fireball grows fast, then dims to smoke
    grow = 1 - (1 - min(1.0, t / 0.45)) ** 2
    fade = 1.0 if t < 0.5 else max(0.0, 1 - (t - 0.5) / 0.55)
    R = w * (0.12 + 0.34 * grow)
    blobs = [(rng.uniform(0, 2 * math.pi), rng.uniform(0.2, 0.75), rng.uniform(0.35, 0.6)) for _ in range(9)]
    heat = max(0.0, 1 - t * 1.25)
    outer = mix([96, 70, 70], [255, 140, 30], heat)
    inner = mix([150, 120, 110], [255, 246, 180], heat)
    for a, d, r in blobs:
        bx, by = cx + math.cos(a) * d * R, cy + math.sin(a) * d * R - t * w * 0.05
        ctx.arc(bx, by, r * R, 0, 2 * math.pi)
        ctx.set_source(radial(bx, by, r * R, [(0, outer, 0.95 * fade), (1, darken(outer, 0.3), 0.7 * fade)]))
        ctx.fill()
    ctx.arc(cx, cy, R * 0.85, 0, 2 * math.pi)
    ctx.set_source(radial(cx, cy, R * 0.85, [(0, lighten(inner, 0.6), fade * (0.3 + 0.7 * heat)),
                                              (1, inner, 0.0)]))
    ctx.fill()
    # flying sparks
    for k in range(12):
        a = 2 * math.pi * k / 12 + rng.uniform(-0.2, 0.2)
        d = w * (0.15 + 0.35 * grow) * rng.uniform(0.8, 1.05)
        if t < 0.8:
            ctx.arc(cx + math.cos(a) * d, cy + math.sin(a) * d, 2.6 * (1 - t), 0, 2 * math.pi)
            source(ctx, [255, 240, 160], 1 - t)
            ctx.fill()
    return to_image(s)


def draw_smoke(w, h, i, n=20):
    s, ctx = surface(w, h)
    t = i / (n - 1)
    rng = random.Random(31)
    fade = min(1.0, (t + 0.1) / 0.25) * (1 - t * 0.94) ** 0.8
    for k in range(7):
        a = rng.uniform(0, 2 * math.pi)
        d = rng.uniform(0.0, 0.22) * w * (0.5 + t)
        r = w * rng.uniform(0.13, 0.2) * (0.7 + t * 0.9)
        bx = w / 2 + math.cos(a) * d
        by = h * 0.62 + math.sin(a) * d * 0.6 - t * h * 0.3 - k * 0.8
        ctx.arc(bx, by, r, 0, 2 * math.pi)
        ctx.set_source(radial(bx - r * 0.3, by - r * 0.3, r * 1.3,
                              [(0, [250, 250, 255], 0.95 * fade), (0.7, [200, 205, 220], 0.85 * fade),
                               (1, [150, 155, 175], 0.0)]))
        ctx.fill()
    return to_image(s)


# --- weapon selection pieces ----------------------------------------------------------

def draw_cell_bg(w, h, selected):
    s, ctx = surface(w, h)
    if selected:
        round_rect(ctx, 8, 8, w - 16, h - 16, 24)
        source(ctx, [255, 230, 120])
        ctx.set_line_width(6)
        ctx.stroke()
        round_rect(ctx, 14, 14, w - 28, h - 28, 20)
        source(ctx, [255, 230, 120], 0.5)
        ctx.set_line_width(3)
        ctx.stroke()
        for x, y in ((14, 14), (w - 14, 14), (14, h - 14), (w - 14, h - 14)):
            star_path(ctx, x, y, 12, 4, 4, 0)
            source(ctx, WHITE)
            ctx.fill()
        return to_image(s)
    round_rect(ctx, 10, 12, w - 20, h - 20, 24)
    source(ctx, [0, 0, 0], 0.35)
    ctx.fill()
    round_rect(ctx, 10, 8, w - 20, h - 20, 24)
    fill_stroke(ctx, radial(w / 2, h * 0.4, w * 0.7, [(0, [92, 104, 170], 1), (1, [44, 52, 100], 1)]), INK, 3.5)
    round_rect(ctx, 16, 14, w - 32, h - 32, 19)
    source(ctx, WHITE, 0.14)
    ctx.set_line_width(2)
    ctx.stroke()
    return to_image(s)


def draw_level_cell(w, h, boss):
    s, ctx = surface(w, h)
    # light tones: the selected level is tinted green by the game
    top, bot = ([255, 236, 200], [236, 170, 120]) if boss else ([236, 240, 250], [180, 190, 215])
    round_rect(ctx, 6, 8, w - 12, h - 12, 22)
    source(ctx, [0, 0, 0], 0.35)
    ctx.fill()
    round_rect(ctx, 6, 4, w - 12, h - 12, 22)
    fill_stroke(ctx, vgrad(4, h - 8, [(0, top, 1), (1, bot, 1)]), INK, 3.5)
    if boss:
        # a crown over every fifth level
        ctx.new_path()
        cx = w / 2
        for x, y in ((-28, 24), (-28, 8), (-14, 16), (0, 4), (14, 16), (28, 8), (28, 24)):
            ctx.line_to(cx + x, y + 4)
        ctx.close_path()
        fill_stroke(ctx, [230, 80, 60], INK, 2.5)
    round_rect(ctx, 26, 30, w - 52, h - 54, 14)
    source(ctx, [40, 44, 80], 0.75)
    ctx.fill()
    return to_image(s)


def draw_price_tag(w, h):
    s, ctx = surface(w, h)
    ctx.new_path()
    ctx.move_to(4, 0)
    ctx.line_to(w - 4, 0)
    ctx.line_to(w - 4, h - 12)
    ctx.line_to(w / 2, h - 2)
    ctx.line_to(4, h - 12)
    ctx.close_path()
    fill_stroke(ctx, vgrad(0, h, [(0, [200, 50, 60], 1), (1, [150, 30, 40], 1)]), INK, 3)
    return to_image(s)


def draw_lock(w, h, open_):
    s, ctx = surface(w, h)
    bx, by, bw, bh = w * 0.1, h * 0.44, w * 0.8, h * 0.52
    ctx.new_path()
    if open_:
        ctx.arc(w * 0.5 + w * 0.22, by - h * 0.1, w * 0.24, math.pi, 2 * math.pi)
        ctx.line_to(w * 0.5 + w * 0.46, by - h * 0.04)
    else:
        ctx.arc(w / 2, by, w * 0.26, math.pi, 2 * math.pi)
    ctx.set_line_width(w * 0.17)
    source(ctx, INK)
    ctx.stroke_preserve()
    ctx.set_line_width(w * 0.1)
    source(ctx, [200, 205, 215])
    ctx.stroke()
    round_rect(ctx, bx, by, bw, bh, 10)
    col = [255, 210, 80] if open_ else [240, 180, 50]
    fill_stroke(ctx, vgrad(by, by + bh, [(0, lighten(col, 0.3), 1), (1, darken(col, 0.2), 1)]), INK, 3.5)
    ctx.arc(w / 2, by + bh * 0.42, bw * 0.12, 0, 2 * math.pi)
    source(ctx, INK)
    ctx.fill()
    ctx.rectangle(w / 2 - bw * 0.05, by + bh * 0.45, bw * 0.1, bh * 0.3)
    ctx.fill()
    return to_image(s)


def draw_coin(w, h):
    s, ctx = surface(w, h)
    coin(ctx, w / 2, h / 2 - 1, w * 0.45)
    return to_image(s)


def draw_finger(w, h):
    """The first game's guide: a hand pointing up, the tip of its finger at (0.38 w, 0.04 h)."""
    s, ctx = surface(w, h)
    skin, shade = [255, 214, 170], [226, 170, 122]
    # the three folded fingers and the palm
    round_rect(ctx, w * 0.18, h * 0.46, w * 0.70, h * 0.50, w * 0.2)
    fill_stroke(ctx, vgrad(h * 0.46, h * 0.96, [(0, skin, 1), (1, shade, 1)]), INK, 3)
    for i in range(3):
        round_rect(ctx, w * (0.44 + 0.15 * i), h * (0.44 + 0.02 * i), w * 0.17, h * 0.2, w * 0.08)
        fill_stroke(ctx, skin, INK, 2.5)
    # the thumb across the palm
    round_rect(ctx, w * 0.08, h * 0.60, w * 0.42, h * 0.15, w * 0.07)
    fill_stroke(ctx, skin, INK, 2.5)
    # the index finger, up to its tip
    round_rect(ctx, w * 0.26, h * 0.03, w * 0.24, h * 0.56, w * 0.12)
    fill_stroke(ctx, vgrad(h * 0.03, h * 0.6, [(0, skin, 1), (1, shade, 1)]), INK, 3)
    round_rect(ctx, w * 0.31, h * 0.07, w * 0.14, h * 0.08, w * 0.05)
    fill_stroke(ctx, [255, 240, 228], None)
    return to_image(s)


def draw_chevron(w, h, left, big=False):
    s, ctx = surface(w, h)
    d = -1 if left else 1
    cx = w / 2
    ctx.new_path()
    ctx.move_to(cx - d * w * 0.22, h * 0.14)
    ctx.line_to(cx + d * w * 0.22, h / 2)
    ctx.line_to(cx - d * w * 0.22, h * 0.86)
    for width, col in ((w * 0.36, INK), (w * 0.22, WHITE if not big else [255, 230, 120])):
        ctx.set_line_width(width)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        source(ctx, col)
        ctx.stroke_preserve()
    ctx.new_path()
    return to_image(s)


# --- backgrounds and promotion pages --------------------------------------------------

HILLS_PHASE = 3


def night_sky(ctx, w, h, seed, glyphs=True):
    n0, n1 = STYLE["night"]
    ctx.rectangle(0, 0, w, h)
    ctx.set_source(vgrad(0, h, [(0, n0, 1), (0.65, n1, 1), (1, mix(n1, [90, 60, 120], 0.6), 1)]))
    ctx.fill()
    rng = random.Random(seed)
    for _ in range(110):
        x, y = rng.uniform(0, w), rng.uniform(0, h * 0.8)
        r = rng.choice((0.8, 1.0, 1.3, 1.8))
        ctx.arc(x, y, r, 0, 2 * math.pi)
        source(ctx, WHITE, rng.uniform(0.25, 0.7))
        ctx.fill()
    if glyphs:
        # faint drawn shapes drifting in the back: the game's own gestures
        names = list(SHAPES.keys())[1:]
        for i in range(14):
            name = names[rng.randrange(len(names))]
            cx, cy = rng.uniform(40, w - 40), rng.uniform(60, h - 160)
            k = rng.uniform(24, 46)
            for line in flatten_shape(SHAPES[name]):
                ctx.new_path()
                for x, y in line:
                    ctx.line_to(cx + x * k, cy + y * k)
                ctx.set_line_width(k * 0.16)
                ctx.set_line_cap(cairo.LINE_CAP_ROUND)
                ctx.set_line_join(cairo.LINE_JOIN_ROUND)
                source(ctx, [140, 160, 255], 0.07)
                ctx.stroke()
    # distant hills
    for layer, (col, base, amp) in enumerate((([40, 40, 90], 0.80, 40), ([30, 30, 66], 0.86, 30))):
        ctx.new_path()
        ctx.move_to(0, h)
        for x in range(0, w + 17, 16):
            # the same hills under every sky, so the loading picture meets the field's
            # background (drawn beside it on a wider screen) hill to hill
            y = h * base - amp * (0.5 + 0.5 * math.sin(x / 90.0 + layer * 2 + HILLS_PHASE)) \
                - amp * 0.4 * math.sin(x / 37.0 + layer)
            ctx.line_to(x, y)
        ctx.line_to(w, h)
        ctx.close_path()
        source(ctx, col)
        ctx.fill()


def draw_background(w, h, loading):
    s, ctx = surface(w, h)
    night_sky(ctx, w, h, 5 if loading else 3, glyphs=not loading)
    if loading:
        t = TEXTS["loading"]
        ctx.arc(w / 2, h * 0.40, 180, 0, 2 * math.pi)
        ctx.set_source(radial(w / 2, h * 0.40, 180, [(0, [255, 220, 140], 0.35), (1, [255, 220, 140], 0)]))
        ctx.fill()
        g = vgrad(h * 0.36, h * 0.44, [(0, [255, 245, 200], 1), (1, TRIM, 1)])
        text_outlined(ctx, t["title"], w / 2, h * 0.40, 92, fill=g, outline_w=8, max_w=w - 80)
        text_outlined(ctx, t["tagline"], w / 2, h * 0.48, 30, fill=[200, 215, 255])
        # a row of sample containers under the title
        for i in range(6):
            ctx.save()
            ctx.translate(w / 2 - 5 * 52 + i * 104 - 48, h * 0.57)
            element_body(ctx, i + 1, 96, 96, False)
            ctx.restore()
        text_outlined(ctx, t["status"], w / 2, h * 0.86, 34, fill=WHITE)
    return to_image(s)


def draw_bottom(w, h):
    s, ctx = surface(w, h)
    ctx.rectangle(0, 10, w, h - 10)
    ctx.set_source(vgrad(10, h, [(0, [60, 48, 96], 1), (1, [26, 20, 48], 1)]))
    ctx.fill()
    for x in range(0, w, 48):
        ctx.move_to(x + 24, 16)
        ctx.line_to(x, h)
        source(ctx, [0, 0, 0], 0.18)
        ctx.set_line_width(10)
        ctx.stroke()
    # the line elements must not cross
    ctx.rectangle(0, 4, w, 8)
    ctx.set_source(vgrad(4, 12, [(0, [255, 150, 120], 1), (1, [220, 60, 60], 1)]))
    ctx.fill()
    ctx.rectangle(0, 0, w, 4)
    source(ctx, [255, 120, 100], 0.4)
    ctx.fill()
    return to_image(s)


def draw_promotion(w, h, index):
    p = TEXTS["promotions"][index - 1]
    s, ctx = surface(w, h)
    c0, c1 = p["colours"]
    round_rect(ctx, 6, 6, w - 12, h - 12, 30)
    ctx.save()
    ctx.clip()
    ctx.rectangle(0, 0, w, h)
    ctx.set_source(vgrad(0, h, [(0, lighten(c0, 0.1), 1), (1, darken(c0, 0.4), 1)]))
    ctx.fill()
    rng = random.Random(100 + index)
    motif = p["motif"]
    for k in range(18):
        x, y = rng.uniform(0, w), rng.uniform(h * 0.35, h)
        r = rng.uniform(18, 56)
        a = rng.uniform(0.25, 0.7)
        if motif == "gems":
            polygon(ctx, x, y, r, 6, 30)
        elif motif == "blocks":
            round_rect(ctx, x - r, y - r * 0.7, 2 * r, 1.4 * r, 6)
        elif motif == "rays":
            ctx.move_to(w / 2, h * 0.2)
            ctx.line_to(x - r, h)
            ctx.line_to(x + r, h)
            ctx.close_path()
            a *= 0.3
        elif motif == "planets":
            ctx.arc(x, y, r * 0.6, 0, 2 * math.pi)
        elif motif == "lanterns":
            round_rect(ctx, x - r * 0.4, y - r * 0.6, r * 0.8, r * 1.2, r * 0.3)
        else:
            ctx.arc(x, y, r * (0.5 if motif == "bubbles" else 1.0), 0, 2 * math.pi)
        source(ctx, c1, a)
        ctx.fill()
    ctx.restore()
    round_rect(ctx, 6, 6, w - 12, h - 12, 30)
    source(ctx, TRIM)
    ctx.set_line_width(6)
    ctx.stroke()
    text_outlined(ctx, p["title"], w / 2, h * 0.30, 76, fill=lighten(c1, 0.3), outline_w=7, max_w=w - 80)
    text_outlined(ctx, p["line"], w / 2, h * 0.50, 32, fill=WHITE, max_w=w - 80)
    round_rect(ctx, w / 2 - 130, h * 0.72, 260, 64, 32)
    fill_stroke(ctx, BTN["green"], INK, 4)
    text_outlined(ctx, "TAP TO PLAY", w / 2, h * 0.72 + 32, 28, fill=WHITE)
    return to_image(s)


def draw_promo_text(w, h):
    s, ctx = surface(w, h)
    text_outlined(ctx, TEXTS["promoText"], w / 2, h / 2, h * 0.48, fill=TRIM, outline_w=6, max_w=w - 20)
    return to_image(s)


# --- dispatch -------------------------------------------------------------------------

def draw_frame(name, w, h):
    stem = name[:-4] if name.endswith(".png") else name
    parts = stem.split("/")
    leaf = parts[-1]
    if stem.startswith("playing/container/element/") or stem.startswith("playing/container/element_attack/"):
        attacking = parts[2] == "element_attack"
        if leaf == "highlight":
            return draw_highlight(w, h, attacking)
        return draw_element(w, h, int(leaf), attacking)
    if stem.startswith("playing/container/element_glow/"):
        return draw_glow(w, h, leaf)
    if stem.startswith("playing/shape/"):
        return draw_shape(w, h, leaf)
    if stem.startswith("playing/weapons/"):
        return draw_weapon(w, h, leaf, small=False)
    if stem.startswith("playing/weapons_small/"):
        return draw_weapon(w, h, leaf, small=True)
    if stem.startswith("playing/weapon_skills/"):
        return draw_skill(w, h, leaf)
    if stem.startswith("playing/attr/"):
        return draw_attr(w, h, leaf)
    if stem.startswith("buttons/") or stem.startswith("compressed/promotion/btn_"):
        for state in ("clicked", "disabled"):
            if leaf.endswith("_" + state):
                return draw_button(w, h, leaf[:-len(state) - 1], state)
        return draw_button(w, h, leaf, "normal")
    if stem.startswith("playing/others/playing_bar_"):
        rest = leaf[len("playing_bar_"):]
        which, part = rest.rsplit("_", 1)
        return draw_bar(w, h, which, part)
    if stem.startswith("playing/others/playing_board_"):
        return draw_board(w, h, leaf[len("playing_board_"):])
    if stem.startswith("compressed/mix/popup_board_"):
        return draw_popup_board(w, h, leaf[len("popup_board_"):])
    if stem.startswith("setting/popup_title_"):
        return draw_title(w, h, leaf[len("popup_title_"):])
    if stem.startswith("setting/popup_text_"):
        return draw_popup_text(w, h, leaf[len("popup_text_"):])
    if stem == "lightning/custom_flash":
        return draw_flash(w, h)
    if stem.startswith("lightning/custom_lightning"):
        t = int(leaf.rsplit("_", 1)[1]) if leaf != "custom_lightning" else 0
        return draw_lightning(w, h, t)
    if stem.startswith("particles/"):
        return draw_particle(w, h, leaf)
    if stem.startswith("animation/earn_jewel_fire/"):
        return draw_explosion(w, h, int(leaf.rsplit("_", 1)[1]))
    if stem.startswith("animation/smoke_puff_up/"):
        return draw_smoke(w, h, int(leaf.rsplit("_", 1)[1]))
    if stem in ("playing/container/weapon_bg", "playing/container/weapon_bg_selected"):
        return draw_cell_bg(w, h, stem.endswith("selected"))
    if stem in ("playing/container/level_normal", "playing/container/level_boss"):
        return draw_level_cell(w, h, stem.endswith("boss"))
    if stem == "playing/container/price_tag":
        return draw_price_tag(w, h)
    if stem in ("playing/others/playing_lock", "playing/others/playing_unlock"):
        return draw_lock(w, h, stem.endswith("unlock"))
    if stem == "playing/others/playing_coin":
        return draw_coin(w, h)
    if stem == "playing/others/guide_finger":
        return draw_finger(w, h)
    if stem in ("playing/others/playing_arrow_left", "playing/others/playing_arrow_right"):
        return draw_chevron(w, h, stem.endswith("left"))
    if stem in ("compressed/promotion/arrow_left", "compressed/promotion/arrow_right"):
        return draw_chevron(w, h, stem.endswith("left"), big=True)
    if stem == "playing/others/game_bg":
        return draw_background(w, h, loading=False)
    if stem == "compressed/game_bg/game_loading":
        return draw_background(w, h, loading=True)
    if stem == "compressed/mix/playing_bg_bottom":
        return draw_bottom(w, h)
    if stem.startswith("compressed/promotion/ad_"):
        return draw_promotion(w, h, int(leaf[3:]))
    if stem == "compressed/promotion/promo_text":
        return draw_promo_text(w, h)
    raise KeyError("no drawing for frame " + name)
