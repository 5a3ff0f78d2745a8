#!/usr/bin/python3
"""Shapes the template drawings people's strokes fall between and measures how well they hold for
people not looked at.

The eight shapes of the gesture logs (triangles, squares, circle, v, checks, pig tail) and the c,
six and L that take their strokes are drawn from a few numbers each (corner roundness, how far the
stroke closes or overshoots, proportions, where a corner sits); the letters people write (m, p, f,
s, z, the backward three, L and the lines) are drawn through a few knots each, in the order
people write them (an m or a p from the top of its stem). Each drawing stays in its template's
extent; the shaped ones also keep their start and end, each within a tenth of their size. A
search picks the numbers and knots that recognise best:

  * people's strokes given to it (JSON Lines, as in shared/gestures/),
  * strokes made up from what varies between people, independent of any person: corners sharp or
    rounded, shapes closed, left open or overshot, circles begun inside the ring, started at another
    corner, drawn wider or taller, v's with unequal arms, checks with a short or long first arm and
    a straight or bowed long one, c's opened wide or narrow, sixes with a large or small loop
    (fixed seed),
  * every built-in drawing not redrawn as a letter, wobbled and stretched a little, which must keep
    being recognised as its own shape (the shapes no person's strokes cover are guarded this way).

Commands (run from the repository root with /usr/bin/python3; needs numpy):
  lopo HUMAN [LETTERS]  leave one person out of HUMAN (the gesture logs): for each person the
              search sees only the others (and every writer of LETTERS), and the drawings it picks
              are measured on that person; prints the table per shape and the mean
  folds LETTERS HUMAN   the writers of LETTERS (SITE/WRITER) dealt into five folds: for each fold
              the search sees the other folds and HUMAN, and is measured on the fold's writers;
              prints accuracy per shape and per site of every writer measured that way
  fit HUMAN [LETTERS]   the search over every person and writer given; writes
              tools/gesture/fitted_shapes.json, which draw_templates.py reads when it writes
              recognizer/SampleGestures.cpp
  eval HUMAN  accuracy per person and shape of the current drawings (draw_templates.py's output)
  heldout FILE LETTERS HUMAN [TOOL]  scores what lopo or folds wrote (fitted_lopo.json,
              fitted_folds.json: each group's numbers and further drawings) with the game's
              recognizer, TOOL eval --drawings (default build/bin/brightwick-gesture): each group
              against the drawings fitted without it; checks the groups are the deal made and
              that no further drawing was taken from a stroke of its group

lopo and folds write the drawings each group was measured with (fitted_lopo.json and
fitted_folds.json), so the measure can be taken again with the recognizer in a few seconds.
After the search, every fit chooses further drawings: written strokes of the letters taken as
drawings of their shape, one at a time, the one that most raises how many strokes of the other
writers are read right (see choose_further), and then the crossing ratio of the recognizer's
second look (an f read as a c or a backward three), on costs alone: the largest that turns none
of the strokes it fits on from right to wrong (see fit_crossing_ratio). lopo and folds keep each
group's ratio with its numbers, and heldout passes it to eval --crossing-ratio.

Searches run side by side, BW_JOBS at a time (default: up to four); BW_SWEEPS sets how many
rounds each makes (default 3; the shipped drawings were fitted with 8).
"""
import os

# One thread a search: the searches themselves run side by side.
os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")
os.environ.setdefault("OMP_NUM_THREADS", "1")

import json
import math
import random
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import draw_templates as D  # noqa: E402
import protractor as P  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
FITTED = D.FITTED

# ----------------------------------------------------------------------------------------------
# Shape types, as recognizer/ShapeTypes.cpp has them.

FAMILIES = [("c", ["c"]), ("caret", ["caret"]), ("check", ["check", "check1", "check2"]),
            ("line", ["line", "line1", "line2", "line3", "line4", "line5"]),
            ("pig_tail", ["pig_tail", "pig_tail1", "pig_tail2", "pig_tail3", "pig_tail4"]),
            ("taurus", ["taurus", "taurus1"]),
            ("three_backward", ["three_backward", "three_backward1", "three_backward2"]),
            ("v", ["v"]), ("circle", ["circle"]), ("f", ["f", "f1"]), ("m", ["m", "m1"]),
            ("p", ["p"]), ("phi", ["phi", "phi1", "phi2"]), ("s", ["s"]), ("six", ["six"]),
            ("z", ["z"]), ("square", ["square", "square1", "square2"]),
            ("triangle", ["triangle", "triangle1"]), ("l", ["l"]), ("star", ["star"])]
TYPE_OF = {n: i + 1 for i, (_, names) in enumerate(FAMILIES) for n in names}
SHAPE_NAME = {i + 1: s for i, (s, _) in enumerate(FAMILIES)}


def type_of(name):
    return TYPE_OF.get(name[:-8] if name.endswith("_reverse") else name, 0)


def _grid(a, b, n):
    return [a + (b - a) * i / (n - 1) for i in range(n)]


