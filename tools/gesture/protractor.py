"""The recognizer's single-stroke matching as the game sets it up (resample to 192 points, stretch
width and height to 250 each, centre, Protractor's closed-form rotation within the game's bound),
mirrored in Python so the template drawings can be
measured while they are shaped. It gives the answers brightwick-gesture gives (`check` compares the
two on a file); the C++ recognizer stays the one that ships.

  check FILE [TOOL]   the built-in drawings as TOOL (default build/bin/brightwick-gesture) has
                      them, FILE's strokes and the drawings themselves (each way round) matched
                      here and by TOOL; prints the strokes whose answers differ, exits 1 if any

Needs numpy (Debian: python3-numpy, seen by /usr/bin/python3).
"""
import json
import math
import os
import subprocess
import sys

import numpy as np

RESAMPLE_COUNT = 192
SQUARE = 250.0
# How far the game lets Protractor turn a stroke towards a template (CommonLibTouchRecognizer's
# kRotationBoundDegrees): the best turn within this many degrees either way.
ROTATION_BOUND_DEGREES = 45.0
# A stroke whose narrow side is less than this share of its wide side is scaled by one factor
# for both axes, so a line stays a line instead of its wobble filling the square.
ONE_D_RATIO = 0.14


def resample(points, n=RESAMPLE_COUNT):
    """Equal steps along the path, walked point by point: each new point is inserted into the
    working copy so the next step measures from it. The recognizer places each point by its
    length along the path instead; the two give the same points but for the last bits."""
    work = [tuple(map(float, p)) for p in points]
    length = sum(math.dist(work[i - 1], work[i]) for i in range(1, len(work)))
    step = length / (n - 1)
    out = [work[0]]
    acc = 0.0
    i = 1
    while i < len(work):
        (ax, ay), (bx, by) = work[i - 1], work[i]
        d = math.sqrt((bx - ax) ** 2 + (by - ay) ** 2)
        if acc + d >= step:
            t = (step - acc) / d
            q = (ax + t * (bx - ax), ay + t * (by - ay))
            out.append(q)
            work.insert(i, q)
            acc = 0.0
        else:
            acc += d
        i += 1
    if len(out) == n - 1:
        out.append(work[-1])
    return out


def normalized(points):
    """The path as the recognizer matches it: resampled, stretched to the square, centred."""
    p = np.array(resample(points), dtype=float)[:RESAMPLE_COUNT]
    w = p[:, 0].max() - p[:, 0].min()
    h = p[:, 1].max() - p[:, 1].min()
    with np.errstate(divide="ignore", invalid="ignore"):
        if min(w, h) < ONE_D_RATIO * max(w, h):
            p = p * (SQUARE / max(w, h))
        else:
            p = p * np.array([SQUARE / w, SQUARE / h])
        return p - p.mean(axis=0)


def vector(points):
    """Normalised path (resampled, stretched to the square, centred) as one unit-length vector
    x0, y0, x1, y1, ..."""
    with np.errstate(divide="ignore", invalid="ignore"):
        v = normalized(points).reshape(-1)
        return v / np.sqrt((v * v).sum())


# The second look (GeometricRecognizer::setCrossingRatio): a c and a backward three are written
# without the stroke crossing itself; an f, whose bar or foot loop crosses its stem, often comes
# out near one of them. A stroke read as either that crosses itself, closing a loop of at least
# CROSSING_LOOP of its CROSSING_STEP-spaced segments, is taken for its nearest f when that f's
# distance is under the ratio times the winner's.
CROSSING_STEP = 3
CROSSING_LOOP = 10
SECOND_LOOK_SHAPES = ("c", "three_backward")


def crosses_itself(path):
    """Whether a normalized() path crosses itself (proper crossings only), closing a loop of at
    least CROSSING_LOOP segments of every CROSSING_STEP-th point."""
    q = np.asarray(path, dtype=float)[::CROSSING_STEP]
    a, b = q[:-1], q[1:]
    n = len(a)

    def side(o, p, r):
        return (p[..., 0] - o[..., 0]) * (r[..., 1] - o[..., 1]) - \
            (p[..., 1] - o[..., 1]) * (r[..., 0] - o[..., 0])
    for i in range(n - CROSSING_LOOP):
        c, d = a[i + CROSSING_LOOP:], b[i + CROSSING_LOOP:]
        s1, s2 = side(c, d, a[i]), side(c, d, b[i])
        s3, s4 = side(a[i], b[i], c), side(a[i], b[i], d)
        if np.any((s1 * s2 < 0) & (s3 * s4 < 0)):
            return True
    return False


def shape_of_name(name):
    """The shape a template name draws: "three_backward2_reverse" draws "three_backward"."""
    if name.endswith("_reverse"):
        name = name[:-len("_reverse")]
    return name.rstrip("0123456789")


