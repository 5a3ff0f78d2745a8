#!/usr/bin/python3
"""Writes the hand-made seeds of the fuzz corpora (tests/fuzz/corpus/<target>/seed_*).

Run from anywhere; it overwrites only files named seed_*. The seeds taken from content/ and the
inputs the fuzzer found are committed as they are and are not made here.
"""
import json
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
GESTURES = "/work/shared/gestures/human-dev.jsonl"


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(os.path.join(folder, "seed_" + name), "wb") as f:
        f.write(data)


# --- strokes ---------------------------------------------------------------------------------

def circle(n=40, r=100.0, cx=300.0, cy=300.0):
    return [(cx + r * math.cos(2 * math.pi * i / n), cy + r * math.sin(2 * math.pi * i / n))
            for i in range(n + 1)]


def polyline(corners, per=8):
    out = []
    for (x0, y0), (x1, y1) in zip(corners, corners[1:]):
        out += [(x0 + (x1 - x0) * k / per, y0 + (y1 - y0) * k / per) for k in range(per)]
    return out + [corners[-1]]


STROKES = {
    "circle": circle(),
    "triangle": polyline([(100, 300), (200, 100), (300, 300), (100, 300)]),
    "v": polyline([(100, 100), (200, 300), (300, 100)]),
    "z": polyline([(100, 100), (300, 100), (100, 300), (300, 300)]),
    "line": polyline([(100, 200), (400, 200)]),
    "caret": polyline([(100, 300), (200, 100), (300, 300)]),
    "dot": [(5, 5)] * 6,
    "two_points": [(0, 0), (1e-300, 0)],
}


def int16_points(points):
    return b"".join(struct.pack("<hh", round(x * 4), round(y * 4)) for x, y in points)


def raw_points(points, fmt):
    return b"".join(struct.pack("<" + fmt * 2, x, y) for x, y in points)


def recognizer_seeds():
    for name, pts in STROKES.items():
        clipped = [(max(-8000, min(8000, x)), max(-8000, min(8000, y))) for x, y in pts]
        write("recognizer", "front_" + name, bytes([0]) + int16_points(clipped))
        write("recognizer", "protractor_" + name, bytes([1]) + int16_points(clipped))
        write("recognizer", "golden_raw_" + name, bytes([2 | 4]) + raw_points(pts, "d"))
    write("recognizer", "front_raw_circle", bytes([4]) + raw_points(circle(), "f"))
    special = circle(12)
    special[3] = (float("nan"), 10.0)
    special[7] = (float("inf"), -float("inf"))
    write("recognizer", "protractor_raw_nan_inf", bytes([1 | 4]) + raw_points(special, "d"))
    huge = [(x * 1e300, y * 1e300) for x, y in circle(12)]
    write("recognizer", "protractor_raw_huge", bytes([1 | 4]) + raw_points(huge, "d"))
    t_shape = polyline([(100, 100), (300, 100)]) + polyline([(200, 100), (200, 300)])
    write("recognizer", "multi_t", bytes([3 | 8, 1]) + int16_points(t_shape))
    write("recognizer", "multi_dollar_i", bytes([3, 2]) + int16_points(
        polyline([(200, 100), (200, 300)]) + polyline([(150, 100), (250, 100)]) +
        polyline([(150, 300), (250, 300)])))


# --- gesture tool lines ----------------------------------------------------------------------

def gesture_seeds():
    if os.path.exists(GESTURES):  # one stroke a person drew, thinned
        with open(GESTURES) as f:
            pick = json.loads(next(f))
        pick["points"] = pick["points"][::3]
        write("gesture_json", "person", json.dumps(pick) + "\n")
    lines = [
        json.dumps({"id": 7, "points": STROKES["circle"][::2]}),
        "",
        '   \t',
        json.dumps({"id": {"a": [1, None, True]}, "points": STROKES["v"], "shape": 6}),
        json.dumps({"points": [[0, 0], [1e308, -1e308], [5e-324, 0]]}),
        '{"id": "no points"}',
        '{"points": [[1, 2], [3]]}',
        '{"points": "nope"}',
        '[1, 2]',
        'not json at all',
        '{"id": "\\u00e9\\ud83d\\ude00", "points": [], "shape": 99999999999}',
        '{"points": [[1, 2]], "shape": -1}',
        '{"points": [[1e400, 2]], "shape": 2.5}',
    ]
    write("gesture_json", "mixed", "\n".join(lines) + "\r\n")
    write("gesture_json", "nested", '{"id": ' + "[" * 40 + "]" * 40 + ', "points": [[0, 0]]}\n')