# The values each number of a shaped drawing may take.
SPACES = {
    "triangle": {"x0": _grid(250, 302, 5), "x1": _grid(527, 579, 5), "y1": _grid(534, 586, 5),
                 "r": [0, 0.05, 0.1, 0.15, 0.2, 0.3], "close": _grid(-0.12, 0.12, 7)},
    "triangle1": {"x1": _grid(570, 634, 5), "ax": _grid(380, 460, 5), "ay": _grid(383, 447, 5),
                  "r": [0, 0.05, 0.1, 0.15, 0.2, 0.3], "close": _grid(-0.2, 0.08, 8)},
    "square": {"x1": _grid(432, 480, 5), "y1": _grid(593, 641, 5), "start": [0, 0.05, 0.1],
               "end": _grid(-0.15, 0.15, 7), "r": [0, 0.05, 0.1, 0.15, 0.2, 0.3]},
    "square1": {"x1": _grid(640, 720, 5), "y1": _grid(552, 630, 5), "start": [0, 0.06, 0.12],
                "end": _grid(-0.15, 0.15, 7), "r": [0, 0.05, 0.1, 0.15, 0.2, 0.3]},
    "square2": {"x1": _grid(590, 662, 5), "y1": _grid(583, 655, 5), "start": [0.05, 0.12, 0.2],
                "end": _grid(-0.15, 0.15, 7), "r": [0, 0.05, 0.1, 0.15, 0.2, 0.3]},
    "circle": {"sx": _grid(0.9, 1.1, 5), "a0": [-12, -6, -2, 0, 4, 10],
               "sweep": [-390, -375, -360, -345, 320, 335, 345, 354, 365, 375, 390],
               "inward": [1.15, 1.1, 1.05, 1.0, 0.95, 0.9, 0.85], "start": [1.0, 0.9, 0.8]},
    "c": {"rx": [160, 175, 190], "a0": [-60, -55, -50, -45, -42, -40, -35],
          "a1": [-335, -330, -325, -320, -315, -310, -305], "flare": [0, 0.1, 0.2, 0.3]},
    "six": {"loop": [0, 10, 20, 30, 45, 60], "tuck": [-20, -10, 0, 10, 20]},
    "v": {"bx": _grid(320, 430, 6), "r": [0, 0.05, 0.1, 0.15, 0.2, 0.3]},
    "check": {"dy": _grid(-25, 25, 5), "bx": _grid(295, 375, 6), "r": [0, 0.05, 0.1, 0.2, 0.3],
              "bow": [-0.1, -0.05, 0, 0.05, 0.1]},
    "check1": {"dy": _grid(-21, 21, 5), "bx": _grid(355, 415, 5), "r": [0, 0.05, 0.12, 0.2, 0.3],
               "bow": [-0.1, -0.05, 0, 0.05, 0.1]},
    "check2": {"dy": _grid(-18, 18, 5), "bx": _grid(280, 335, 6), "r": [0, 0.05, 0.12, 0.2, 0.3],
               "bow": [-0.1, -0.05, 0, 0.05, 0.1]},
    "l": {"cx": [340, 351, 365], "cy": [535, 545, 552], "rise": [-8, 0, 12],
          "r": [0, 0.04, 0.1, 0.2, 0.3]},
    "pig_tail": {"rx": _grid(420, 490, 5), "ry": _grid(420, 470, 5), "lx": _grid(440, 500, 5),
                 "ly": _grid(390, 430, 5), "lr": [36, 41, 46, 52]},
}

# What each drawing must keep (name: start, end, x0, x1, y0, y1), as the template table gives it.
KEEP = {
    "check": ((258, 519), (510, 359), 258, 510, 358, 581),
    "check1": ((332, 675), (536, 597), 332, 536, 596, 719),
    "check2": ((260, 690), (438, 617), 260, 438, 617, 722),
    "circle": ((373, 371), (426, 370), 235, 546, 370, 626),
    "c": ((554, 378), (572, 622), 250, 572, 341, 690),
    "six": ((566, 251), (336, 373), 314, 574, 249, 547),
    "pig_tail": ((260, 577), (625, 534), 260, 625, 364, 577),
    "v": ((234, 360), (516, 377), 234, 516, 360, 563),
    "square": ((210, 498), (245, 497), 210, 456, 493, 617),
    "square1": ((283, 408), (316, 408), 268, 680, 396, 591),
    "square2": ((260, 478), (258, 462), 258, 626, 448, 619),
    "triangle": ((395, 372), (420, 366), 276, 553, 366, 560),
    "triangle1": ((242, 650), (289, 637), 242, 602, 415, 650),
    "l": ((349, 340), (535, 540), 349, 535, 340, 540),
}


def keeps_its_place(name, pts):
    (s, e, x0, x1, y0, y1) = KEEP[name]
    slack = 0.10 * max(x1 - x0, y1 - y0)  # the test allows one unit more
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    return (math.dist(pts[0], s) <= slack and math.dist(pts[-1], e) <= slack
            and abs(min(xs) - x0) <= slack and abs(max(xs) - x1) <= slack
            and abs(min(ys) - y0) <= slack and abs(max(ys) - y1) <= slack)


# ----------------------------------------------------------------------------------------------
# Made-up strokes: what varies between people, with a fixed seed.

