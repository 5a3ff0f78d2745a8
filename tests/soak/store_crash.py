#!/usr/bin/python3
"""Kills the game at random moments while it writes its store, and checks what is left.

Each round starts brightwick-sim on one data folder, with the built-in player and the game sent
to the background twice a game second (every change and every background save is written
through at once, so the store is rewritten many times a second), and kills it with SIGKILL after
a random delay. After every kill the folder must load as the game loads it: the store file
parses, every key holds a value of its type, the saved game decodes with no record left out,
nothing is moved aside as unreadable, and nothing is lost (no key disappears, the best level
never falls, an unlocked weapon stays unlocked). At most one cut write file may lie next to it.

Every few rounds a second game is started on the folder while the first one writes: it must be
refused (non-zero exit, a message naming the folder in use, nothing on stdout) and leave the
folder as it was. Every few rounds the store file is damaged on purpose before a game starts:
the game must move it aside byte for byte, say so, and start from what could be recovered (the
file's clean lines and the file before it), never from the defaults while either held a value.

usage: store_crash.py --sim SIM --check STORE_CHECK [--rounds N] [--seed N]
"""

import argparse
import ctypes
import json
import os
import random
import signal
import subprocess
import sys
import tempfile
import time

DEFAULT_GOLD = 10000
DEFAULT_BEST_LEVEL = 3
LOCK_PREFIX = "game_sword_lock_info_"


class Failure(Exception):
    pass


def die_with_parent():
    """In the child before it runs: a driver killed by a test timeout takes its games along."""
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


def check_folder(checker, folder):
    out = subprocess.run([checker, folder], capture_output=True, text=True, check=True).stdout
    return json.loads(out)


def file_parses(checker, path):
    out = subprocess.run([checker, "--file", path], capture_output=True, text=True, check=True)
    return json.loads(out.stdout)["parses"]


def expect(condition, round_no, what):
    if not condition:
        raise Failure(f"round {round_no}: {what}")


def expect_sound(state, round_no, when):
    expect(not state["problems"], round_no, f"{when}: {state['problems']}")
    expect(not state["present"] or state["parses"], round_no, f"{when}: store.txt does not load")
    expect(state["temp_files"] <= 1, round_no,
           f"{when}: {state['temp_files']} write files left (earlier ones are not cleaned up)")


def expect_nothing_lost(before, after, round_no):
    old, new = before["values"], after["values"]
    lost = sorted(set(old) - set(new))
    expect(not lost, round_no, f"keys lost: {lost}")
    best_old = old.get("game_sword_best_level", DEFAULT_BEST_LEVEL)
    best_new = new.get("game_sword_best_level", DEFAULT_BEST_LEVEL)
    expect(best_new >= best_old, round_no, f"best level fell from {best_old} to {best_new}")
    relocked = [k for k, v in old.items() if k.startswith(LOCK_PREFIX) and v and not new[k]]
    expect(not relocked, round_no, f"unlocked weapons locked again: {relocked}")
    expect(after["unreadable"] == before["unreadable"], round_no,
           f"a kill left a file the next start could not read: {after['unreadable']}")


def sim_command(sim, folder, seed, seconds):
    return [sim, "--seed", str(seed), "--seconds", str(seconds), "--autoplay=0.8",
            "--background-every", "0.5", "--data-dir", folder]


def wait_for_lock(folder, pid, timeout=30.0):
    """True once `pid` holds the folder (it writes its id into the lock file once locked)."""
    path = os.path.join(folder, "store.lock")
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            with open(path) as f:
                if f.read().strip() == str(pid):
                    return True
        except OSError:
            pass
        time.sleep(0.005)
    return False


def store_identity(folder):
    """The store file's inode: every save renames a new file into place."""
    try:
        return os.stat(os.path.join(folder, "store.txt")).st_ino
    except OSError:
        return None


