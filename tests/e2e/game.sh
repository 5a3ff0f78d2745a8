#!/usr/bin/env bash
# The game in a real window under Xvfb, one case a run:
#   game.sh CASE BRIGHTWICK SIM CHECKER OUT_DIR
# CASE is one of
#   autoplay  launch, menu, weapon choice, then the built-in player for a minute of play:
#             points scored and the level-up popup handled
#   escape    a real Escape key pressed in the window (xdotool) opens the pause popup
#   resume    a window closed mid-level saves the game; the next start resumes that level
#             and score; without --verbose the game writes nothing on stderr
#   replay    a recorded game replays to the same level and score in the window and in the
#             headless simulator
#   diskfull  every write to the disk fails (a file size limit of 0): the game plays on, its
#             old store is left whole, and it exits with status 1 saying progress was not saved
#   links     the menu's rate button and a gallery page's "TAP TO PLAY", tapped, run the opener
#             program with the https address as its one argument (no shell); with no opener the
#             rate button takes no tap
#   covered   another window covers the game's and takes the focus, then goes: the game's
#             window shows the menu again, not the other window's picture, and a click on it
#             (no window manager gives the focus back) is acted on at once
# Every case has its own data folder under OUT_DIR, and no sound card.
set -euo pipefail
case_=$1 game=$2 sim=$3 checker=$4 out=$5/$1
rm -rf "$out"
mkdir -p "$out"
export SDL_AUDIODRIVER=dummy
# The windows are small: Mesa's software renderer then spends its time waiting on its own
# worker threads, so it gets none.
export LP_NUM_THREADS=0
xvfb=(xvfb-run -a -s "-screen 0 1280x1024x24")
small=(--size 144x192)

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# json_field FILE NAME: the number NAME in the last JSON line of FILE.
json_field() {
  grep '^{' "$1" | tail -1 | sed -n "s/.*\"$2\": \(-\?[0-9]*\).*/\1/p"
}

case $case_ in
autoplay)
  # Launch, the loading screen (3 s), the menu and the weapon choice take about 300 frames;
  # then 60 s of play.
  "${xvfb[@]}" "$game" "${small[@]}" --data-dir "$out/data" --seed 7 --autoplay --verbose \
    --screenshot "$out/end.png" --frames 3900 >"$out/stdout" 2>"$out/stderr" ||
    fail "the game exited with $? ($(tail -3 "$out/stderr"))"
  cat "$out/stdout"
  grep -q "setGameScreen Main Menu Screen" "$out/stderr" || fail "the main menu never opened"
  grep -q ">>>Enter Popup Choose Weapon..." "$out/stderr" || fail "the weapon choice never opened"
  grep -q "setGameScreen Mode Mission" "$out/stderr" || fail "the playing scene never opened"
  score=$(json_field "$out/stdout" score) levelUps=$(json_field "$out/stdout" level_ups)
  [ -n "$score" ] && [ "$score" -gt 0 ] || fail "no points after a minute of play (score '$score')"
  [ -n "$levelUps" ] && [ "$levelUps" -ge 1 ] || fail "no level-up popup handled ('$levelUps')"
  "$checker" "$out/end.png" 144 192 100
  ;;

escape)
  command -v xdotool >/dev/null || fail "xdotool is missing (make deps installs it)"
  # Into the playing scene by recorded taps (play, go, the level-up popup's OK), then wait.
  # The frames run at the real interval here, so the key comes while the game plays.
  cat >"$out/taps.txt" <<'EOF'