def hand(points, rng, wobble=0.02):
    """A drawn copy: spaced densely, a slow wobble and a little jitter, a few percent of its size."""
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    k = 250.0 / max(max(xs) - min(xs), max(ys) - min(ys))
    dense = P.resample([(x * k, y * k) for x, y in points], 120)
    xs = [p[0] for p in dense]
    ys = [p[1] for p in dense]
    size = max(max(xs) - min(xs), max(ys) - min(ys), 1.0)
    ph1, ph2, f1, f2 = rng.uniform(0, 6.3), rng.uniform(0, 6.3), rng.uniform(1, 3), rng.uniform(1, 3)
    out = []
    n = len(dense)
    for i, (x, y) in enumerate(dense):
        t = i / max(n - 1, 1)
        out.append((x + size * wobble * math.sin(6.28 * f1 * t + ph1) + rng.gauss(0, size * 0.004),
                    y + size * wobble * math.sin(6.28 * f2 * t + ph2) + rng.gauss(0, size * 0.004)))
    return out


def rotate_start(corners, k):
    return corners[k:] + corners[:k]


def made_up_strokes(seed=7, per_shape=100):
    """(shape type, points) for the eight shapes people draw in the logs, and for c and six, which
    take strokes from the circle, from a variation model."""
    rng = random.Random(seed)
    out = []
    for _ in range(per_shape):
        # Triangle: apex up, wider or taller, apex off centre, started mostly at the apex.
        w, h = rng.uniform(0.8, 1.8), 1.0
        ax = rng.uniform(0.35, 0.65) * w
        cs = [(ax, 0.0), (0.0, h), (w, h)]
        cs = rotate_start(cs, rng.choice([0, 0, 0, 1, 2]))
        if rng.random() < 0.5:
            cs = [cs[0]] + cs[1:][::-1]
        out.append((18, hand(D.closed_polygon(cs, rng.uniform(0, 0.25), rng.uniform(-0.1, 0.1)), rng)))
        # Square: any proportion from tall to wide, started mostly top left, either way round.
        w, h = rng.uniform(0.8, 1.8), rng.uniform(0.8, 1.2)
        cs = [(0.0, 0.0), (0.0, h), (w, h), (w, 0.0)]
        cs = rotate_start(cs, rng.choice([0, 0, 0, 1, 3]))
        if rng.random() < 0.5:
            cs = [cs[0]] + cs[1:][::-1]
        out.append((17, hand(D.closed_polygon(cs, rng.uniform(0, 0.25), rng.uniform(-0.12, 0.12)), rng)))
        # Circle: started near the top, either way, left open, closed or carried well past the
        # start (a quick hand runs on a quarter turn or more), begun on the ring or inside it,
        # often drifting inwards or outwards as it closes.
        a0 = -90 + rng.uniform(-25, 25)
        sweep = rng.choice([rng.uniform(300, 360), rng.uniform(360, 450)]) * rng.choice([1, -1])
        out.append((9, hand(D.spiral(0, 0, rng.uniform(0.75, 1.3), 1.0, a0, a0 - sweep,
                                     rng.choice([1.0, rng.uniform(0.8, 1.15)]),
                                     start=rng.choice([1.0, rng.uniform(0.6, 1.05)])), rng)))
        # V: arms of unequal length and slope, bottom sharp or rounded.
        bx = rng.uniform(0.3, 0.7)
        out.append((8, hand(D.poly([(0, rng.uniform(-0.15, 0.35)), (bx, 1.0), (1.0, rng.uniform(-0.15, 0.15))],
                                    rng.uniform(0, 0.25)), rng)))
        # Check: a short or long first arm, then a long rising arm.
        first = rng.uniform(0.12, 0.6)
        bottom = (rng.uniform(0.15, 0.4), 1.0)
        bow = rng.uniform(-0.15, 0.15)
        mid = D._lerp(bottom, (1.0, 0.0), 0.5)
        dx, dy = 1.0 - bottom[0], -1.0
        arm = D._bezier2(bottom, (mid[0] - dy * 2 * bow, mid[1] + dx * 2 * bow), (1.0, 0.0), 12)
        out.append((3, hand(D.poly([(0, 1 - first)] + arm, rng.uniform(0, 0.25)), rng)))
        # Caret: the v upside down.
        bx = rng.uniform(0.35, 0.65)
        out.append((2, hand(D.poly([(0, 1.0 + rng.uniform(-0.15, 0.15)), (bx, 0.0), (1.0, 1.0)],
                                    rng.uniform(0, 0.2)), rng)))
        # Pig tail: a rising stroke, a small loop, on to the right.
        lr = rng.uniform(0.12, 0.22)
        out.append((5, hand(D.pig_tail((0, 1), (0.45, 0.4), (0.5, 0.3), lr, (1.0, 0.9)), rng)))
        # Star: five points, started bottom left, sharp or a little rounded.
        out.append((20, hand(D.poly([(0.15, 1), (0.5, 0), (0.85, 1), (0, 0.38), (1, 0.38), (0.15, 1)],
                                     rng.uniform(0, 0.1)), rng)))
        # C: begun at the upper right, counter-clockwise, a wide or a narrow opening turned a
        # little up or down, the ends sometimes opening out.
        a0 = rng.uniform(-60, -25)
        a1 = a0 - rng.uniform(235, 310)
        c = D.arc(0, 0, rng.uniform(0.75, 1.25), 1.0, a0, a1, 100)
        fl = rng.choice([0.0, rng.uniform(0.0, 0.25)])
        lead = len(c) // 6
        c = [(x + fl * max(0.0, 1.0 - min(i, len(c) - 1 - i) / lead) ** 2, y) for i, (x, y) in enumerate(c)]
        out.append((1, hand(c, rng)))
        # Six: from the upper right across and down the left side, round the bottom into a loop
        # of a third to two thirds of the height, closed on the stem or short of it.
        lp = rng.uniform(0.35, 0.7)
        w = rng.uniform(0.7, 1.3)
        top = 1.0 - lp
        six = [(1.0, rng.uniform(0.0, 0.1)), (0.55, 0.0), (0.2, 0.17), (0.02, 0.5), (0.06, 0.84),
               (0.45, 1.0), (0.87, 0.9), (1.0, 1.0 - lp / 2), (0.84, top + 0.06 * lp),
               (0.45, top), (rng.uniform(0.02, 0.3), top + rng.uniform(-0.05, 0.12))]
        out.append((15, hand(D.smooth([(x * w, y) for x, y in six], 14), rng)))
    # The vertical flips of the strokes above are not added: people do not draw them upside down.
    return out