def wait_for_save(folder, before, timeout=30.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline and store_identity(folder) == before:
        time.sleep(0.005)


def refuse_second(args, folder, first, round_no, stats):
    expect(wait_for_lock(folder, first.pid), round_no, "the first game never took the folder")
    before = set(os.listdir(folder))
    second = subprocess.Popen(sim_command(args.sim, folder, round_no + 1, 5),
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                              preexec_fn=die_with_parent)
    out, err = second.communicate(timeout=60)
    expect(second.returncode != 0, round_no, "a second game on a folder in use was not refused")
    expect("in use" in err and folder in err, round_no,
           f"the refusal does not say the folder is in use: {err.strip()!r}")
    expect(out == "", round_no, "the refused game printed a result")
    expect(first.poll() is None, round_no, "the first game stopped when the second was refused")
    with open(os.path.join(folder, "store.lock")) as f:
        expect(f.read().strip() == str(first.pid), round_no, "the refused game took the lock file")
    # The first game's write files come and go; the second may leave nothing of its own.
    mine = [n for n in set(os.listdir(folder)) - before
            if f".tmp-{second.pid}-" in n or ".unreadable-" in n]
    expect(not mine, round_no, f"the refused game left files: {mine}")
    stats["refused"] += 1


def file_values(checker, path):
    out = subprocess.run([checker, "--file", path], capture_output=True, text=True, check=True)
    state = json.loads(out.stdout)
    return state["values"] if state["parses"] else None


def damage(args, folder, rng, round_no, stats):
    path = os.path.join(folder, "store.txt")
    with open(path, "rb") as f:
        good = f.read()
    good_values = file_values(args.check, path) or {}
    previous = path + ".previous"
    previous_values = file_values(args.check, previous) if os.path.exists(previous) else None
    for _ in range(20):
        how = rng.choice(["truncate", "garbage", "header", "empty"])
        if how == "truncate":
            bad = good[:rng.randrange(len(good))]
        elif how == "garbage":
            bad = bytes(rng.randrange(256) for _ in range(rng.randrange(1, 300)))
        elif how == "header":
            i = rng.randrange(min(len(good), 18))
            bad = good[:i] + bytes([good[i] ^ 0x20]) + good[i + 1:]
        else:
            bad = b""
        with open(path, "wb") as f:
            f.write(bad)
        if not file_parses(args.check, path):
            break
    else:
        raise Failure(f"round {round_no}: could not make a damaged store file")
    before = check_folder(args.check, folder)

    # A short game to the main menu: it loads the store, and reports what it found.
    run = subprocess.run([args.sim, "--seconds", "0.1", "--data-dir", folder],
                         capture_output=True, text=True, timeout=60, preexec_fn=die_with_parent)
    expect(run.returncode == 0, round_no, f"the game did not start on a damaged store: {run.stderr}")
    expect("was damaged" in run.stderr, round_no, f"the damage was not told: {run.stderr!r}")
    result = json.loads(run.stdout)
    # From the damaged file's clean lines or the file before it; the defaults only where
    # neither can give the value.
    for name, key, default in (("gold", "game_sword_gold", DEFAULT_GOLD),
                               ("best_level", "game_sword_best_level", DEFAULT_BEST_LEVEL)):
        allowed = {good_values.get(key, default)}
        allowed.add(previous_values.get(key, default) if previous_values is not None else default)
        expect(result[name] in allowed, round_no,
               f"after damage {name} is {result[name]}, not one of {sorted(allowed)}")
    after = check_folder(args.check, folder)
    moved = sorted(set(after["unreadable"]) - set(before["unreadable"]))
    expect(len(moved) == 1, round_no, f"the damaged file was not moved aside: {after}")
    with open(os.path.join(folder, moved[0]), "rb") as f:
        expect(f.read() == bad, round_no, "the file moved aside is not the damaged file")
    expect_sound(after, round_no, "after a damaged store")
    stats["damaged"] += 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sim", required=True)
    parser.add_argument("--check", required=True, help="the store_check program")
    parser.add_argument("--rounds", type=int, default=20)
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--max-delay", type=float, default=1.2,
                        help="seconds; each kill comes after a uniform delay up to this (or "
                             "four times the game's start-up, when that is longer)")
    parser.add_argument("--refuse-every", type=int, default=5)
    parser.add_argument("--damage-every", type=int, default=10)
    args = parser.parse_args()
    seed = args.seed if args.seed is not None else random.SystemRandom().randrange(1 << 30)
    rng = random.Random(seed)
    stats = {"kills": 0, "changed": 0, "cut_writes": 0, "refused": 0, "damaged": 0,
             "resumed_saves": 0}

    with tempfile.TemporaryDirectory(prefix="bw-crash-") as folder:
        # Kills must mostly come once the game writes: on a slow or busy machine (a sanitizer
        # build, a parallel test run) its start-up takes longer, and so may the delays.
        started = time.monotonic()
        subprocess.run([args.sim, "--seconds", "0.1", "--data-dir", folder], check=True,
                       capture_output=True, timeout=120, preexec_fn=die_with_parent)
        max_delay = max(args.max_delay, 4 * (time.monotonic() - started))
        try:
            state = check_folder(args.check, folder)
            for round_no in range(1, args.rounds + 1):
                if round_no % args.damage_every == 0 and state["present"]:
                    damage(args, folder, rng, round_no, stats)
                    state = check_folder(args.check, folder)
                if state["values"].get("game_sword_save_status"):
                    stats["resumed_saves"] += 1
                before_start = store_identity(folder)
                first = subprocess.Popen(sim_command(args.sim, folder, round_no, 1e5),
                                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                         preexec_fn=die_with_parent)
                try:
                    if round_no % args.refuse_every == 0:
                        refuse_second(args, folder, first, round_no, stats)
                    # The delay counts from the game's first save of this round, so that a
                    # start-up slowed by a busy machine does not eat it.
                    wait_for_lock(folder, first.pid)
                    wait_for_save(folder, before_start)
                    time.sleep(rng.uniform(0, max_delay))
                    if first.poll() is not None:
                        raise Failure(f"round {round_no}: the game stopped by itself: "
                                      f"{first.stderr.read().decode()[-2000:]}")
                finally:
                    first.send_signal(signal.SIGKILL)
                    first.wait()
                    first.stderr.close()
                stats["kills"] += 1
                after = check_folder(args.check, folder)
                expect_sound(after, round_no, "after a kill")
                expect_nothing_lost(state, after, round_no)
                stats["changed"] += after["values"] != state["values"]
                stats["cut_writes"] += after["temp_files"]
                state = after
        except Failure as e:
            print(f"store_crash: FAILED (seed {seed}): {e}", file=sys.stderr)
            return 1
    stats["seed"] = seed
    stats["max_delay_s"] = round(max_delay, 2)
    print("store_crash: " + json.dumps(stats))
    # Kills that never met a write would prove nothing.
    if stats["changed"] < stats["kills"] // 2:
        print("store_crash: FAILED: the store changed in too few rounds", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
