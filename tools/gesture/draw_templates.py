#!/usr/bin/env python3
"""Draws the recognizer's built-in gesture templates and writes recognizer/SampleGestures.cpp and
recognizer/SampleMultiStrokeGestures.cpp.

Each drawing is a chain of strokes in screen coordinates (y down): polylines whose corners are
rounded a little, as a hand rounds them, and elliptical arcs. The chain is then spaced evenly into
the template's point count and rounded to whole numbers. First and last points are exact.

The drawings that people's strokes fall between (triangles, squares, circle, v, checks, L, pig tail,
and the c and six that take circles) are drawn from a few numbers each, which shape_templates.py fits and keeps in fitted_shapes.json.

Run: python3 tools/gesture/draw_templates.py   (from the repository root; needs only Python 3)
"""
import json
import math
import os
import sys

# ----------------------------------------------------------------------------------------------
# Drawing primitives: every primitive returns a dense list of (x, y).


def _bezier2(p0, p1, p2, n=24):
    out = []
    for i in range(n + 1):
        t = i / n
        a, b, c = (1 - t) ** 2, 2 * (1 - t) * t, t * t
        out.append((a * p0[0] + b * p1[0] + c * p2[0], a * p0[1] + b * p1[1] + c * p2[1]))
    return out


def _lerp(p, q, t):
    return (p[0] + (q[0] - p[0]) * t, p[1] + (q[1] - p[1]) * t)


def poly(points, round_frac=0.18):
    """A polyline through `points`; each inner corner is replaced by a quadratic curve that starts
    and ends `round_frac` of the way along its two legs."""
    if len(points) < 3 or round_frac <= 0:
        return [tuple(map(float, p)) for p in points]
    out = [tuple(map(float, points[0]))]
    for i in range(1, len(points) - 1):
        a, b, c = points[i - 1], points[i], points[i + 1]
        p = _lerp(b, a, round_frac)
        q = _lerp(b, c, round_frac)
        out.append(p)
        out.extend(_bezier2(p, b, q)[1:])
    out.append(tuple(map(float, points[-1])))
    return out


def arc(cx, cy, rx, ry, a0, a1, n=90):
    """An elliptical arc from angle a0 to a1 (degrees; 0 = right, 90 = down on screen)."""
    out = []
    for i in range(n + 1):
        a = math.radians(a0 + (a1 - a0) * i / n)
        out.append((cx + rx * math.cos(a), cy + ry * math.sin(a)))
    return out


def smooth(points, n=20):
    """A Catmull-Rom curve through the given points (end points kept)."""
    pts = [points[0]] + list(points) + [points[-1]]
    out = [tuple(map(float, points[0]))]
    for i in range(1, len(pts) - 2):
        p0, p1, p2, p3 = pts[i - 1], pts[i], pts[i + 1], pts[i + 2]
        for k in range(1, n + 1):
            t = k / n
            t2, t3 = t * t, t * t * t
            x = 0.5 * ((2 * p1[0]) + (-p0[0] + p2[0]) * t + (2 * p0[0] - 5 * p1[0] + 4 * p2[0] - p3[0]) * t2
                       + (-p0[0] + 3 * p1[0] - 3 * p2[0] + p3[0]) * t3)
            y = 0.5 * ((2 * p1[1]) + (-p0[1] + p2[1]) * t + (2 * p0[1] - 5 * p1[1] + 4 * p2[1] - p3[1]) * t2
                       + (-p0[1] + 3 * p1[1] - 3 * p2[1] + p3[1]) * t3)
            out.append((x, y))
    return out


def chain(*parts):
    out = []
    for part in parts:
        if out and part and math.dist(out[-1], part[0]) < 1e-9:
            part = part[1:]
        out.extend(part)
    return out


def space(points, count):
    """`count` points spaced evenly along the dense path, rounded to whole numbers."""
    seg = [math.dist(points[i - 1], points[i]) for i in range(1, len(points))]
    total = sum(seg)
    out = [points[0]]
    step = total / (count - 1)
    acc, i, walked = 0.0, 0, 0.0
    for k in range(1, count - 1):
        target = k * step
        while i < len(seg) and walked + seg[i] < target:
            walked += seg[i]
            i += 1
        t = (target - walked) / seg[i] if seg[i] > 0 else 0.0
        out.append(_lerp(points[i], points[i + 1], t))
    out.append(points[-1])
    return [(float(round(x)), float(round(y))) for x, y in out]