brightwick-input 1
seed 3
size 144 192
EOF
  # play (the menu is up from frame 181, after the loading screen), go, then OK on the level-up
  # popup (the game starts at level 3 with two points to spend). OK is tried twice, as the
  # popup opens with an animation; go only once, as the pause button sits where it was.
  tap() { echo "touch $1 began 7 $2 $3" && echo "touch $(($1 + 1)) ended 7 $2 $3"; }
  { tap 189 384 614.4; tap 205 691.2 962.56; tap 250 499 256; tap 265 499 256; } >>"$out/taps.txt"
  "${xvfb[@]}" bash -c '
    set -u
    out=$1; shift
    "$@" >"$out/stdout" 2>"$out/stderr" &
    pid=$!
    # Wait until the game is being played: the weapon choice and the level-up popup have come
    # and gone.
    for _ in $(seq 300); do
      [ "$(grep -c ">>>Exit Popup" "$out/stderr")" -ge 2 ] && break
      kill -0 $pid 2>/dev/null || break
      sleep 0.1
    done
    grep -c ">>>Enter Popup Pause" "$out/stderr" >"$out/before-key"
    win=$(xdotool search --sync --name "^Brightwick$" | head -1)
    xdotool windowfocus --sync "$win" key Escape
    for _ in $(seq 100); do
      [ "$(grep -c ">>>Enter Popup Pause" "$out/stderr")" -gt "$(cat "$out/before-key")" ] && break
      sleep 0.1
    done
    kill -TERM $pid 2>/dev/null
    wait $pid
  ' escape "$out" "$game" "${small[@]}" --data-dir "$out/data" --verbose --replay "$out/taps.txt" \
    --frames 3600 || true
  grep '^>>>[A-Z]' "$out/stderr" || true
  # The level-up popup logs as "Pause" too: exactly one of those before the key, and the pause
  # popup after it.
  [ "$(cat "$out/before-key")" = 1 ] || fail "not in play when the key was pressed"
  grep -A1000 ">>>Exit Popup Pause" "$out/stderr" | grep -q ">>>Enter Popup Pause" ||
    fail "Escape did not open the pause popup"
  ;;
resume)
  # A minute of frames at the real interval would be slow: seed 20 scores within 17 s.
  "${xvfb[@]}" "$game" "${small[@]}" --data-dir "$out/data" --seed 20 --autoplay --frames 1080 \
    >"$out/stdout" 2>"$out/stderr" || fail "the game exited with $? ($(tail -3 "$out/stderr"))"
  cat "$out/stdout"
  # Without --verbose the game's log (host calls, popups, strokes read) stays off the terminal.
  [ ! -s "$out/stderr" ] || fail "a game without --verbose wrote to stderr: $(head -3 "$out/stderr")"
  level=$(json_field "$out/stdout" level) score=$(json_field "$out/stdout" score)
  [ -n "$score" ] && [ "$score" -gt 0 ] || fail "nothing scored before the window closed ('$score'; try another seed)"
  store=$out/data/store.txt
  grep -q "^b 22:game_sword_save_status 1\( #[0-9a-f]*\)\?$" "$store" || fail "no saved game in $store"
  grep -q "cur_score:$score####.*cur_level:$level####" "$store" ||
    fail "the saved game is not level $level, score $score: $(grep game_sword_others_data "$store")"
  # Start again and press play: the game resumes where it was, without the weapon choice.
  printf 'brightwick-input 1\nseed 1\nsize 144 192\ntouch 189 began 7 384 614.4\ntouch 190 ended 7 384 614.4\n' \
    >"$out/play.txt"
  "${xvfb[@]}" "$game" "${small[@]}" --data-dir "$out/data" --verbose --replay "$out/play.txt" \
    --screenshot "$out/resumed.png" --frames 240 >"$out/stdout2" 2>"$out/stderr2" ||
    fail "the second start exited with $? ($(tail -3 "$out/stderr2"))"
  cat "$out/stdout2"
  grep -q ">>> resumed level $level, score $score$" "$out/stderr2" ||
    fail "not resumed at level $level, score $score: $(grep -a 'resumed\|Choose' "$out/stderr2")"
  ! grep -q ">>>Enter Popup Choose Weapon" "$out/stderr2" || fail "a resumed game asked for a weapon"
  [ "$(json_field "$out/stdout2" level)" = "$level" ] && [ "$(json_field "$out/stdout2" score)" = "$score" ] ||
    fail "after the resume the game is at $(tail -1 "$out/stdout2")"
  "$checker" "$out/resumed.png" 144 192 100
  ;;