def guard_strokes(seed=11, per_drawing=6):
    """Every original built-in drawing, wobbled and stretched a little: (shape type, points)."""
    rng = random.Random(seed)
    out = []
    for name, fn, count, dense in D.ORIGINAL_UNISTROKES:
        if name in D.KNOTTED:  # redrawn in the order people write them; people guard them
            continue
        for _ in range(per_drawing):
            sx, sy = rng.uniform(0.85, 1.15), rng.uniform(0.85, 1.15)
            pts = [(x * sx, y * sy) for x, y in D.space(dense, count)]
            out.append((TYPE_OF[name], hand(pts, rng, 0.015)))
    return out


# ----------------------------------------------------------------------------------------------
# Measuring and searching.

class Scorer:
    """Distances of a fixed set of strokes to every template, updated one drawing at a time."""

    def __init__(self, drawings, strokes):
        # The drawings of the table come first, each both ways round: drawing i is at 2i, 2i + 1.
        self.order = [d[0] for d in drawings]
        self.vec = np.array([s[1] for s in strokes])
        self.truth = np.array([s[0] for s in strokes])
        lib = P.Library(drawings)
        self.names = lib.names
        self.types = np.array([type_of(n) for n in lib.names])
        self.right = self.types[None, :] == self.truth[:, None]
        # The x and the y columns apart, once: the search measures against them thousands of times.
        self.sx = np.ascontiguousarray(self.vec[:, 0::2])
        self.sy = np.ascontiguousarray(self.vec[:, 1::2])
        self.d = lib.distances_xy(self.sx, self.sy)

    def set_drawing(self, name, pts, lib=None):
        """The drawing `name` replaced by `pts` (or by the one-drawing `lib` already made of them)."""
        i = self.order.index(name)
        lib = lib or P.Library([(name, pts)])
        self.d[:, 2 * i:2 * i + 2] = lib.distances_xy(self.sx, self.sy)

    def margins(self):
        d_right = np.where(self.right, self.d, np.inf).min(axis=1)
        d_wrong = np.where(self.right, np.inf, self.d).min(axis=1)
        return d_wrong - d_right  # > 0: recognised

    def answers(self):
        return self.types[self.d.argmin(axis=1)]


MADE_UP_WEIGHT = 1.0  # a made-up stroke counts as much as a person's
TAU = 0.03  # radians: how much a narrow win counts as a near miss


def cost(scorers):
    total = 0.0
    for sc, weight in scorers:
        m = sc.margins()
        total += weight * float((m <= 0).sum() + 0.5 * (1 / (1 + np.exp(m / TAU))).sum())
    return total


COUNT = {name: count for name, _, count, _ in D.ORIGINAL_UNISTROKES}


def default_params():
    return {name: dict(numbers) for name, (_, numbers) in D.SHAPED.items()}


def drawing_points(name, numbers):
    return D.space(D.SHAPED[name][0](numbers), COUNT[name])


KNOT_STEPS = (-0.1, -0.04, 0.04, 0.1)
KNOT_ROUNDING = (0.05, 0.15, 0.3, 0.5)  # 0.5: a smooth curve through the knots


def moves(name):
    """The single changes the search tries on a drawing's numbers, each a function from the
    current numbers to a trial (None where the move leaves the allowed range): one number to
    another value of its space, or for a knotted drawing one knot nudged along one axis or
    another rounding."""
    out = []
    if name in D.KNOTTED:
        for i in range(len(D.KNOTTED[name][1]["knots"])):
            for axis in (0, 1):
                for step in KNOT_STEPS:
                    def nudge(p, i=i, axis=axis, step=step):
                        v = round(p["knots"][i][axis] + step, 3)
                        if not -0.2 <= v <= 1.2:
                            return None
                        knots = [list(k) for k in p["knots"]]
                        knots[i][axis] = v
                        return dict(p, knots=knots)
                    out.append(nudge)
        for r in KNOT_ROUNDING:
            out.append(lambda p, r=r: dict(p, r=r) if p["r"] != r else None)
        return out
    for key, values in SPACES[name].items():
        for v in values:
            out.append(lambda p, key=key, v=v: dict(p, **{key: v}) if p[key] != v else None)
    return out


SWEEPS = int(os.environ.get("BW_SWEEPS", "3"))