# ----------------------------------------------------------------------------------------------
# The unistroke templates, in load order: (name, function name, point count, dense path).

def pig_tail(start, rise_to, loop_c, loop_r, end, ry=None):
    """Rises from `start`, loops counter-clockwise on screen around `loop_c`, leaves towards `end`."""
    ry = ry or loop_r
    cx, cy = loop_c
    lead = poly([start, rise_to], 0)
    loop = arc(cx, cy, loop_r, ry, 20, -300, 120)
    return smooth([start, _lerp(start, rise_to, 0.5), rise_to] + loop[10::10] + [end], 12)


def phi(start, cx, cy, rx, ry, stem_x, stem_top, end_y):
    """Enters a ring at its upper left, runs round it counter-clockwise to the top, then up to the
    top of the stem and straight down through the ring."""
    ring = arc(cx, cy, rx, ry, -140, -450, 120)
    return chain(smooth([start] + ring[8::8] + [(stem_x, stem_top)], 10),
                 poly([(stem_x, stem_top), (stem_x, end_y)], 0))


def taurus(start, cx, cy, r, end, ry=None):
    """Left horn down into the top of a ring, once round the ring, up to the right horn."""
    ry = ry or r
    top = (cx, cy - ry)
    ring = arc(cx, cy, r, ry, -90, -450, 120)
    return chain(smooth([start, ((start[0] + top[0]) / 2 - 8, (start[1] + top[1]) / 2 + 25), top], 16),
                 ring,
                 smooth([top, ((end[0] + top[0]) / 2 + 8, (end[1] + top[1]) / 2 + 25), end], 16))


def three_backward(start, left, mid, bottom, end, top, low_left):
    return smooth([start, top, left, mid, low_left, bottom, end], 16)


def square(x0, x1, y0, y1, start_down, end_over):
    """Counter-clockwise on screen: from `start_down` of the height down the left side, round the
    square, back along the top to the top-left corner (`end_over` of the height past it: down)."""
    h = y1 - y0
    return poly([(x0, y0 + start_down * h), (x0 + 2, y1), (x1, y1 - 2), (x1 - 2, y0), (x0, y0 + 2),
                 (x0, y0 + 2 + end_over * h)] if end_over > 0 else
                [(x0, y0 + start_down * h), (x0 + 2, y1), (x1, y1 - 2), (x1 - 2, y0),
                 (x0 - end_over * (x1 - x0), y0 + 2)], 0.05)


def ramp(start, end, count, shape):
    """A level stroke whose height drifts monotonically from start to end: as t**shape, or along
    a smooth step when shape is "s"."""
    def f(t):
        return t * t * (3 - 2 * t) if shape == "s" else t ** shape
    return [(start[0] + (end[0] - start[0]) * i / (count - 1),
             start[1] + (end[1] - start[1]) * f(i / (count - 1))) for i in range(count)]