diskfull)
  mkdir -p "$out/data"
  printf 'brightwick-store 1\ni 15:game_sword_gold 1234\nend 1\n' >"$out/data/store.txt"
  cp "$out/data/store.txt" "$out/before.txt"
  # The limit applies to regular files only: the game's output goes through a pipe. The game's
  # own status is written into that pipe too, so that xvfb-run's status (which its clean-up can
  # change on a busy machine) is not taken for the game's.
  "${xvfb[@]}" bash -c 'trap "" XFSZ; ulimit -f 0; "$0" "$@"; echo "game status $?"' "$game" \
    "${small[@]}" --data-dir "$out/data" --seed 7 --autoplay --frames 600 2>&1 | cat >"$out/log" ||
    true
  status=$(sed -n 's/^game status //p' "$out/log")
  [ "$status" = 1 ] || fail "the game exited with ${status:-no status}, not 1 ($(tail -3 "$out/log"))"
  grep -q "brightwick: progress could not be saved in $out/data/store.txt" "$out/log" ||
    fail "no word that progress was not saved: $(grep -a 'store' "$out/log" | tail -3)"
  cmp -s "$out/data/store.txt" "$out/before.txt" || fail "the old store was not left whole"
  ;;

replay)
  # Recorded while played in the window (25 s of game time), then replayed in the window and
  # twice in the simulator.
  "${xvfb[@]}" "$game" "${small[@]}" --data-dir "$out/data" --seed 11 --autoplay \
    --record "$out/game.rec" --screenshot "$out/played.png" --frames 1500 >"$out/played" \
    2>/dev/null || fail "the recorded game exited with $?"
  "${xvfb[@]}" "$game" "${small[@]}" --data-dir "$out/data2" --replay "$out/game.rec" \
    --screenshot "$out/replayed.png" --frames 1500 >"$out/replayed" 2>/dev/null ||
    fail "the replay in the window exited with $?"
  "$sim" --replay "$out/game.rec" --seconds 25 >"$out/sim1" || fail "the simulator exited with $?"
  "$sim" --replay "$out/game.rec" --seconds 25 >"$out/sim2" || fail "the simulator exited with $?"
  cat "$out/played" "$out/replayed" "$out/sim1"
  strokes=$(grep -c "began" "$out/game.rec")
  [ "$strokes" -gt 10 ] || fail "the recording holds only $strokes touches"
  want="$(json_field "$out/played" level) $(json_field "$out/played" score)"
  [ "$(json_field "$out/played" score)" -gt 0 ] || fail "the recorded game scored nothing"
  for run in replayed sim1 sim2; do
    got="$(json_field "$out/$run" level) $(json_field "$out/$run" score)"
    [ "$got" = "$want" ] || fail "$run: level and score $got, the recorded game $want"
  done
  # Everything the simulator prints but its timing is the same in both runs.
  [ "$(sed 's/, "timing".*//' "$out/sim1")" = "$(sed 's/, "timing".*//' "$out/sim2")" ] ||
    fail "two replays differ: $(cat "$out/sim1" "$out/sim2")"
  ;;

links)
  # The opener writes down how many arguments it got and the first; a shell would have run the
  # $(...) in a promoted game's address instead.
  cat >"$out/opener" <<EOF
#!/bin/sh
echo "\$#:\$1" >>"$out/opened"
EOF
  chmod +x "$out/opener"
  tap() { echo "touch $1 began 7 $2 $3" && echo "touch $(($1 + 1)) ended 7 $2 $3"; }
  # The menu is up from frame 181: rate, then more, then the first page's button.
  { printf 'brightwick-input 1\nseed 3\nsize 144 192\n'
    tap 190 544 179.2; tap 200 704 179.2; tap 240 384 455; } >"$out/taps.txt"
  BRIGHTWICK_URL_OPENER="$out/opener" "${xvfb[@]}" "$game" "${small[@]}" --data-dir "$out/data" \
    --replay "$out/taps.txt" --frames 300 >"$out/stdout" 2>"$out/stderr" ||
    fail "the game failed: $(tail -3 "$out/stderr")"
  for _ in $(seq 50); do [ "$(wc -l <"$out/opened" 2>/dev/null || echo 0)" -ge 2 ] && break; sleep 0.1; done
  cat "$out/opened" || true
  [ "$(sed -n 1p "$out/opened")" = "1:https://play.google.com/store/apps/details?id=com.tarnvale.brightwick" ] ||
    fail "rate did not open the game's store page"
  grep -q "^1:https://play.google.com/store/apps/details?id=com\.brightwick\.gemtide$" "$out/opened" ||
    fail "the gallery's first page did not open its game"
  # No opener program: the rate button is disabled, so the same taps open nothing.
  BRIGHTWICK_URL_OPENER="$out/no-such-opener" "${xvfb[@]}" "$game" "${small[@]}" \
    --data-dir "$out/data2" --verbose --replay "$out/taps.txt" --frames 300 >"$out/stdout2" 2>"$out/stderr2" ||
    fail "the game without an opener failed"
  ! grep -q "host: openURL" "$out/stderr2" || fail "a link button took a tap with no opener"
  grep -q "setGameScreen Count More Game Screen" "$out/stderr2" && fail "the greyed page took a tap"
  echo "links: opened $(wc -l <"$out/opened") addresses"
  ;;
