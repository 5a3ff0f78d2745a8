#!/usr/bin/env bash
# Screenshots of every screen of the game at 576 x 768: loading, menu, weapon choice, play,
# level-up, pause, game over, the kept leaderboard, an unlock's price and "Not enough gold", the
# more-games gallery and a promotion page in it.
#   tools/screenshots.sh [OUT_DIR]         (default build/screenshots)
# BRIGHTWICK names the game (default build/bin/brightwick); CHECKER, when set, is a program
# `CHECKER FILE WIDTH HEIGHT MIN_COLOURS` run on every picture (tests/e2e/check_screenshot).
# Without a display it runs itself under xvfb-run.
#
# Each screen is a replay: a game played by the built-in player is recorded first (in a small
# window, which is quick), and its taps tell when the menu, the weapon choice and the level-up
# popup are up; the other screens add a few taps or a back key of their own.
set -euo pipefail
out=${1:-build/screenshots}
game=${BRIGHTWICK:-build/bin/brightwick}
if [ -z "${DISPLAY:-}" ] && [ -z "${SCREENSHOTS_UNDER_XVFB:-}" ]; then
  SCREENSHOTS_UNDER_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
mkdir -p "$out"
work=$out/work
rm -rf "$work"
mkdir -p "$work"

# A recording's header, and one tap or one straight drag (frame, design x, y with y up).
header() { printf 'brightwick-input 1\nseed %s\nsize 576 768\n' "$1"; }
tap() { echo "touch $1 began 7 $2 $3" && echo "touch $(($1 + 1)) ended 7 $2 $3"; }
drag() {  # frame x0 y x1: over ten frames
  local f=$1 x0=$2 y=$3 x1=$4 i
  echo "touch $f began 7 $x0 $y"
  for i in 1 2 3 4 5 6 7 8 9 10; do
    echo "touch $((f + i)) moved 7 $(((x0 * (10 - i) + x1 * i) / 10)) $y"
  done
  echo "touch $((f + 11)) ended 7 $x1 $y"
}

seed=5
LP_NUM_THREADS=0 "$game" --size 144x192 --data-dir "$work/recorded" --seed $seed --autoplay \
  --record "$work/auto.rec" --screenshot "$work/recorded.png" --frames 900 >/dev/null 2>&1
sed -i "s/^size .*/size 576 768/" "$work/auto.rec"
# Taps are a touch that begins and ends with no move between; strokes have moves.
awk '$1 == "touch" && $3 == "began" { f = $2; moved = 0 }
     $1 == "touch" && $3 == "moved" { moved = 1 }
     $1 == "touch" && $3 == "ended" { print (moved ? "stroke" : "tap"), f, $2 }' \
  "$work/auto.rec" >"$work/touches"
nth() { awk -v kind="$1" -v n="$2" -v col="$3" '$1 == kind && ++i == n { print $col }' "$work/touches"; }
playTap=$(nth tap 1 2) goTap=$(nth tap 2 2) levelUpTap=$(nth tap 3 2)
strokeEnd=$(nth stroke 3 3) laterStrokeEnd=$(nth stroke 8 3)
if [ -z "$playTap" ] || [ -z "$goTap" ] || [ -z "$levelUpTap" ] || [ -z "$laterStrokeEnd" ]; then
  echo "screenshots: the recorded game did not get through the menu, the weapon choice, the" \
    "level-up popup and eight strokes:" >&2
  cat "$work/touches" >&2
  exit 1
fi
# The recorded game up to (not including) a frame.
upTo() { awk -v f="$1" 'NR <= 3 || $2 < f' "$work/auto.rec"; }