ORIGINAL_UNISTROKES = [
    ("c", "getGestureC", 145, arc(425, 515, 175, 175, -42, -320, 140)),
    ("caret", "getGestureCaret", 129, poly([(241, 621), (414, 373), (588, 625)], 0.06)),
    ("check", "getGestureCheck", 99, poly([(258, 500), (322, 581), (510, 359)], 0.1)),
    ("check1", "getGestureCheck1", 46, poly([(332, 656), (378, 719), (536, 597)], 0.12)),
    ("check2", "getGestureCheck2", 50, poly([(260, 673), (296, 722), (438, 617)], 0.12)),
    # Once round and a little past the start, as a circle is usually closed.
    ("circle", "getGestureCircle", 118, arc(392, 498, 142, 128, -92, -446, 160)),
    ("f", "getGestureF", 236, smooth([
        (270, 411), (420, 414), (515, 330), (550, 262), (515, 226), (470, 240), (440, 330),
        (420, 520), (400, 630), (384, 600), (400, 470), (470, 452), (541, 458)], 14)),
    ("f1", "getGestureF1", 61, smooth([
        (265, 581), (380, 560), (460, 500), (490, 455), (455, 450), (420, 520), (395, 650),
        (380, 727), (370, 690), (400, 600), (445, 596), (490, 599)], 10)),
    # Lines: level strokes, left to right, that drift a few units up or down. Each drift is
    # monotone: once the stretch to the square blows the drift up, a dip or a hook would read as
    # a check or a v.
    ("line", "getGestureLine", 69, ramp((236, 434), (470, 436), 69, 1.0)),
    ("line1", "getGestureLine1", 39, ramp((245, 490), (558, 477), 39, 1.3)),
    ("line2", "getGestureLine2", 27, ramp((239, 414), (570, 423), 27, "s")),
    ("line3", "getGestureLine3", 44, ramp((206, 419), (547, 435), 44, 0.8)),
    ("line4", "getGestureLine4", 13, ramp((224, 591), (511, 587), 13, "s")),
    ("line5", "getGestureLine5", 12, ramp((224, 634), (527, 612), 12, 0.7)),
    ("m", "getGestureM", 112, poly([
        (229, 640), (236, 440), (300, 399), (372, 432), (398, 640), (412, 440), (486, 399),
        (560, 432), (572, 646)], 0.3)),
    ("m1", "getGestureM1", 93, poly([
        (168, 697), (178, 470), (262, 429), (380, 470), (397, 697), (412, 470), (515, 429),
        (612, 470), (626, 670)], 0.3)),
    ("p", "getGestureP", 173, chain(
        poly([(296, 617), (292, 363)], 0),
        smooth([(292, 363), (380, 366), (440, 395), (446, 440), (410, 485), (316, 498)], 16))),
    ("phi", "getGesturePhi", 193, phi((356, 409), 465, 548, 148, 110, 461, 404, 703)),
    ("phi1", "getGesturePhi1", 69, phi((300, 534), 398, 612, 104, 72, 377, 515, 736)),
    ("phi2", "getGesturePhi2", 97, phi((235, 432), 312, 516, 83, 60, 296, 432, 600)),
    ("pig_tail", "getGesturePigTail", 178, pig_tail((260, 577), (455, 445), (470, 410), 46, (625, 534))),
    ("pig_tail1", "getGesturePigTail1", 52, pig_tail((224, 680), (350, 610), (360, 575), 44, (491, 683))),
    ("pig_tail2", "getGesturePigTail2", 34, pig_tail((245, 695), (370, 640), (380, 612), 49, (508, 745))),
    ("pig_tail3", "getGesturePigTail3", 51, pig_tail((179, 649), (330, 560), (345, 522), 48, (504, 627))),
    ("pig_tail4", "getGesturePigTail4", 64, pig_tail((245, 642), (340, 580), (350, 550), 43, (457, 612))),
    ("s", "getGestureS", 164, smooth([
        (516, 304), (460, 272), (380, 272), (300, 300), (290, 365), (400, 420), (505, 470),
        (500, 555), (400, 583), (310, 560), (281, 512)], 16)),
    ("six", "getGestureSix", 187, smooth([
        (566, 251), (460, 252), (370, 300), (318, 400), (330, 500), (430, 547), (540, 515),
        (572, 450), (530, 390), (430, 372), (336, 373)], 18)),
    ("taurus", "getGestureTaurus", 159, taurus((352, 361), 467, 561, 92, (577, 363))),
    ("taurus1", "getGestureTaurus1", 80, taurus((361, 345), 425, 502, 70, (504, 357), 74)),
    ("three_backward", "getGestureThreeBackWard", 160, three_backward(
        (494, 322), (318, 330), (430, 415), (400, 552), (497, 508), (400, 279), (318, 490))),
    ("three_backward1", "getGestureThreeBackWard1", 119, three_backward(
        (487, 502), (350, 540), (450, 622), (430, 755), (521, 738), (420, 494), (345, 700))),
    ("three_backward2", "getGestureThreeBackWard2", 66, three_backward(
        (481, 514), (360, 550), (460, 620), (450, 736), (551, 721), (430, 509), (355, 690))),
    ("v", "getGestureV", 109, poly([(234, 360), (373, 563), (516, 377)], 0.1)),
    ("z", "getGestureZ", 127, poly([(259, 340), (545, 338), (259, 530), (545, 508)], 0.05)),
    # Squares go down the left side first and end back at the top-left corner, as most people
    # draw them; three proportions, since resampling sees the drawn aspect before the stretch.
    ("square", "getGestureSquare", 96, square(224, 442, 478, 632, 0.02, -0.10)),
    ("square1", "getGestureSquare1", 66, square(295, 650, 370, 620, 0.06, -0.08)),
    ("square2", "getGestureSquare2", 62, square(270, 606, 425, 642, 0.20, 0.10)),
    ("triangle", "getGestureTriangle", 95, poly([
        (395, 372), (276, 560), (553, 558), (412, 366), (420, 366)], 0.05)),
    ("triangle1", "getGestureTriangle1", 92, poly([
        (242, 650), (602, 648), (420, 415), (289, 637)], 0.05)),
    ("l", "getGestureL", 61, poly([(349, 340), (351, 552), (520, 552)], 0.04)),
    ("star", "getGestureStar", 109, poly([
        (75, 250), (128, 120), (181, 257), (49, 170), (208, 170), (69, 252)], 0.04)),
]

