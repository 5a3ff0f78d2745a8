#!/usr/bin/env bash
# The desktop window draws the menu as the golden picture has it: the game launched in a real
# 384 x 512 window under Xvfb, its window read after the loading screen and the menu's first
# second, and compared by the golden measure.
#   window_matches.sh BRIGHTWICK GOLDEN_COMPARE GOLDEN_PNG OUT_DIR
set -euo pipefail
game=$1 compare=$2 golden=$3 out=$4
rm -rf "$out"
mkdir -p "$out"
export SDL_AUDIODRIVER=dummy LP_NUM_THREADS=0
xvfb-run -a -s "-screen 0 1280x1024x24" "$game" --size 384x512 --seed 7 --data-dir "$out/data" \
  --screenshot "$out/window.png" --frames 240 >"$out/stdout" 2>"$out/stderr" || {
  echo "the game exited with $? ($(tail -3 "$out/stderr"))" >&2
  exit 1
}
"$compare" "$golden" "$out/window.png" "$out/diff.png"
