"""Lossless PNG shrinking for the shipped textures (packs, font pages, particle textures).

Pillow's own encoder leaves a good deal on the table for our large RGBA sheets, so every
PNG the generator writes is handed to Debian's optipng (filter and colour-type search, zlib)
and then to zopflipng (a stronger deflate), twice: once choosing its own filters and once
keeping optipng's. The smallest of the candidates is kept; which one wins differs by sheet.
Both tools are deterministic, so the result is still a pure function of the sources.

Every kept file is decoded again and compared texel by texel with what Pillow wrote: the
pictures do not change by a single value, only their encoding.
"""
import concurrent.futures
import os
import shutil
import subprocess
import tempfile

from PIL import Image

TOOLS = ("optipng", "zopflipng")  # Debian packages optipng and zopfli
OPTIPNG = ["optipng", "-quiet", "-o2", "-strip", "all"]
ZOPFLI_CANDIDATES = (
    [],                  # zopflipng picks the filters itself
    ["--filters=p"],     # keep the filters optipng chose, only deflate better
)


def check_tools():
    missing = [t for t in TOOLS if shutil.which(t) is None]
    if missing:
        raise SystemExit("PNG optimisation needs %s (Debian packages optipng, zopfli; "
                         "`make content` installs them)" % ", ".join(missing))


def _rgba(path):
    with Image.open(path) as im:
        im.load()
        return im.size, im.convert("RGBA").tobytes()


def _run(cmd):
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def shrink(paths, jobs=4):
    """Re-encodes each PNG in paths in place, losslessly; returns {path: (before, after)}."""
    check_tools()
    paths = sorted(set(paths), key=lambda p: (-os.path.getsize(p), p))  # longest work first
    result = {}
    with tempfile.TemporaryDirectory(prefix="bw-pngopt-") as tmp, \
            concurrent.futures.ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
        work = {p: os.path.join(tmp, "%03d" % i) for i, p in enumerate(paths)}
        for d in work.values():
            os.mkdir(d)
        # optipng first: its output is what both zopflipng runs start from.
        staged = {p: os.path.join(d, "optipng.png") for p, d in work.items()}
        for f in [pool.submit(_run, OPTIPNG + ["-out", staged[p], p]) for p in paths]:
            f.result()
        # Fresh output names only: zopflipng keeps an existing output file that is smaller.
        jobs_out = {p: [os.path.join(work[p], "zopfli%d.png" % k) for k in range(len(ZOPFLI_CANDIDATES))]
                    for p in paths}
        futures = [pool.submit(_run, ["zopflipng", "-y"] + opts + [staged[p], out])
                   for p in paths for opts, out in zip(ZOPFLI_CANDIDATES, jobs_out[p])]
        for f in futures:
            f.result()
        for p in paths:
            candidates = [p, staged[p]] + [o for o in jobs_out[p] if os.path.exists(o)]
            # smallest wins; on a tie the earlier candidate, so the choice never depends on timing
            best = min(candidates, key=lambda c: (os.path.getsize(c), candidates.index(c)))
            before = os.path.getsize(p)
            if best != p:
                if _rgba(best) != _rgba(p):
                    raise RuntimeError("%s: the optimised PNG decodes differently" % p)
                shutil.copyfile(best, p)
            result[p] = (before, os.path.getsize(p))
    return result
