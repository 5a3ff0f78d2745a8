#!/usr/bin/python3
"""The store where the machine lets it down: a full disk, folders that cannot be used, and the
folder removed while the game runs.

- full disk: brightwick-sim plays on a data folder where every write fails (a small tmpfs
  filled up when this runs as root and may mount one, else a file size limit of 0). It must
  play on, exit with status 1 saying progress was not saved, and leave the store that was
  there whole; with room again the next game saves.
- unusable folders (a regular file, "", a folder where store.lock should be, a read-only
  folder): the game must refuse to start with status 1, naming the folder and the reason,
  print nothing on stdout and change nothing there.
- the folder removed mid-run: the running game makes it again and takes its lock anew (a
  second game is refused); with the first game stopped, a second one takes the new folder
  first, and the first must then stop saving and say so, leaving the second's store alone.

usage: store_faults.py --sim SIM --check STORE_CHECK [--rounds N]
"""

import argparse
import json
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

from soak_common import Failure, die_with_parent, expect

OLD_STORE = b"brightwick-store 1\ni 15:game_sword_gold 1234\nend 1\n"


def no_writes():
    die_with_parent()
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
    resource.setrlimit(resource.RLIMIT_FSIZE, (0, 0))


def check_folder(checker, folder):
    out = subprocess.run([checker, folder], capture_output=True, text=True, check=True).stdout
    return json.loads(out)


def play(sim, folder, seconds, seed=3, extra=(), preexec=die_with_parent):
    return subprocess.run([sim, "--seed", str(seed), "--seconds", str(seconds), "--autoplay",
                           "--background-every", "1", "--data-dir", folder, *extra],
                          capture_output=True, text=True, timeout=300, preexec_fn=preexec)


def try_mount(folder, options):
    if os.geteuid() != 0 or not shutil.which("mount"):
        return False
    return subprocess.run(["mount", "-t", "tmpfs", "-o", options, "tmpfs", folder],
                          capture_output=True).returncode == 0


def unmount(folder):
    subprocess.run(["umount", folder], capture_output=True)


def disk_full(args, root, stats):
    folder = os.path.join(root, "full")
    os.mkdir(folder)
    mounted = try_mount(folder, "size=16k")
    with open(os.path.join(folder, "store.txt"), "wb") as f:
        f.write(OLD_STORE)
    if mounted:
        filler = os.path.join(folder, "filler")
        with open(filler, "wb") as f:
            try:
                f.write(b"\0" * 65536)
            except OSError:
                pass
        preexec = die_with_parent
    else:
        preexec = no_writes
    try:
        run = play(args.sim, folder, 20, preexec=preexec)
        expect(run.returncode == 1, f"full disk: the game exited with {run.returncode}, not 1")
        expect("progress could not be saved in " + folder in run.stderr,
               f"full disk: no word that progress was not saved: {run.stderr[-500:]!r}")
        expect(json.loads(run.stdout)["frames"] == 1200, "full disk: the game did not play on")
        with open(os.path.join(folder, "store.txt"), "rb") as f:
            expect(f.read() == OLD_STORE, "full disk: the old store was not left whole")
        state = check_folder(args.check, folder)
        expect(state["temp_files"] == 0, "full disk: write files left behind")
        if mounted:
            os.unlink(filler)
        run = play(args.sim, folder, 5)
        expect(run.returncode == 0, f"with room again the game exited {run.returncode}")
        state = check_folder(args.check, folder)
        expect(state["values"].get("game_sword_gold") == 1234 and state["parses"],
               f"with room again the store did not save: {state}")
        stats["disk_full"] = "tmpfs" if mounted else "file size limit"
    finally:
        if mounted:
            unmount(folder)


def unusable(args, root, stats):
    base = os.path.join(root, "unusable")
    os.mkdir(base)
    cases = []
    a_file = os.path.join(base, "a-file")
    with open(a_file, "w") as f:
        f.write("a file, not a folder")
    cases.append((a_file, "it is a file, not a folder"))
    cases.append(("", "an empty name is no folder"))
    lock_dir = os.path.join(base, "lock-dir")
    os.makedirs(os.path.join(lock_dir, "store.lock"))
    with open(os.path.join(lock_dir, "store.txt"), "wb") as f:
        f.write(OLD_STORE)
    cases.append((lock_dir, "store.lock in it is a folder"))
    read_only = os.path.join(base, "read-only")
    os.mkdir(read_only)
    mounted = try_mount(read_only, "ro,size=16k")
    if not mounted:
        os.chmod(read_only, 0o555)
    if mounted or os.geteuid() != 0:
        cases.append((read_only, "it cannot be written"))
    try:
        for folder, reason in cases:
            before = sorted(os.listdir(folder)) if os.path.isdir(folder) else None
            run = play(args.sim, folder, 1)
            shown = folder if folder else '""'
            expect(run.returncode == 1, f"{shown!r}: exited {run.returncode}, not 1")
            expect(f"the data folder {shown} cannot be used" in run.stderr and reason in run.stderr,
                   f"{shown!r}: the refusal does not name the folder and why: {run.stderr!r}")
            expect(run.stdout == "", f"{shown!r}: a refused game printed a result")
            after = sorted(os.listdir(folder)) if os.path.isdir(folder) else None
            expect(before == after, f"{shown!r}: the refused game changed the folder")
            stats["refused_folders"] += 1
    finally:
        if mounted:
            unmount(read_only)
        else:
            os.chmod(read_only, 0o755)