def second_look(names, row, path, ratio):
    """The index the recognizer answers for a stroke whose distances to the templates `names` are
    `row` and whose normalized() path is `path`, with the crossing ratio `ratio` (0: off)."""
    w = int(np.argmin(row))
    if ratio <= 0 or shape_of_name(names[w]) not in SECOND_LOOK_SHAPES:
        return w
    fs = [k for k, n in enumerate(names) if shape_of_name(n) == "f"]
    if not fs:
        return w
    f = min(fs, key=lambda k: (row[k], k))
    if not row[f] < ratio * row[w] or not crosses_itself(path):
        return w
    return f


class Library:
    """Vectors of a set of templates in load order: each forward and reversed, as the recognizer
    loads the drawings of its table, or only as drawn for a further drawing."""

    def __init__(self, drawings):
        # drawings: list of (name, raw points) or (name, raw points, False) for one way only
        self.names, rows = [], []
        for name, pts, *both in drawings:
            self.names.append(name)
            rows.append(vector(pts))
            if not both or both[0]:
                self.names.append(name + "_reverse")
                rows.append(vector(list(reversed(pts))))
        self.m = np.array(rows)

    def distances(self, strokes):
        """Protractor distance of every stroke vector (rows of `strokes`) to every template."""
        return self.distances_xy(strokes[:, 0::2], strokes[:, 1::2])

    def distances_xy(self, sx, sy):
        """distances() of strokes given as their x and their y columns."""
        tx, ty = self.m[:, 0::2], self.m[:, 1::2]
        a = sx @ tx.T + sy @ ty.T
        b = sx @ ty.T - sy @ tx.T
        bound = math.radians(ROTATION_BOUND_DEGREES)
        with np.errstate(divide="ignore", invalid="ignore"):
            angle = np.clip(np.arctan2(b, a), -bound, bound) if bound > 0 else np.arctan(b / a)
            # As the recognizer does: rounding can take the cosine of two equal vectors a hair
            # past 1, and acos of that is not a number, so a stroke equal to a template would
            # miss it.
            d = np.arccos(np.clip(a * np.cos(angle) + b * np.sin(angle), -1.0, 1.0))
        return np.where(np.isnan(d), np.inf, d)


def read_strokes(path):
    """People's strokes: dicts with id, subject, shape and the stroke vector."""
    out = []
    with open(path) as f:
        for line in f:
            if not line.strip():
                continue
            j = json.loads(line)
            sid = str(j.get("id", ""))
            cut = min([k for k in (sid.find(c) for c in "/\\:") if k >= 0] or [len(sid)])
            out.append({"id": sid, "subject": sid[:cut], "label": j.get("label"),
                        "shape": j["shape"], "points": j["points"], "vec": vector(j["points"])})
    return out


def shipped_crossing_ratio():
    """The crossing ratio the game ships with (fitted_shapes.json, which the generated
    recognizer/SampleGestures.cpp carries); 0 before one was fitted."""
    try:
        with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "fitted_shapes.json")) as f:
            return float(json.load(f).get("crossing_ratio", 0.0))
    except FileNotFoundError:
        return 0.0


def check(path, tool):
    """Answers of this matcher and of the C++ one on the same strokes: the count that differ."""
    listed = subprocess.run([tool, "templates"], capture_output=True, text=True, check=True).stdout
    drawings = [(j["name"], j["points"], not j.get("further", False))
                for j in map(json.loads, listed.splitlines())]
    lines = []
    with open(path) as f:
        lines = [line.strip() for line in f if line.strip()]
    for name, pts, _ in drawings:  # a stroke that is exactly a template must find it
        for tag, p in (("", pts), ("_reverse", pts[::-1])):
            lines.append(json.dumps({"id": "template/" + name + tag, "points": p}))
    answered = subprocess.run([tool, "recognize", "-"], input="\n".join(lines) + "\n",
                              capture_output=True, text=True, check=True).stdout.splitlines()
    theirs = [json.loads(a)["name"] for a in answered]
    lib = Library(drawings)
    strokes = [json.loads(line) for line in lines]
    d = lib.distances(np.array([vector(j["points"]) for j in strokes]))
    ratio = shipped_crossing_ratio()
    ours = []
    for j, row in zip(strokes, d):
        k = int(row.argmin())
        if np.isfinite(row[k]):
            k = second_look(lib.names, row, normalized(j["points"]), ratio)
        ours.append(lib.names[k] if np.isfinite(row[k]) else "Unknown")
    differ = 0
    for j, a, b in zip(strokes, ours, theirs):
        if a != b:
            differ += 1
            print(f"{j.get('id', '?')}: here {a}, {tool} {b}")
    print(f"{len(strokes)} strokes, {differ} answers differ")
    return differ


if __name__ == "__main__":
    if len(sys.argv) in (3, 4) and sys.argv[1] == "check":
        sys.exit(1 if check(sys.argv[2], sys.argv[3] if len(sys.argv) == 4
                            else "build/bin/brightwick-gesture") else 0)
    print(__doc__)
    sys.exit(2)
