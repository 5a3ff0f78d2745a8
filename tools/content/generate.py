#!/usr/bin/python3
"""Regenerates the shipped content from content/src/ and content/manifest.json.

  /usr/bin/python3 tools/content/generate.py [all|packs|fonts|sounds|particles] [--out DIR]
  /usr/bin/python3 tools/content/generate.py preview NAME... [--out DIR]   (single frames as PNG)
  /usr/bin/python3 tools/content/generate.py words [--out DIR]   (words.json alone, no PNG)

Every output is a pure function of the sources: fixed seeds, no timestamps, no metadata.
The PNGs are then shrunk losslessly (pngopt.py). --jobs caps the optimiser processes.
Needs Debian's python3-cairo, python3-pil, python3-numpy, fonts-dejavu-core, lame, optipng
and zopfli.
"""
import argparse
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, HERE)


def load_manifest():
    with open(os.path.join(ROOT, "content", "manifest.json"), encoding="utf-8") as f:
        return json.load(f)


WRITTEN_PNGS = []  # shipped PNGs of this run, shrunk at the end


def save_png(img, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    # no pnginfo: Pillow then writes no text or time chunks
    img.save(path, format="PNG", optimize=True)
    WRITTEN_PNGS.append(path)


def write_text(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


GLYPH = "\0glyph/"  # frame names of font glyphs while packing; never written to a plist


def draw_frames(frames, words):
    """Draws {name: (w, h)}; the smallest em of each frame's words goes into `words`."""
    import art
    import draw
    images = {}
    for name, (w, h) in frames.items():
        del draw.WORDS[:]
        im = art.draw_frame(name, w, h)
        assert im.size == (w, h), name
        images[name] = im
        if draw.WORDS:
            words[name] = round(min(draw.WORDS), 2)
    return images


def write_words(words, out):
    """words.json: how large the words printed into pictures are, for the layout tests."""
    write_text(os.path.join(out, "words.json"), json.dumps({
        "comment": "The smallest em of the words printed into each sprite frame, in points of "
                   "the frame (written by tools/content/generate.py).",
        "frames": dict(sorted(words.items()))}, indent=1) + "\n")


def gen_words(m, out):
    words = {}
    for p in m["packs"].values():
        draw_frames(p["frames"], words)
    write_words(words, out)
    print("words: %d frames with words" % len(words))


def gen_packs(m, out):
    """The packs, and the fonts, whose glyphs live in one pack's texture."""
    import fonts
    import pack
    limit = m["limits"]["maxTextureSide"]
    font_pack = fonts.pack_name()
    font_files = m["fonts"]["files"]
    rendered = {f: fonts.render(f) for f in font_files}
    words = {}
    for pack_name, p in m["packs"].items():
        images = draw_frames(p["frames"], words)
        if pack_name == font_pack:
            for f, (glyphs, _) in rendered.items():
                for ch, (im, _, _) in glyphs.items():
                    if im is not None:
                        images["%s%s/%d" % (GLYPH, f, ord(ch))] = im
        tex, frames = pack.build_pack(images, limit)
        folder = os.path.join(out, p["folder"])
        texture_name = pack_name + ".png"
        save_png(tex, os.path.join(folder, texture_name))
        sprite_frames = {n: r for n, r in frames.items() if not n.startswith(GLYPH)}
        write_text(os.path.join(folder, pack_name + ".plist"),
                   pack.plist_text(texture_name, tex.size[0], tex.size[1], sprite_frames))
        print("pack %s: %d frames, %dx%d" % (pack_name, len(sprite_frames), tex.size[0], tex.size[1]))
        if pack_name != font_pack:
            continue
        for f, (glyphs, metrics) in rendered.items():
            positions = {ch: frames["%s%s/%d" % (GLYPH, f, ord(ch))][:2]
                         for ch, (im, _, _) in glyphs.items() if im is not None}
            write_text(os.path.join(out, m["fonts"]["folder"], f),
                       fonts.fnt_text(glyphs, metrics, texture_name, tex.size[0], tex.size[1],
                                      positions))
            print("font %s: glyphs in %s" % (f, texture_name))
    write_words(words, out)


def gen_sounds(m, out):
    import audio
    for group in ("sounds", "musics"):
        for f in m[group]["files"]:
            audio.build(f, os.path.join(out, m[group]["folder"], f))
            print("sound", f)


def gen_particles(m, out):
    import particles
    import art
    folder = os.path.join(out, m["particles"]["folder"])
    for plist, frame in m["particles"]["files"].items():
        png = plist.replace(".plist", ".png")
        save_png(art.draw_particle(32, 32, frame.split("/")[-1][:-4]), os.path.join(folder, png))
        write_text(os.path.join(folder, plist), particles.plist_text(plist, png))
        print("particle", plist)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("what", nargs="?", default="all",
                    choices=["all", "packs", "fonts", "sounds", "particles", "preview", "words"])
    ap.add_argument("names", nargs="*")
    ap.add_argument("--out", default=os.path.join(ROOT, "content"))
    ap.add_argument("--jobs", type=int, default=4, help="PNG optimiser processes at once")
    a = ap.parse_args()
    m = load_manifest()
    if a.what == "preview":
        import art
        sizes = {}
        for p in m["packs"].values():
            sizes.update(p["frames"])
        for n in a.names:
            w, h = sizes[n]
            save_png(art.draw_frame(n, w, h), os.path.join(a.out, n.replace("/", "__")))
        return
    if a.what == "words":
        gen_words(m, a.out)
        return
    import pngopt
    pngopt.check_tools()  # before the slow part, not after it
    # The fonts' glyphs live in a pack's texture: either name rebuilds both.
    steps = {"packs": gen_packs, "sounds": gen_sounds, "particles": gen_particles}
    for key, fn in steps.items():
        if a.what in ("all", key) or (a.what == "fonts" and key == "packs"):
            fn(m, a.out)
    if WRITTEN_PNGS:
        sizes = pngopt.shrink(WRITTEN_PNGS, a.jobs)
        before = sum(b for b, _ in sizes.values())
        after = sum(s for _, s in sizes.values())
        print("png: %d files, %d -> %d bytes" % (len(sizes), before, after))


if __name__ == "__main__":
    main()