covered)
  command -v xdotool >/dev/null || fail "xdotool is missing (make deps installs it)"
  gallery=$(dirname "$game")/brightwick-gallery
  [ -x "$gallery" ] || fail "no brightwick-gallery beside the game"
  # Each step waits for what it needs (a line in the game's log, the picture on the screen)
  # up to a deadline, so a busy machine makes it slower, not wrong. A wait that runs out
  # writes down why; the checks after the run say what failed.
  "${xvfb[@]}" bash -c '
    set -u
    out=$1 game=$2 gallery=$3 watch=$4
    # log_has PATTERN SECONDS: until the game has logged a line matching PATTERN.
    log_has() {
      local end=$((SECONDS + $2))
      until grep -q "$1" "$out/stderr"; do
        [ $SECONDS -lt $end ] || { echo "no \"$1\" in $2 s" >>"$out/waits"; return 1; }
        sleep 0.1
      done
    }
    # The game window at the screen centre, 288 x 384, as it stands on the screen.
    screen() { "$watch" "$out/$1.png" 288x384 "${@:2}" || echo "$1: not $2 in time" >>"$out/waits"; }
    "$game" --size 288x384 --data-dir "$out/data" --verbose >"$out/stdout" 2>"$out/stderr" &
    pid=$!
    log_has "setGameScreen Main Menu Screen" 30
    screen menu settled 30
    "$gallery" --size 288x384 --data-dir "$out/gallery-data" >/dev/null 2>&1 &
    gpid=$!
    gwin=$(xdotool search --sync --name "^Brightwick gallery$" | head -1)
    xdotool windowfocus --sync "$gwin"
    # The game stops when it loses the focus, and the gallery has drawn over it.
    log_has "host: stopped in the background" 30
    screen covered differs-from "$out/menu.png" 10 30
    kill -TERM $gpid; wait $gpid
    screen uncovered matches "$out/menu.png" 3 30
    # The play button, in the window (x 144, y 153.6 from the top), clicked without the focus.
    win=$(xdotool search --name "^Brightwick$" | head -1)
    xdotool mousemove --window "$win" 144 154 click 1
    log_has "setGameScreen Mode Mission" 30
    grep -c "setGameScreen Mode Mission" "$out/stderr" >"$out/played" || true
    kill -TERM $pid 2>/dev/null
    wait $pid
  ' covered "$out" "$game" "$gallery" "$(dirname "$0")/screen_watch.py" || true
  cat "$out/waits" 2>/dev/null || true
  # Mean difference of two pictures per channel (0-255).
  differ() {
    /usr/bin/python3 -c "
import sys
from PIL import Image, ImageChops, ImageStat
a, b = (Image.open(p).convert('RGB') for p in sys.argv[1:3])
print(int(sum(ImageStat.Stat(ImageChops.difference(a, b)).mean) / 3))" "$1" "$2"
  }
  for f in menu covered uncovered; do [ -s "$out/$f.png" ] || fail "no picture $f"; done
  grep -q "host: stopped in the background" "$out/stderr" || fail "the game did not stop when it lost the focus"
  [ "$(differ "$out/menu.png" "$out/covered.png")" -gt 10 ] || fail "the gallery did not cover the game"
  grep -q "host: repainted the stopped picture" "$out/stderr" || fail "the stopped game was not repainted when uncovered"
  [ "$(differ "$out/menu.png" "$out/uncovered.png")" -le 3 ] ||
    fail "the uncovered window does not show the menu again (it differs by $(differ "$out/menu.png" "$out/uncovered.png"))"
  [ "$(cat "$out/played")" -ge 1 ] || fail "a click on the stopped window was not acted on"
  echo "covered: repainted, and the click started a game"
  ;;
*)
  fail "unknown case '$case_'"
  ;;
esac