def search(train, seed_params=None, sweeps=None, log=None):
    """Coordinate search over every family's numbers and the letters' knots, judged on `train`
    (people's strokes, as (type, vector)) together with the made-up and guard strokes."""
    params = seed_params or default_params()
    drawings = D.drawings_with(params)
    made_up = [(t, P.vector(p)) for t, p in MADE_UP]
    guard = [(t, P.vector(p)) for t, p in GUARD]
    scorers = [(Scorer(drawings, train), 1.0), (Scorer(drawings, made_up), MADE_UP_WEIGHT),
               (Scorer(drawings, guard), 2.0)]
    best = cost(scorers)
    for sweep in range(sweeps or SWEEPS):
        improved = False
        for name in list(SPACES) + list(D.KNOTTED):
            for move in moves(name):
                trial = move(params[name])
                if trial is None:
                    continue
                pts = drawing_points(name, trial)
                if name in KEEP and not keeps_its_place(name, pts):
                    continue
                lib = P.Library([(name, pts)])
                for sc, _ in scorers:
                    sc.set_drawing(name, pts, lib)
                c = cost(scorers)
                if c < best - 1e-9:
                    best, params[name] = c, trial
                    improved = True
            pts = drawing_points(name, params[name])
            lib = P.Library([(name, pts)])
            for sc, _ in scorers:
                sc.set_drawing(name, pts, lib)
        if log:
            log(f"  sweep {sweep + 1}: cost {best:.2f}")
        if not improved:
            break
    return params


def is_one_dimensional(pts):
    """Whether the recognizer scales a stroke as a line: its narrow side under ONE_D_RATIO of
    its wide side."""
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    w, h = max(xs) - min(xs), max(ys) - min(ys)
    return min(w, h) < P.ONE_D_RATIO * max(w, h)


FURTHER_MOST = 80  # further drawings at most
FURTHER_GAIN = 1.0  # what a further drawing must win at least, in strokes of other writers


def choose_further(letters, people, params, log=None):
    """Further drawings for the letters, after written strokes: greedily, the stroke of `letters`
    (dicts as read_letters gives them) that most raises the number of strokes read right, each
    taken as a drawing of its shape (only as written: the recognizer loads further drawings one
    way) beside the
    drawings of `params` and those already chosen. A candidate is judged only on the strokes of
    the other writers (its own writer's look like it and would flatter it); it may not turn any
    of `people` (gesture-log strokes as (type, vector)) or the made-up and guard strokes from
    read right to wrong. Returns [{"name", "from", "points"}], after the hand-drawn further
    drawings of draw_templates.py (DRAWN_FURTHER), which every fit keeps."""
    base = P.Library(D.drawings_with(dict(params, extra=[])))
    pool_t = [s["shape"] for s in letters] + [t for t, _ in people] + \
        [t for t, _ in MADE_UP] + [t for t, _ in GUARD]
    pool_v = [s["vec"] for s in letters] + [v for _, v in people] + \
        [P.vector(p) for _, p in MADE_UP] + [P.vector(p) for _, p in GUARD]
    weight = np.array([1.0] * (len(letters) + len(people)) + [MADE_UP_WEIGHT] * len(MADE_UP)
                      + [2.0] * len(GUARD))
    writer = [s["subject"] for s in letters] + [None] * (len(pool_t) - len(letters))
    truth = np.array(pool_t)
    vec = np.array(pool_v)
    sx, sy = np.ascontiguousarray(vec[:, 0::2]), np.ascontiguousarray(vec[:, 1::2])
    types = np.array([type_of(n) for n in base.names])
    d = base.distances_xy(sx, sy)
    right = types[None, :] == truth[:, None]
    d_right = np.where(right, d, np.inf).min(axis=1)
    d_wrong = np.where(right, np.inf, d).min(axis=1)

    drawn = [D.further_points(s["points"]) for s in letters]
    cand = P.Library([(SHAPE_NAME[s["shape"]], pts, False) for s, pts in zip(letters, drawn)])
    c = cand.distances_xy(sx, sy).T  # candidates x strokes
    # A line that is not thin enough to be scaled as a line is stretched to the square like a
    # two-dimensional stroke, and then looks like a check or a zig-zag: no candidate.
    for k, (s, pts) in enumerate(zip(letters, drawn)):
        if SHAPE_NAME[s["shape"]] == "line" and not is_one_dimensional(pts):
            c[k, :] = np.inf
    same = np.array([s["shape"] for s in letters])[:, None] == truth[None, :]
    cand_writer = np.array([s["subject"] for s in letters], dtype=object)
    counts = weight[None, :] * (cand_writer[:, None] != np.array(writer, dtype=object)[None, :])
    # The gesture logs' strokes and the made-up and guard ones stand for shapes the letters do
    # not cover: a further drawing may win letters, never cost one of those.
    guarded = np.arange(len(pool_t)) >= len(letters)

    chosen = []
    while len(chosen) < FURTHER_MOST:
        was = d_right < d_wrong
        new_right = np.where(same, np.minimum(d_right[None, :], c), d_right[None, :])
        new_wrong = np.where(same, d_wrong[None, :], np.minimum(d_wrong[None, :], c))
        now = new_right < new_wrong
        gain = ((now.astype(float) - was[None, :]) * counts).sum(axis=1)
        gain[(was[None, :] & ~now & guarded[None, :]).any(axis=1)] = -np.inf
        best = int(gain.argmax())
        if gain[best] < FURTHER_GAIN:
            break
        d_right, d_wrong = new_right[best], new_wrong[best]
        chosen.append({"name": SHAPE_NAME[letters[best]["shape"]], "from": letters[best]["id"],
                       "points": [list(p) for p in drawn[best]]})
    if log:
        log(f"  {len(chosen)} further drawings")
    return chosen


