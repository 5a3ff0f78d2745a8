#!/usr/bin/python3
"""Grabs the window at the screen centre until the picture is what a test waits for, then saves it.

  screen_watch.py OUT.png WxH settled SECONDS
      until the picture has not changed for a second (six grabs a fifth of a second apart)
  screen_watch.py OUT.png WxH differs-from REF.png MORE_THAN SECONDS
  screen_watch.py OUT.png WxH matches REF.png AT_MOST SECONDS
      until the mean difference from REF (per channel, 0-255, whole numbers) is above MORE_THAN /
      at most AT_MOST

The last picture grabbed is saved whether or not the wait came true, so the test's own checks
decide on it; the exit status says whether it came true within SECONDS. Runs under the test's
X display (Debian's Pillow grabs through XCB).
"""
import sys
import time

from PIL import Image, ImageChops, ImageGrab, ImageStat


def grab(w, h):
    im = ImageGrab.grab()
    x, y = (im.size[0] - w) // 2, (im.size[1] - h) // 2
    return im.crop((x, y, x + w, y + h)).convert("RGB")


def difference(a, b):
    return int(sum(ImageStat.Stat(ImageChops.difference(a, b)).mean) / 3)


def main(argv):
    out, size, mode = argv[1], argv[2], argv[3]
    w, h = (int(v) for v in size.split("x"))
    if mode == "settled":
        seconds = float(argv[4])
        came_true = lambda im, history: len(history) >= 5 and all(
            difference(im, old) == 0 for old in history[-5:])
    elif mode in ("differs-from", "matches"):
        ref = Image.open(argv[4]).convert("RGB")
        bound, seconds = int(argv[5]), float(argv[6])
        if mode == "differs-from":
            came_true = lambda im, history: difference(ref, im) > bound
        else:
            came_true = lambda im, history: difference(ref, im) <= bound
    else:
        sys.exit(f"screen_watch.py: unknown wait '{mode}'")
    deadline = time.monotonic() + seconds
    history = []
    while True:
        im = grab(w, h)
        done = came_true(im, history)
        if done or time.monotonic() > deadline:
            im.save(out)
            return 0 if done else 1
        history = (history + [im])[-5:]
        time.sleep(0.2)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