# --- store files -----------------------------------------------------------------------------

def sized(s):
    b = s.encode("utf-8") if isinstance(s, str) else s
    return str(len(b)).encode() + b":" + b


def store_seeds():
    entries = [
        b"b " + sized("game_sword_save_status") + b" 1\n",
        b"i " + sized("game_sword_gold") + b" -2147483648\n",
        b"i " + sized("level") + b" 2147483647\n",
        b"s " + sized("game_sword_element_data") + b" " +
        sized("element_color_type:1####element_pos_y:384.250000|====|") + b"\n",
        b"s " + sized("bytes\n\0") + b" " + sized(bytes(range(256))) + b"\n",
        b"s " + sized("") + b" " + sized("") + b"\n",
    ]
    write("store", "all_types", b"brightwick-store 1\n" + b"".join(entries) +
          b"end " + str(len(entries)).encode() + b"\n")
    write("store", "empty", b"brightwick-store 1\nend 0\n")
    write("store", "cut_short", b"brightwick-store 1\n" + entries[3][:30])
    write("store", "twice", b"brightwick-store 1\n" + entries[0] + entries[0] + b"end 2\n")
    # The same entries as written now, each line with its check sum, the last with the file's.
    def checked(line):
        return line[:-1] + b" #%08x\n" % zlib.crc32(line[:-1])
    body = b"brightwick-store 2\n" + b"".join(checked(e) for e in entries)
    body += b"end " + str(len(entries)).encode()
    write("store", "checked", body + b" #%08x\n" % zlib.crc32(body))
    write("store", "checked_flipped", body.replace(b"-2147483648", b"-2147483649") +
          b" #%08x\n" % zlib.crc32(body))


# --- PNG files -------------------------------------------------------------------------------

def png(width, height, color_type, bit_depth, rows, interlace=0, extra=b""):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    ihdr = struct.pack(">IIBBBBB", width, height, bit_depth, color_type, 0, 0, interlace)
    raw = b"".join(b"\0" + r for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + extra +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def png_seeds():
    write("png", "gray_1x1.png", png(1, 1, 0, 8, [b"\x80"]))
    write("png", "rgba_3x2.png", png(3, 2, 6, 8, [bytes([255, 0, 0, 128] * 3)] * 2))
    write("png", "rgba16_2x2.png", png(2, 2, 6, 16, [bytes(range(16))] * 2))
    palette = (struct.pack(">I", 6) + b"PLTE" + bytes([255, 0, 0, 0, 0, 255]) +
               struct.pack(">I", zlib.crc32(b"PLTE" + bytes([255, 0, 0, 0, 0, 255])) & 0xFFFFFFFF))
    trns = (struct.pack(">I", 1) + b"tRNS" + b"\x40" +
            struct.pack(">I", zlib.crc32(b"tRNS\x40") & 0xFFFFFFFF))
    write("png", "palette_4x1.png", png(4, 1, 3, 2, [bytes([0b00010001])], extra=palette + trns))
    write("png", "gray_alpha_2x2.png", png(2, 2, 4, 8, [bytes([10, 20, 30, 255])] * 2))
    # Interlaced, with too little data for its passes: the decoder's Adam7 path and its refusal.
    write("png", "rgb_interlaced_3x3.png",
          png(3, 3, 2, 8, [bytes([1, 2, 3])], interlace=1))


# --- bitmap fonts ----------------------------------------------------------------------------

def fnt_seeds():
    write("fnt", "small.fnt",
          'info face="Fixture" size=32 bold=0 charset="" padding=0,0,0,0 spacing=1,1\n'
          "common lineHeight=40 base=30 scaleW=128 scaleH=64 pages=2 packed=0\n"
          'page id=0 file="a.png"\n'
          "page id=1 file=b.png\n"
          "chars count=3\n"
          "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=8 page=0 chnl=15\n"
          "char id=65 x=0 y=0 width=20 height=30 xoffset=1 yoffset=5 xadvance=22 page=1\n"
          "char id=1114111 x=24 y=0 width=18 height=30 xoffset=-1 yoffset=4 xadvance=19\r\n"
          "kernings count=2\n"
          "kerning first=65 second=32 amount=-3\n"
          "kerning first=32 second=65 amount=2.5\n")


if __name__ == "__main__":
    recognizer_seeds()
    gesture_seeds()
    store_seeds()
    png_seeds()
    fnt_seeds()