# shoot NAME FRAMES RECORDING [EXPECTED_LOG_LINE]: replays RECORDING into a fresh data folder
# (or the one prepared as $work/NAME-data) and keeps the window after FRAMES frames. The
# screens are taken SCREENSHOT_JOBS at a time (default: the number of processors).
jobs=${SCREENSHOT_JOBS:-$(nproc)}
shoot() {
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  shootOne "$@" &
}
shootOne() {
  local name=$1 frames=$2 rec=$3 expect=${4:-} data=$work/$1-data
  mkdir -p "$data"
  if ! "$game" --size 576x768 --data-dir "$data" --verbose --replay "$rec" \
    --screenshot "$out/$name.png" --frames "$frames" >"$work/$name.out" 2>"$work/$name.log"; then
    echo "screenshots: $name: the game failed: $(tail -3 "$work/$name.log")" >&2
    touch "$work/failed"
    return
  fi
  if [ -n "$expect" ] && ! grep -q -- "$expect" "$work/$name.log"; then
    echo "screenshots: $name: the log lacks '$expect'" >&2
    touch "$work/failed"
  fi
  if [ -n "${CHECKER:-}" ] && ! "$CHECKER" "$out/$name.png" 576 768 200; then touch "$work/failed"; fi
  echo "$name.png (frame $frames)"
}

shoot loading 90 "$work/auto.rec"
shoot menu $((playTap - 1)) "$work/auto.rec" "setGameScreen Main Menu Screen"
shoot choose-weapon $((goTap - 1)) "$work/auto.rec" ">>>Enter Popup Choose Weapon"
shoot level-up $((levelUpTap - 1)) "$work/auto.rec" ">>>Enter Popup Pause"
# Weapons fly a quarter second after the finger lifts.
shoot playing $((laterStrokeEnd + 24)) "$work/auto.rec" ">>>> Recognized gesture"

# The back key (host event 0) between two strokes.
pauseAt=$((strokeEnd + 6))
{ upTo $pauseAt; echo "host $pauseAt 0"; } >"$work/pause.rec"
shoot pause $((pauseAt + 30)) "$work/pause.rec" ">>>Enter Popup Pause"

# Game over: a saved game whose life is spent ends on its first frame when play resumes it.
mkdir -p "$work/game-over-data"
values="cur_score:240####cur_life_point:0####cur_level:4####cur_destroy_level:12####cur_weapon_type:1####cur_bonus_point:0####cur_bonus_point_attack:2####cur_bonus_point_range:0####cur_bonus_point_speed:1####cur_bonus_point_max_life:0####"
cat >"$work/game-over-data/store.txt" <<EOF
brightwick-store 1
b 22:game_sword_save_status 1
s 22:game_sword_others_data ${#values}:$values
s 23:game_sword_element_data 0:
end 3
EOF
{ header $seed; tap "$playTap" 384 614.4; } >"$work/game-over.rec"
# The popup opens 2.5 s after the end and counts the score into the gold for a while.
shoot game-over $((playTap + 260)) "$work/game-over.rec" ">>> resumed level 4, score 240"

# The leaderboard the game keeps, from the game-over popup's first service button: the best
# level just reached.
{ header $seed; tap "$playTap" 384 614.4; tap $((playTap + 240)) 249 230.4; } >"$work/leaderboard.rec"
mkdir -p "$work/leaderboard-data"
cp "$work/game-over-data/store.txt" "$work/leaderboard-data/store.txt"
shoot leaderboard $((playTap + 270)) "$work/leaderboard.rec" ">>>Enter Popup Board"

# Buying a weapon: the fourth weapon's unlock button asks with the price; with too little gold
# it says so instead.
{ header $seed; tap "$playTap" 384 614.4; tap $((playTap + 30)) 715 560; } >"$work/unlock.rec"
shoot unlock-price $((playTap + 50)) "$work/unlock.rec" ">>>Enter Popup Confirm"
mkdir -p "$work/not-enough-gold-data"
cat >"$work/not-enough-gold-data/store.txt" <<EOF
brightwick-store 1
i 15:game_sword_gold 1000
end 1
EOF
shoot not-enough-gold $((playTap + 50)) "$work/unlock.rec"

# The more-games gallery from the menu's last button, and its second page (dragged half a
# page: the gallery glides on to the next one).
{ header $seed; tap "$playTap" 683 179.2; } >"$work/more.rec"
shoot more-games $((playTap + 40)) "$work/more.rec"
{ header $seed; tap "$playTap" 683 179.2; drag $((playTap + 40)) 700 512 316; } >"$work/promotion.rec"
shoot promotion $((playTap + 100)) "$work/promotion.rec"

wait
[ ! -e "$work/failed" ]