CROSSING_RATIOS = [round(1 + 0.01 * k, 2) for k in range(51)]  # 1.00 (off) to 1.50


def answers_with_second_look(lib, vecs, ratio):
    """The recognizer's answers (template indices into `lib`) for stroke vectors `vecs`, the
    second look (protractor.second_look) taken with `ratio`."""
    d = lib.distances(np.asarray(vecs))
    return np.array([P.second_look(lib.names, row, np.asarray(v).reshape(-1, 2), ratio)
                     for row, v in zip(d, vecs)])


def fit_crossing_ratio(letters, people, params):
    """The crossing ratio of the second look: the largest of CROSSING_RATIOS that turns none of
    the strokes fitted on (`letters`, `people` as (type, vector), the made-up and guard strokes)
    from read right to wrong. It is fitted on costs alone: which f's it wins plays no part."""
    lib = P.Library(D.drawings_with(params))
    types = np.array([type_of(n) for n in lib.names])
    truth = np.array([s["shape"] for s in letters] + [t for t, _ in people] +
                     [t for t, _ in MADE_UP] + [t for t, _ in GUARD])
    vecs = np.array([s["vec"] for s in letters] + [v for _, v in people] +
                    [P.vector(p) for _, p in MADE_UP] + [P.vector(p) for _, p in GUARD])
    d = lib.distances(vecs)
    w = d.argmin(axis=1)
    dw = d[np.arange(len(d)), w]
    is_f = types == TYPE_OF["f"]
    fb = np.where(is_f[None, :], d, np.inf).min(axis=1)
    looked = np.isin(np.array([P.shape_of_name(lib.names[k]) for k in w]), P.SECOND_LOOK_SHAPES)
    # Only a stroke read right as a c or a backward three that crosses itself can be turned.
    at_risk = looked & (types[w] == truth)
    at_risk &= np.array([r and P.crosses_itself(v.reshape(-1, 2)) for r, v in zip(at_risk, vecs)])
    ratio = CROSSING_RATIOS[0]
    for r in CROSSING_RATIOS[1:]:
        if np.any(at_risk & (fb < r * dw)):
            break
        ratio = r
    return ratio


def fit_with_further(letters, people):
    """The search on `people` (as (type, vector)) and the letters, then the further drawings
    chosen on them and the crossing ratio fitted with them: the numbers of every drawing, with
    "extra" holding the further ones."""
    params = search([(s["shape"], s["vec"]) for s in letters] + people)
    params["extra"] = choose_further(letters, people, params)
    params["crossing_ratio"] = fit_crossing_ratio(letters, people, params)
    return params


def per_person_table(strokes, params, confusions=None):
    """{person: {shape type: (right, total)}} for the drawings made from `params`; wrong answers
    are counted into `confusions` ((shape, answer name) -> count) when it is given."""
    lib = P.Library(D.drawings_with(params))
    names = lib.names
    winners = answers_with_second_look(lib, [s["vec"] for s in strokes],
                                       (params or {}).get("crossing_ratio", 0.0))
    table = {}
    for s, w in zip(strokes, winners):
        ok = type_of(names[w]) == s["shape"]
        right, total = table.setdefault(s["subject"], {}).get(s["shape"], (0, 0))
        table[s["subject"]][s["shape"]] = (right + ok, total + 1)
        if not ok and confusions is not None:
            key = (SHAPE_NAME[s["shape"]], names[w])
            confusions[key] = confusions.get(key, 0) + 1
    return table


def print_confusions(confusions):
    ranked = sorted(confusions.items(), key=lambda kv: -kv[1])
    print("  wrong answers: " + (", ".join(f"{a} -> {b} {n}" for (a, b), n in ranked) or "none"))


def print_table(title, rows):
    """rows: {person: {type: (right, total)}}"""
    shapes = sorted({t for r in rows.values() for t in r})
    print(title)
    print("  person  " + " ".join(f"{SHAPE_NAME[t][:8]:>8}" for t in shapes) + "     all")
    rates = []
    for person, r in sorted(rows.items()):
        right = sum(a for a, _ in r.values())
        total = sum(b for _, b in r.values())
        rates.append(right / total)
        print(f"  {person:6}  " + " ".join(f"{100 * r[t][0] / r[t][1]:8.1f}" if t in r else "       -"
                                           for t in shapes) + f"  {100 * right / total:6.2f}")
    per_shape = []
    for t in shapes:
        right = sum(r[t][0] for r in rows.values() if t in r)
        total = sum(r[t][1] for r in rows.values() if t in r)
        per_shape.append(100 * right / total)
    print("  all     " + " ".join(f"{v:8.1f}" for v in per_shape) + f"  {100 * sum(rates) / len(rates):6.2f}"
          "  (mean over people)")
    worst = min(100 * a / b for r in rows.values() for a, b in r.values())
    print(f"  lowest shape on any person: {worst:.1f}%")


def read_letters(path):
    """The letters file's strokes, each writer ("SITE/WRITER", the id up to its second '/') a
    subject of its own."""
    strokes = P.read_strokes(path)
    for s in strokes:
        s["subject"] = "/".join(s["id"].split("/")[:2])
        s["site"] = s["id"].split("/")[0]
    return strokes


