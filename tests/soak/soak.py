#!/usr/bin/python3
"""Plays the game for a long time with the built-in player and checks that nothing builds up.

brightwick-sim plays with accuracy 0.8 on a file store, over many levels and game overs (each
followed by a restart), with the back key pressed now and then (the pause popup, which the
player closes) and the game sent to the background and back (which saves it). The run passes
when:
- the game exits cleanly with no sanitizer report and no leak (built with the sanitizers,
  they end it with a report);
- it played several games, so restarts were part of it;
- at the start of every game the engine holds no more live objects, textures, scheduled
  callbacks and running actions than at the start of the second game (the first whole game
  has loaded every picture and cache the later ones use);
- its resident size at the end is within a bound of its size at the start (on a build without
  the sanitizers, whose allocator holds on to freed memory);
- the store it leaves loads, and the saved game in it decodes.

usage: soak.py --sim SIM --check STORE_CHECK --seconds S [--level L] [--seed N]
"""

import argparse
import ctypes
import json
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

COUNTS = ("refs", "textures", "timers", "actions")
SANITIZER_REPORT = re.compile(r"ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: \w+Sanitizer")


def die_with_parent():
    """In the child before it runs: a driver killed by a test timeout takes the game along."""
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sim", required=True)
    parser.add_argument("--check", required=True, help="the store_check program")
    parser.add_argument("--seconds", type=float, required=True, help="game seconds to play")
    parser.add_argument("--level", type=int, default=0, help="the first game's level")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--min-games", type=int, default=3)
    parser.add_argument("--rss-growth-mb", type=float, default=16,
                        help="how far the resident size may grow from start to end; 0: only "
                             "report it (the sanitizers' allocator keeps what is freed in "
                             "quarantine and its size classes, hundreds of MB over a long run)")
    args = parser.parse_args()

    env = dict(os.environ)
    env.setdefault("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=0")
    env.setdefault("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1")
    problems = []
    with tempfile.TemporaryDirectory(prefix="bw-soak-") as folder:
        command = [args.sim, "--seed", str(args.seed), "--seconds", str(args.seconds),
                   "--autoplay=0.8", "--check-objects", "--back-every", "37",
                   "--background-every", "23", "--data-dir", folder]
        if args.level:
            command += ["--level", str(args.level)]
        started = time.monotonic()
        run = subprocess.run(command, capture_output=True, text=True, env=env,
                             preexec_fn=die_with_parent)
        wall = time.monotonic() - started
        if SANITIZER_REPORT.search(run.stderr):
            problems.append("sanitizer report:\n" + run.stderr[-6000:])
        if run.returncode != 0:
            problems.append(f"the game exited with {run.returncode}:\n{run.stderr[-3000:]}")
        try:
            result = json.loads(run.stdout)
        except ValueError:
            print("soak: FAILED: no result from " + " ".join(command), file=sys.stderr)
            for p in problems:
                print(p, file=sys.stderr)
            return 1
        store = json.loads(subprocess.run([args.check, folder], capture_output=True, text=True,
                                          check=True).stdout)

    games = result["objects"]["games"]
    memory = result["memory"]
    if result["games"] < args.min_games or result["game_overs"] < 1:
        problems.append(f"only {result['games']} games and {result['game_overs']} game overs: "
                        "too few restarts to compare")
    if len(games) >= 2:
        baseline = games[1]
        for number, game in enumerate(games, start=1):
            grown = {k: (baseline[k], game[k]) for k in COUNTS if game[k] > baseline[k]}
            if grown:
                problems.append(f"game {number} (frame {game['frame']}, level {game['level']}) "
                                f"starts with more than game 2 (was, now): {grown}")
    growth_kb = memory["rss_kb_end"] - memory["rss_kb_start"]
    if args.rss_growth_mb > 0 and growth_kb > args.rss_growth_mb * 1024:
        problems.append(f"resident size grew by {growth_kb} KiB ({memory})")
    if store["problems"] or not store["parses"]:
        problems.append(f"the store left behind does not load: {store['problems']}")

    summary = {
        "game_seconds": result["seconds"], "wall_seconds": round(wall, 1),
        "games": result["games"], "game_overs": result["game_overs"],
        "first_level": games[0]["level"] if games else None, "max_level": result["max_level"],
        "level_ups": result["level_ups"], "backgrounds": result["backgrounds"],
        "back_presses": result["back_presses"], "popups_closed": result["popups_closed"],
        "strokes": result["strokes"],
        "game_starts": [{k: g[k] for k in ("level",) + COUNTS} for g in games],
        "end": result["objects"]["end"], "rss_kb": memory,
    }
    print("soak: " + json.dumps(summary))
    if problems:
        for p in problems:
            print("soak: FAILED: " + p, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