def wait_for(predicate, timeout=30.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(0.01)
    return False


def lock_holder(folder):
    try:
        with open(os.path.join(folder, "store.lock")) as f:
            return f.read().strip()
    except OSError:
        return None


def start(sim, folder, seed, verbose=False):
    command = [sim, "--seed", str(seed), "--seconds", "100000", "--autoplay=0.8",
               "--background-every", "0.5", "--data-dir", folder]
    if verbose:
        command.append("--verbose")
    return subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                            preexec_fn=die_with_parent)


def removed(args, root, stats):
    for round_no in range(args.rounds):
        folder = os.path.join(root, f"removed-{round_no}")
        first = start(args.sim, folder, round_no + 1)
        try:
            expect(wait_for(lambda: lock_holder(folder) == str(first.pid)),
                   "the game never took its folder")
            shutil.rmtree(folder, ignore_errors=True)
            expect(wait_for(lambda: lock_holder(folder) == str(first.pid)),
                   "the folder removed mid-run was not made again under the game's lock")
            second = play(args.sim, folder, 1)
            expect(second.returncode == 1 and "in use" in second.stderr,
                   f"a second game was let into the folder made again: {second.stderr!r}")
            expect(first.poll() is None, "the first game stopped")
        finally:
            first.kill()
            first.wait()
            first.stderr.close()
        stats["folders_taken_again"] += 1

        # The first game held still while the folder goes and a second game takes the new one.
        folder = os.path.join(root, f"taken-{round_no}")
        first = start(args.sim, folder, round_no + 1, verbose=True)
        # The first game's log is read as it comes: on a loaded machine it may take a while to run
        # again after SIGCONT and notice that the folder is not its own any more.
        said = []
        reader = threading.Thread(target=lambda: said.extend(first.stderr), daemon=True)
        reader.start()
        second = None
        try:
            expect(wait_for(lambda: lock_holder(folder) == str(first.pid)),
                   "the game never took its folder")
            first.send_signal(signal.SIGSTOP)
            shutil.rmtree(folder, ignore_errors=True)
            second = start(args.sim, folder, round_no + 100)
            expect(wait_for(lambda: lock_holder(folder) == str(second.pid)),
                   "the second game did not take the new folder")
            first.send_signal(signal.SIGCONT)
            wait_for(lambda: any("changes are no longer saved" in line for line in said))
            expect(first.poll() is None, "the first game stopped")
            expect(lock_holder(folder) == str(second.pid), "the first game took the lock back")
            expect(wait_for(lambda: os.path.exists(os.path.join(folder, "store.txt"))),
                   "the second game never saved")
        finally:
            first.send_signal(signal.SIGCONT)
            first.kill()
            first.wait()
            reader.join(timeout=10)
            err = "".join(said)
            first.stderr.close()
            if second:
                second.kill()
                second.wait()
                second.stderr.close()
        expect("changes are no longer saved" in err,
               f"the first game did not say it stopped saving: {err[-400:]!r}")
        state = check_folder(args.check, folder)
        expect(not state["problems"] and state["parses"], f"the second game's store: {state}")
        stats["folders_given_up"] += 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sim", required=True)
    parser.add_argument("--check", required=True, help="the store_check program")
    parser.add_argument("--rounds", type=int, default=1, help="rounds of the removed folder")
    args = parser.parse_args()
    stats = {"refused_folders": 0, "folders_taken_again": 0, "folders_given_up": 0}
    with tempfile.TemporaryDirectory(prefix="bw-faults-") as root:
        try:
            disk_full(args, root, stats)
            unusable(args, root, stats)
            removed(args, root, stats)
        except Failure as e:
            print(f"store_faults: FAILED: {e}", file=sys.stderr)
            return 1
    print("store_faults: " + json.dumps(stats))
    return 0


if __name__ == "__main__":
    sys.exit(main())