# ----------------------------------------------------------------------------------------------
# The drawings shape_templates.py shapes: each is drawn from a few numbers (corner roundness, how
# far the stroke closes, proportions, where a corner sits), kept in fitted_shapes.json. Without
# that file the numbers below are used.

def closed_polygon(corners, round_frac, close):
    """Round a closed polygon from corners[0]; `close` < 0 stops that fraction of the last side
    short of the start, > 0 carries on that fraction along the first side."""
    pts = list(corners) + [corners[0]]
    if close > 0:
        pts.append(_lerp(corners[0], corners[1], close))
    elif close < 0:
        pts[-1] = _lerp(corners[0], corners[-1], -close)
    return poly(pts, round_frac)


def shaped_triangle(p):
    """From the apex down the left side, along the base, back up to the apex."""
    return closed_polygon([(395, 372), (p["x0"], p["y1"]), (p["x1"], p["y1"])], p["r"], p["close"])


def shaped_triangle1(p):
    """From the bottom left corner along the base, up to the apex, back down."""
    return closed_polygon([(242, 650), (p["x1"], 648), (p["ax"], p["ay"])], p["r"], p["close"])


def shaped_square(x0, y0):
    """From the left side (`start` of the height down) round the square counter-clockwise on
    screen; `end` > 0 stops that much of the width short of the top left corner, < 0 goes past it
    down the left side."""
    def draw(p):
        x1, y1 = p["x1"], p["y1"]
        w, h = x1 - x0, y1 - y0
        pts = [(x0, y0 + p["start"] * h), (x0, y1), (x1, y1), (x1, y0), (x0, y0)]
        if p["end"] > 0:
            pts[-1] = (x0 + p["end"] * w, y0)
        elif p["end"] < 0:
            pts.append((x0, y0 - p["end"] * h))
        return poly(pts, p["r"])
    return draw


def spiral(cx, cy, rx, ry, a0, a1, inward=1.0, n=240, start=1.0):
    """An elliptical arc from angle a0 to a1 (degrees, as `arc`) whose radius eases to `inward`
    of itself over the last quarter, as a hand drifts inside (or out past the start) when it
    closes a circle, and eases out from `start` of itself over the first quarter, as a stroke
    begun inside the ring swings out to it."""
    out = []
    for i in range(n + 1):
        t = i / n
        k = (1.0 - (1.0 - inward) * max(0.0, (t - 0.75) / 0.25) ** 2
             - (1.0 - start) * max(0.0, (0.25 - t) / 0.25) ** 2)
        a = math.radians(a0 + (a1 - a0) * t)
        out.append((cx + k * rx * math.cos(a), cy + k * ry * math.sin(a)))
    return out


def shaped_circle(p):
    """An ellipse in the circle's extent (`sx` widens it), from `a0` degrees off the top round
    `sweep` degrees counter-clockwise on screen (a negative sweep runs clockwise), from `start`
    of its radius out to the ring and drifting to `inward` of its radius at the end."""
    cx, cy = (235 + 546) / 2, (370 + 626) / 2
    a0 = -90 + p["a0"]
    return spiral(cx, cy, (546 - 235) / 2 * p["sx"], (626 - 370) / 2, a0, a0 - p["sweep"],
                  p.get("inward", 1.0), start=p.get("start", 1.0))


