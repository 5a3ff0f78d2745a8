#!/usr/bin/env python3
"""Draws the recognizer's built-in gesture templates and writes recognizer/SampleGestures.cpp and
recognizer/SampleMultiStrokeGestures.cpp.

Each drawing is a chain of strokes in screen coordinates (y down): polylines whose corners are
rounded a little, as a hand rounds them, and elliptical arcs. The chain is then spaced evenly into
the template's point count and rounded to whole numbers. First and last points are exact.

Run: python3 tools/gesture/draw_templates.py   (from the repository root; needs only Python 3)
"""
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


UNISTROKES = [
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
    for name, fn, count, dense in UNISTROKES:
        pts = space(dense, count)
        total += len(pts)
        out.append(f"// \"{name}\": {len(pts)} points")
        out.append(f"Path2D SampleGestures::{fn}() {{")
        out.append("    static const Raw kPoints[] = {")
        out.append(fmt_points(pts))
        out.append("    };")
        out.append("    return toPath(kPoints);")
        out.append("}")
        out.append("")
    out.append("}  // namespace DollarRecognizer")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")
    return total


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
    total = write_unistrokes(os.path.join(root, "recognizer", "SampleGestures.cpp"))
    write_multistrokes(os.path.join(root, "recognizer", "SampleMultiStrokeGestures.cpp"))
    print(f"{len(UNISTROKES)} unistroke templates, {total} points; {len(MULTISTROKES)} multistroke templates")


if __name__ == "__main__":
    sys.exit(main())