FOLDS = 5


def writer_folds(strokes, k=FOLDS, seed=5):
    """The writers dealt into k groups at random (fixed seed)."""
    writers = sorted({s["subject"] for s in strokes})
    random.Random(seed).shuffle(writers)
    return [set(writers[i::k]) for i in range(k)]


def shape_table(title, strokes, winners_ok):
    """Accuracy per shape and per site of `strokes`, `winners_ok` saying which were read right."""
    per_shape, per_site = {}, {}
    for s, ok in zip(strokes, winners_ok):
        for table, key in ((per_shape, SHAPE_NAME[s["shape"]]), (per_site, s.get("site", "-"))):
            right, total = table.get(key, (0, 0))
            table[key] = (right + ok, total + 1)
    right = sum(winners_ok)
    print(f"{title}: {right}/{len(strokes)} {100 * right / len(strokes):.2f}%")
    print("  per shape: " + ", ".join(f"{k} {100 * a / b:.1f}" for k, (a, b) in sorted(per_shape.items())))
    print("  per site:  " + ", ".join(f"{k} {100 * a / b:.1f}" for k, (a, b) in sorted(per_site.items())))
    worst = min(per_shape.items(), key=lambda kv: kv[1][0] / kv[1][1])
    print(f"  lowest shape: {worst[0]} {100 * worst[1][0] / worst[1][1]:.1f}%")


def read_right(strokes, params):
    lib = P.Library(D.drawings_with(params))
    types = np.array([type_of(n) for n in lib.names])
    ratio = (params or {}).get("crossing_ratio", 0.0)
    answers = types[answers_with_second_look(lib, [s["vec"] for s in strokes], ratio)]
    return list(answers == np.array([s["shape"] for s in strokes]))


MADE_UP = []
GUARD = []


def _fit_one(train):
    return fit_with_further(*train)


def searches(trains, log):
    """fit_with_further() of each training set ((letters, people) pairs), BW_JOBS (default: up
    to 4 cores) at a time."""
    jobs = int(os.environ.get("BW_JOBS", "0")) or min(4, os.cpu_count() or 1)
    log(f"{len(trains)} searches, {jobs} at a time")
    if jobs == 1:
        return [fit_with_further(*t) for t in trains]
    import multiprocessing
    with multiprocessing.get_context("fork").Pool(jobs) as pool:
        return pool.map(_fit_one, trains)


FOLDS_FILE = os.path.join(HERE, "fitted_folds.json")
LOPO_FILE = os.path.join(HERE, "fitted_lopo.json")


def write_held_out(path, kind, groups):
    """The drawings fitted for each held-out group, as `heldout` scores them: the group, the
    numbers, and each further drawing by the stroke it was taken from (rebuilt from it)."""
    out = {"kind": kind, "rotation_bound_degrees": P.ROTATION_BOUND_DEGREES, "groups": []}
    for held, params in groups:
        numbers = {k: v for k, v in params.items() if k != "extra"}
        out["groups"].append({"held_out": sorted(held), "params": numbers,
                              "extra": [{"name": e["name"], "from": e["from"]} for e in params["extra"]]})
    with open(path, "w") as f:
        json.dump(out, f, indent=None, sort_keys=True, separators=(",", ":"))
        f.write("\n")
    print(f"wrote {os.path.relpath(path)}")


