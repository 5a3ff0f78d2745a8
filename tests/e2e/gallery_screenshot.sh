#!/usr/bin/env bash
# The gallery's first page in a real window under Xvfb: the screenshot is the window's size,
# holds a real picture, and the page takes no more draw calls than its textures need.
#   gallery_screenshot.sh GALLERY CHECKER OUT_DIR
set -euo pipefail
gallery=$1 checker=$2 out=$3
mkdir -p "$out"
rm -rf "$out/data"
shot="$out/gallery-page1.png"
log=$(SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x1024x24" \
      "$gallery" --size 576x768 --data-dir "$out/data" --screenshot "$shot" --frames 10)
echo "$log"
"$checker" "$shot" 576 768 500
calls=$(sed -n 's/.* \([0-9]*\) draw calls.*/\1/p' <<<"$log")
# A frames page shows one pack and one font (plus the title's font): a few batches at most.
if [ -z "$calls" ] || [ "$calls" -gt 8 ]; then
  echo "draw calls: '$calls', expected 1 to 8 (one pack, two fonts and a few)" >&2
  exit 1
fi
echo "draw calls $calls"