def shaped_c(p):
    """An arc counter-clockwise on screen from `a0` (degrees, 0 = right, negative = up) round to
    `a1`, on an ellipse whose left side stays at x 250 (`rx` wide, 175 high); `flare` turns the
    two ends outward to the right by that much of the radius, as a written c's ends open."""
    rx, ry = p["rx"], 175.0
    cx, cy = 250 + rx, 515.0
    pts = arc(cx, cy, rx, ry, p["a0"], p["a1"], 140)
    flare = p.get("flare", 0.0)
    if flare:
        n = len(pts)
        lead = max(2, n // 6)
        out = []
        for i, (x, y) in enumerate(pts):
            w = max(0.0, 1.0 - min(i, n - 1 - i) / lead) ** 2
            out.append((x + flare * rx * w, y))
        pts = out
    return pts


SIX_POINTS = [(566, 251), (460, 252), (370, 300), (318, 400), (330, 500), (430, 547), (540, 515),
              (572, 450), (530, 390), (430, 372), (336, 373)]


def shaped_six(p):
    """From the top right across and down the left side, round the bottom and up into a loop
    that closes on the stem. `loop` lowers the top of the loop (and the end with it) by that
    many units, making the loop a smaller share of the height; `tuck` carries the end that much
    further into the loop's inside (positive) or out past the stem (negative)."""
    pts = [list(q) for q in SIX_POINTS]
    drop = p["loop"]
    pts[8][1] += drop * 0.6
    pts[9][1] += drop
    pts[10][1] += min(drop, 28)
    pts[10][0] += p.get("tuck", 0)
    return smooth([tuple(q) for q in pts], 18)


def shaped_check(start, end, bottom_y):
    """Down from `start` (moved `dy`) to the bottom at x `bx`, up to `end`; the long arm bows by
    `bow` of its length (positive: out to the lower right)."""
    def draw(p):
        s = (start[0], start[1] + p["dy"])
        b = (p["bx"], bottom_y)
        mid = _lerp(b, end, 0.5)
        dx, dy = end[0] - b[0], end[1] - b[1]
        ctrl = (mid[0] - dy * 2 * p["bow"], mid[1] + dx * 2 * p["bow"])
        return poly([s] + _bezier2(b, ctrl, end, 12), p["r"])
    return draw


def shaped_v(p):
    return poly([(234, 360), (p["bx"], 563), (516, 377)], p["r"])


def shaped_l(p):
    """Down, then right; the foot may rise (`rise`) a little as it goes."""
    return poly([(349, 340), (p["cx"], p["cy"]), (535, p["cy"] - p["rise"])], p["r"])


def shaped_pig_tail(p):
    return pig_tail((260, 577), (p["rx"], p["ry"]), (p["lx"], p["ly"]), p["lr"], (625, 534))


# name -> (drawing, its numbers until fitted_shapes.json gives others)
SHAPED = {
    "triangle": (shaped_triangle, {"x0": 276, "x1": 553, "y1": 560, "r": 0.05, "close": 0}),
    "triangle1": (shaped_triangle1, {"x1": 602, "ax": 420, "ay": 415, "r": 0.05, "close": -0.15}),
    "square": (shaped_square(210, 493), {"x1": 456, "y1": 617, "start": 0.02, "end": 0.12, "r": 0.05}),
    "square1": (shaped_square(268, 396), {"x1": 680, "y1": 591, "start": 0.06, "end": 0.08, "r": 0.05}),
    "square2": (shaped_square(258, 448), {"x1": 626, "y1": 619, "start": 0.2, "end": -0.1, "r": 0.05}),
    "circle": (shaped_circle, {"sx": 1.0, "a0": -2, "sweep": 354, "inward": 1.0, "start": 1.0}),
    "c": (shaped_c, {"rx": 175, "a0": -42, "a1": -320, "flare": 0}),
    "six": (shaped_six, {"loop": 0, "tuck": 0}),
    "v": (shaped_v, {"bx": 373, "r": 0.1}),
    "check": (shaped_check((258, 519), (510, 359), 581), {"dy": -19, "bx": 322, "r": 0.1, "bow": 0}),
    "check1": (shaped_check((332, 675), (536, 597), 719), {"dy": -19, "bx": 378, "r": 0.12, "bow": 0}),
    "check2": (shaped_check((260, 690), (438, 617), 722), {"dy": -17, "bx": 296, "r": 0.12, "bow": 0}),
    "l": (shaped_l, {"cx": 351, "cy": 552, "rise": 12, "r": 0.04}),
    "pig_tail": (shaped_pig_tail, {"rx": 455, "ry": 445, "lx": 470, "ly": 410, "lr": 46}),
}


# ----------------------------------------------------------------------------------------------
# The letters people write (m, p, f, s, z, the backward three, L and the lines): each is drawn
# through a few knots in a unit box, in the order people write it, and then laid onto the
# template's extent. An m or a p begins at the top of its stem, as most people begin them; m1
# is the m begun at its foot. shape_templates.py moves the knots (fitted_shapes.json keeps them).

def knotted(box):
    """A drawing through `knots` (unit box, y down) with corners rounded by `r`, stretched onto
    `box` (x0, x1, y0, y1) so that it fills the template's extent exactly."""
    x0, x1, y0, y1 = box

    def draw(p):
        pts = poly([tuple(k) for k in p["knots"]], p["r"]) if p["r"] < 0.5 else \
            smooth([tuple(k) for k in p["knots"]], 12)
        xs = [q[0] for q in pts]
        ys = [q[1] for q in pts]
        w = max(max(xs) - min(xs), 1e-9)
        h = max(max(ys) - min(ys), 1e-9)
        return [(x0 + (x - min(xs)) / w * (x1 - x0), y0 + (y - min(ys)) / h * (y1 - y0)) for x, y in pts]
    return draw


KNOTTED = {
    "m": ((229, 572, 399, 646), {"r": 0.2, "knots": [
        [0.0, 0.0], [0.0, 1.0], [0.05, 0.25], [0.25, 0.0], [0.45, 0.25], [0.5, 1.0], [0.55, 0.25],
        [0.75, 0.0], [0.95, 0.25], [1.0, 1.0]]}),
    "m1": ((168, 626, 429, 697), {"r": 0.3, "knots": [
        [0.0, 1.0], [0.02, 0.15], [0.2, 0.0], [0.45, 0.15], [0.5, 1.0], [0.55, 0.15], [0.78, 0.0],
        [0.98, 0.15], [1.0, 0.9]]}),
    "p": ((292, 446, 363, 617), {"r": 0.3, "knots": [
        [0.05, 0.05], [0.0, 1.0], [0.05, 0.08], [0.45, 0.0], [0.95, 0.12], [1.0, 0.35],
        [0.6, 0.5], [0.05, 0.48]]}),
    "f": ((270, 550, 224, 640), {"r": 0.3, "knots": [
        [1.0, 0.08], [0.7, 0.0], [0.45, 0.12], [0.4, 1.0], [0.3, 0.85], [0.3, 0.55], [1.0, 0.5]]}),
    "f1": ((247, 490, 447, 727), {"r": 0.3, "knots": [
        [0.0, 0.55], [0.55, 0.35], [0.95, 0.05], [0.75, 0.0], [0.5, 0.3], [0.45, 1.0],
        [0.35, 0.8], [0.45, 0.55], [1.0, 0.52]]}),
    "s": ((281, 516, 269, 583), {"r": 0.3, "knots": [
        [1.0, 0.1], [0.6, 0.0], [0.1, 0.12], [0.12, 0.4], [0.85, 0.58], [0.92, 0.85], [0.5, 1.0],
        [0.0, 0.88]]}),
    "z": ((259, 545, 338, 530), {"r": 0.05, "knots": [[0.0, 0.0], [1.0, 0.0], [0.0, 1.0], [1.0, 1.0]]}),
    "three_backward": ((312, 497, 279, 552), {"r": 0.3, "knots": [
        [1.0, 0.1], [0.5, 0.0], [0.05, 0.12], [0.1, 0.35], [0.6, 0.48], [0.1, 0.6], [0.05, 0.85],
        [0.5, 1.0], [1.0, 0.92]]}),
    "three_backward1": ((342, 521, 494, 755), {"r": 0.3, "knots": [
        [0.9, 0.1], [0.5, 0.0], [0.05, 0.1], [0.15, 0.3], [0.55, 0.45], [0.2, 0.55], [0.0, 0.8],
        [0.45, 1.0], [1.0, 0.95]]}),
    "three_backward2": ((352, 551, 509, 736), {"r": 0.15, "knots": [
        [1.0, 0.1], [0.45, 0.0], [0.0, 0.15], [0.65, 0.45], [0.0, 0.75], [0.3, 1.0], [1.0, 1.0]]}),
    "l": ((349, 535, 340, 540), {"r": 0.04, "knots": [[0.0, 0.0], [0.02, 1.0], [1.0, 1.0]]}),
    "line": ((236, 470, 434, 436), {"r": 0.1, "knots": [[0.0, 0.0], [0.5, 0.5], [1.0, 1.0]]}),
    "line1": ((245, 558, 477, 490), {"r": 0.1, "knots": [[0.0, 1.0], [0.5, 0.6], [1.0, 0.0]]}),
    "line2": ((239, 570, 414, 425), {"r": 0.1, "knots": [[0.0, 0.0], [0.5, 1.0], [1.0, 0.6]]}),
    "line3": ((206, 547, 419, 435), {"r": 0.1, "knots": [[0.0, 0.3], [0.45, 1.0], [1.0, 0.0]]}),
    "line4": ((224, 511, 587, 600), {"r": 0.1, "knots": [[0.0, 1.0], [0.1, 0.0], [1.0, 0.5]]}),
    "line5": ((224, 527, 612, 635), {"r": 0.1, "knots": [[0.0, 0.0], [0.9, 0.6], [1.0, 1.0]]}),
}
for _name, (_box, _numbers) in KNOTTED.items():
    SHAPED[_name] = (knotted(_box), _numbers)

# Further drawings of the f, drawn here and never fitted, each loaded only as drawn: the f is
# written in more ways than two drawings that the search pulls towards the commonest hold, and
# by too few writers for their own strokes to stand for the rest. (name, dense path)
_f_box = (270, 550, 224, 640)
DRAWN_FURTHER = [
    # Hook, stem, and the bar along the foot, to the right.
    ("f", knotted(_f_box)({"r": 0.5, "knots": [
        [1.0, 0.1], [0.75, 0.0], [0.5, 0.1], [0.4, 0.5], [0.35, 1.0], [0.6, 0.97], [1.0, 0.95]]})),
    # Hook and stem, no bar.
    ("f", knotted(_f_box)({"r": 0.5, "knots": [
        [1.0, 0.12], [0.8, 0.0], [0.55, 0.05], [0.45, 0.3], [0.42, 1.0]]})),
    # Begun at the bar's left end: up into the loop at the top, down the stem, back up to the
    # bar and along it.
    ("f", knotted(_f_box)({"r": 0.5, "knots": [
        [0.0, 0.5], [0.6, 0.3], [1.0, 0.05], [0.8, 0.0], [0.6, 0.2], [0.45, 1.0], [0.38, 0.8],
        [0.5, 0.55], [1.0, 0.5]]})),
]

FITTED = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fitted_shapes.json")


def fitted_params():
    """The numbers shape_templates.py fitted, or None before it has been run."""
    if not os.path.exists(FITTED):
        return None
    with open(FITTED) as f:
        return json.load(f)


def drawings_with(params):
    """(name, points) of every single-stroke template, in load order: the shaped ones drawn with
    `params` (name -> numbers), the others as ORIGINAL_UNISTROKES has them."""
    out = []
    for name, fn, count, dense in ORIGINAL_UNISTROKES:
        if params and name in params:
            dense = SHAPED[name][0](params[name])
        out.append((name, space(dense, count)))
    if params:
        out += [(name, space(dense, FURTHER_COUNT), False) for name, dense in DRAWN_FURTHER]
    for extra in (params or {}).get("extra", []):
        out.append((extra["name"], [tuple(p) for p in extra["points"]], False))
    return out


FURTHER_COUNT = 64  # points of a further drawing taken after a person's stroke


def further_points(stroke_points):
    """A further drawing made after a written stroke: spaced evenly into FURTHER_COUNT points and
    rounded to whole numbers, as the other drawings are."""
    return space([tuple(map(float, p)) for p in stroke_points], FURTHER_COUNT)


# Multistroke templates: (name, function name, strokes with their point counts).
MULTISTROKES = [
    ("T", "getGestureT", [[(30, 7), (103, 7)], [(66, 7), (66, 87)]]),
    ("X", "getGestureX", [[(30, 146), (106, 222)], [(30, 225), (106, 146)]]),
    ("P", "getGestureP", [[(507, 8), (507, 87)],
                          space(smooth([(507, 8), (560, 10), (588, 30), (588, 50), (560, 68), (507, 70)], 12), 21)]),
    ("D", "getGestureD", [[(345, 9), (345, 87)],
                          space(smooth([(351, 8), (400, 14), (430, 48), (400, 82), (345, 87)], 14), 24)]),
    ("I", "getGestureI", [[(290, 222), (363, 222)], [(326, 222), (326, 323)], [(290, 323), (363, 323)]]),
    ("N", "getGestureN", [[(177, 92), (177, 2)], [(182, 1), (246, 95)], [(247, 87), (247, 1)]]),
]


# ----------------------------------------------------------------------------------------------
# Output

def fmt_points(points, indent="        "):
    items = [f"{{{int(x)}, {int(y)}}}" for x, y in points]
    lines, cur = [], indent
    for it in items:
        piece = it + ", "
        if len(cur) + len(piece) > 99:
            lines.append(cur.rstrip())
            cur = indent
        cur += piece
    lines.append(cur.rstrip().rstrip(","))
    return "\n".join(lines)


def write_unistrokes(path):
    out = ["// Generated by tools/gesture/draw_templates.py; edit the drawings there and re-run it.",
           "// The built-in single-stroke templates: raw points in screen coordinates (y down).",
           "// clang-format off",
           '#include "recognizer/SampleGestures.h"', "", "namespace DollarRecognizer {", "",
           "namespace {", "struct Raw {", "    double x, y;", "};", "",
           "template <std::size_t N>", "Path2D toPath(const Raw (&raw)[N]) {",
           "    Path2D path;", "    path.reserve(N);",
           "    for (const Raw& p : raw) path.emplace_back(p.x, p.y);", "    return path;", "}",
           "}  // namespace", ""]
    total = 0
    drawn = drawings_with(fitted_params())
    for (name, fn, count, _), (_, pts) in zip(ORIGINAL_UNISTROKES, drawn):
        total += len(pts)
        out.append(f"// \"{name}\": {len(pts)} points")
        out.append(f"Path2D SampleGestures::{fn}() {{")
        out.append("    static const Raw kPoints[] = {")
        out.append(fmt_points(pts))
        out.append("    };")
        out.append("    return toPath(kPoints);")
        out.append("}")
        out.append("")
    further = [(n, pts) for n, pts, _ in drawn[len(ORIGINAL_UNISTROKES):]]
    out.append(f"// {len(further)} further drawings of the letters as people write them, each under")
    out.append("// one of its shape's names, loaded after the drawings above and only as drawn: each")
    out.append("// is one order of writing. Taken after written strokes of the letters (UNIPEN train_r01_v07,")
    out.append("// The International Unipen Foundation, CC BY 4.0), spaced and rounded.")
    out.append("std::vector<GestureTemplate> SampleGestures::getFurtherDrawings() {")
    for k, (name, pts) in enumerate(further):
        total += len(pts)
        out.append(f"    static const Raw k{k}[] = {{  // \"{name}\"")
        out.append(fmt_points(pts))
        out.append("    };")
    out.append("    std::vector<GestureTemplate> drawings;")
    out.append(f"    drawings.reserve({len(further)});")
    for k, (name, _) in enumerate(further):
        out.append(f"    drawings.emplace_back(\"{name}\", toPath(k{k}));")
    out.append("    return drawings;")
    out.append("}")
    out.append("")
    ratio = (fitted_params() or {}).get("crossing_ratio", 0.0)
    out.append("// Fitted with the drawings above by shape_templates.py (0: no second look).")
    out.append(f"double SampleGestures::crossingRatio() {{ return {ratio!r}; }}")
    out.append("")
    out.append("}  // namespace DollarRecognizer")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")
    return total, len(further)


def write_multistrokes(path):
    out = ["// Generated by tools/gesture/draw_templates.py; edit the drawings there and re-run it.",
           "// The built-in multistroke templates: strokes of raw points in screen coordinates.",
           "// clang-format off",
           '#include "recognizer/SampleMultiStrokeGestures.h"', "", "namespace DollarRecognizer {", ""]
    for name, fn, strokes in MULTISTROKES:
        counts = ", ".join(str(len(s)) for s in strokes)
        out.append(f"// \"{name}\": {len(strokes)} strokes ({counts} points)")
        out.append(f"MultiStrokePath SampleMultiStrokeGestures::{fn}() {{")
        out.append("    return {")
        for s in strokes:
            out.append("        {")
            out.append(fmt_points([(round(x), round(y)) for x, y in s], "            "))
            out.append("        },")
        out.append("    };")
        out.append("}")
        out.append("")
    out.append("}  // namespace DollarRecognizer")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


def main():
    root = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
    total, further = write_unistrokes(os.path.join(root, "recognizer", "SampleGestures.cpp"))
    write_multistrokes(os.path.join(root, "recognizer", "SampleMultiStrokeGestures.cpp"))
    print(f"{len(ORIGINAL_UNISTROKES)} unistroke templates and {further} further drawings, {total} points; "
          f"{len(MULTISTROKES)} multistroke templates")


if __name__ == "__main__":
    sys.exit(main())