def score_held_out(path, letters_path, human_path, tool):
    """Scores a file write_held_out wrote with the game's recognizer (TOOL eval --drawings): every
    group's strokes against the drawings fitted without them. Checks first that the groups are
    the deal the fitting makes, and that no further drawing comes from a stroke it is scored
    with. Prints the table per shape (and per site or person); returns 1 on a broken file."""
    import subprocess
    import tempfile
    with open(path) as f:
        data = json.load(f)
    letters = read_letters(letters_path)
    human = P.read_strokes(human_path)
    by_id = {s["id"]: s for s in letters}
    if data["kind"] == "folds":
        strokes, key = letters, "subject"
        expected = [sorted(g) for g in writer_folds(letters)]
    else:
        strokes, key = human, "subject"
        expected = [[p] for p in sorted({s["subject"] for s in human})]
    if [g["held_out"] for g in data["groups"]] != expected:
        print(f"{path}: its groups are not the deal the fitting makes")
        return 1
    if data.get("rotation_bound_degrees") != P.ROTATION_BOUND_DEGREES:
        print(f"{path}: fitted with a rotation bound of {data.get('rotation_bound_degrees')}, "
              f"the game's is {P.ROTATION_BOUND_DEGREES}")
        return 1
    rows, groups = {}, []
    right_all = total_all = 0
    with tempfile.TemporaryDirectory() as tmp:
        for k, group in enumerate(data["groups"]):
            held = set(group["held_out"])
            extra = []
            for e in group["extra"]:
                source = by_id.get(e["from"])
                if source is None or source["subject"] in held:
                    print(f"{path}: group {k}: further drawing from {e['from']}, "
                          "which is not a stroke the group may be fitted on")
                    return 1
                extra.append({"name": e["name"], "points": D.further_points(source["points"])})
            drawings = D.drawings_with(dict(group["params"], extra=extra))
            dfile = os.path.join(tmp, f"drawings{k}.jsonl")
            sfile = os.path.join(tmp, f"strokes{k}.jsonl")
            with open(dfile, "w") as f:
                for name, pts, *both in drawings:
                    line = {"name": name, "points": [list(p) for p in pts]}
                    if both and not both[0]:
                        line["reverse"] = False
                    f.write(json.dumps(line) + "\n")
            scored = [s for s in strokes if s[key] in held]
            with open(sfile, "w") as f:
                for n, s in enumerate(scored):
                    f.write(json.dumps({"id": n, "shape": s["shape"], "points": s["points"]}) + "\n")
            ratio = group["params"].get("crossing_ratio", 0.0)
            out = subprocess.run([tool, "eval", "--drawings", dfile, "--crossing-ratio", str(ratio),
                                  sfile], capture_output=True, text=True)
            if out.returncode != 0:
                print(out.stdout + out.stderr)
                return 1
            summary = json.loads(out.stdout.strip().splitlines()[-1])
            right_all += summary["correct"]
            total_all += summary["strokes"]
            groups.append((group["held_out"], summary["correct"], summary["strokes"]))
            counts = {}
            for s in scored:
                counts[SHAPE_NAME[s["shape"]]] = counts.get(SHAPE_NAME[s["shape"]], 0) + 1
            for shape, rate in summary["per_shape"].items():
                right, total = rows.get(shape, (0, 0))
                rows[shape] = (right + round(rate * counts[shape]), total + counts[shape])
    print(f"{data['kind']}: {right_all}/{total_all} {100 * right_all / total_all:.2f}% held out, "
          f"scored by {os.path.basename(tool)} eval --drawings")
    print("  per shape: " + ", ".join(f"{k} {100 * a / b:.1f}" for k, (a, b) in sorted(rows.items())))
    worst = min(rows.items(), key=lambda kv: kv[1][0] / kv[1][1])
    print(f"  lowest shape: {worst[0]} {100 * worst[1][0] / worst[1][1]:.2f}%")
    if data["kind"] == "lopo":
        rates = [100 * right / total for _, right, total in groups]
        print("  per person: " + ", ".join(f"{g[0]} {r:.2f}" for (g, _, _), r in zip(groups, rates)))
        print(f"  mean over people {sum(rates) / len(rates):.2f}%, lowest person {min(rates):.2f}%")
    return 0


def main(argv):
    if argv[:1] == ["heldout"] and len(argv) in (4, 5):
        return score_held_out(argv[1], argv[2], argv[3],
                              argv[4] if len(argv) == 5 else "build/bin/brightwick-gesture")
    if len(argv) not in (2, 3) or argv[0] not in ("lopo", "folds", "fit", "eval"):
        print(__doc__)
        return 2
    command = argv[0]
    MADE_UP.extend(made_up_strokes())
    GUARD.extend(guard_strokes())
    log = lambda text: print(text, file=sys.stderr)  # noqa: E731
    if command == "folds":
        letters, human = read_letters(argv[1]), P.read_strokes(argv[2])
        people = [(s["shape"], s["vec"]) for s in human]
        folds = writer_folds(letters)
        trains = [([s for s in letters if s["subject"] not in fold], people) for fold in folds]
        held, right = [], []
        fitted = searches(trains, log)
        for fold, params in zip(folds, fitted):
            scored = [s for s in letters if s["subject"] in fold]
            held += scored
            right += read_right(scored, params)
        shape_table("the shipped drawings, on every writer", letters, read_right(letters, D.fitted_params()))
        shape_table(f"each writer measured with drawings fitted without them ({FOLDS} folds)", held, right)
        write_held_out(FOLDS_FILE, "folds", list(zip(folds, fitted)))
        return 0
    strokes = P.read_strokes(argv[1])
    letters = read_letters(argv[2]) if len(argv) == 3 else []
    people = sorted({s["subject"] for s in strokes})
    if command == "eval":
        print_table("current drawings, per person", per_person_table(strokes, D.fitted_params()))
        return 0
    if command == "lopo":
        before, after, wrong_before, wrong_after = {}, {}, {}, {}
        trains = [(letters, [(s["shape"], s["vec"]) for s in strokes if s["subject"] != person])
                  for person in people]
        fitted = searches(trains, log)
        for person, params in zip(people, fitted):
            held = [s for s in strokes if s["subject"] == person]
            after.update(per_person_table(held, params, wrong_after))
            before.update(per_person_table(held, None, wrong_before))
        print_table("the original drawings, per person (drawn looking at all of them)", before)
        print_confusions(wrong_before)
        print_table("each person measured with drawings shaped on the other people only", after)
        print_confusions(wrong_after)
        write_held_out(LOPO_FILE, "lopo", [({p}, params) for p, params in zip(people, fitted)])
        return 0
    params = fit_with_further(letters, [(s["shape"], s["vec"]) for s in strokes])
    with open(FITTED, "w") as f:
        json.dump(params, f, indent=1, sort_keys=True)
        f.write("\n")
    print(f"wrote {os.path.relpath(FITTED)} ({len(params['extra'])} further drawings); now run draw_templates.py")
    print_table("shaped on every person (not a measure of new people)", per_person_table(strokes, params))
    if letters:
        shape_table("fitted on every writer (not a measure of new writers)", letters, read_right(letters, params))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
