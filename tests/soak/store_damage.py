#!/usr/bin/python3
"""Damages a real game's store file and checks that the game neither believes nor loses it.

A game plays a few levels on a data folder (so its store holds gold, the best level, unlocked
weapons, settings and a saved game, and the file before it is kept as store.txt.previous).
Then, each round on a fresh copy of that folder, one random byte of store.txt is changed, or
the file is cut in the middle of a line, and brightwick-sim starts on it. It passes when:
- the game starts (status 0) and says the store was damaged;
- nothing is believed wrong: every value the game keeps is one the file or the file before it
  held for that key, and no key appears that neither held;
- nothing good is lost: every value on a line the damage did not touch comes back exactly as
  the file held it; a value on the damaged line comes back as the file before held it;
- the damaged file is kept aside byte for byte, the recovered store loads and its saved game
  decodes, and no write file is left behind.

usage: store_damage.py --sim SIM --check STORE_CHECK [--flips N] [--cuts N] [--seed N]
"""

import argparse
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile

from soak_common import Failure, die_with_parent, expect


def run(command):
    return subprocess.run(command, capture_output=True, text=True, timeout=300,
                          preexec_fn=die_with_parent)


def file_values(checker, path):
    state = json.loads(run([checker, "--file", path]).stdout)
    expect(state["parses"], f"{path} does not load: {state['error']}")
    return state["values"]


def keys_by_line(data):
    """The key each line of a store file names ("" for the first and the last line)."""
    keys = []
    for line in data.split(b"\n"):
        key = ""
        if len(line) > 2 and line[1:2] == b" " and not line.startswith(b"end "):
            length, rest = line[2:].split(b":", 1)
            key = rest[:int(length)].decode("utf-8", "replace")
        keys.append(key)
    return keys


def make_folder(args, folder):
    for seed, seconds, extra in ((4, 40, ["--level", "9"]), (5, 10, [])):
        done = run([args.sim, "--seed", str(seed), "--seconds", str(seconds), "--autoplay",
                    "--background-every", "1", "--data-dir", folder, *extra])
        expect(done.returncode == 0, f"the game that makes the store failed: {done.stderr}")
    store = os.path.join(folder, "store.txt")
    previous = store + ".previous"
    expect(os.path.exists(previous), "no previous generation was kept")
    with open(store, "rb") as f:
        data = f.read()
    return data, file_values(args.check, store), file_values(args.check, previous)


def check_round(args, base, work, bad, damaged_keys, good, before, what):
    shutil.rmtree(work, ignore_errors=True)
    shutil.copytree(base, work)
    with open(os.path.join(work, "store.txt"), "wb") as f:
        f.write(bad)
    started = run([args.sim, "--seconds", "0.1", "--data-dir", work])
    expect(started.returncode == 0, f"{what}: the game did not start: {started.stderr[-400:]!r}")
    expect("was damaged" in started.stderr, f"{what}: the player was not told: {started.stderr!r}")
    state = json.loads(run([args.check, work]).stdout)
    expect(state["parses"] and not state["problems"],
           f"{what}: the recovered store does not load: {state['problems']}")
    expect(state["temp_files"] == 0, f"{what}: write files left behind")
    expect(len(state["unreadable"]) == 1, f"{what}: the damaged file was not kept aside")
    with open(os.path.join(work, state["unreadable"][0]), "rb") as f:
        expect(f.read() == bad, f"{what}: the file kept aside is not the damaged one")
    got = state["values"]
    for key, value in got.items():
        expect(key in good or key in before, f"{what}: {key} came from nowhere")
        expect(value == good.get(key) or value == before.get(key),
               f"{what}: {key} is {value!r}, which neither generation held")
    for key, value in good.items():
        if key in damaged_keys:
            if key in before:
                expect(got.get(key) == before[key],
                       f"{what}: {key} on the damaged line is not the previous file's value")
        else:
            expect(got.get(key) == value,
                   f"{what}: {key} on an intact line came back as {got.get(key)!r}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sim", required=True)
    parser.add_argument("--check", required=True, help="the store_check program")
    parser.add_argument("--flips", type=int, default=300)
    parser.add_argument("--cuts", type=int, default=20)
    parser.add_argument("--seed", type=int, default=None)
    args = parser.parse_args()
    seed = args.seed if args.seed is not None else random.SystemRandom().randrange(1 << 30)
    rng = random.Random(seed)
    stats = {"flips": 0, "cuts": 0, "lines": 0, "seed": seed}
    with tempfile.TemporaryDirectory(prefix="bw-damage-") as root:
        base = os.path.join(root, "base")
        work = os.path.join(root, "work")
        try:
            good_bytes, good, before = make_folder(args, base)
            keys = keys_by_line(good_bytes)
            stats["lines"] = len(keys) - 1
            line_starts = [0] + [i + 1 for i, b in enumerate(good_bytes) if b == 0x0A][:-1]

            def line_of(offset):
                return sum(1 for start in line_starts[1:] if start <= offset)

            for n in range(args.flips):
                at = rng.randrange(len(good_bytes))
                bad = bytearray(good_bytes)
                bad[at] ^= rng.randrange(1, 256)
                line = line_of(at)
                damaged = {keys[line]}
                if good_bytes[at] == 0x0A and line + 1 < len(keys):
                    damaged.add(keys[line + 1])
                check_round(args, base, work, bytes(bad), damaged, good, before,
                            f"flip {n} at byte {at} (line {line + 1})")
                stats["flips"] += 1
            for n in range(args.cuts):
                line = rng.randrange(1, len(line_starts))
                start = line_starts[line]
                end = good_bytes.index(b"\n", start)
                at = rng.randrange(start + 1, end + 1)
                damaged = {k for k in keys[line:]}
                check_round(args, base, work, good_bytes[:at], damaged, good, before,
                            f"cut {n} at byte {at} (line {line + 1})")
                stats["cuts"] += 1
        except Failure as e:
            print(f"store_damage: FAILED (seed {seed}): {e}", file=sys.stderr)
            return 1
    print("store_damage: " + json.dumps(stats))
    return 0


if __name__ == "__main__":
    sys.exit(main())
