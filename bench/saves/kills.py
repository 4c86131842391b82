#!/usr/bin/env python3
"""Kills the game (SIGKILL) at 50 random moments while it quick-saves in a
loop, each time starting it afresh and quick-loading (L), in one save folder
as a player's would be. After each fresh start it checks that every quick
save is whole, that none the killed run had finished is lost, that quick
load reached the newest save (or the one before it, when the kill fell
inside the newest one's rotation), and that no stray file is left.

    bench/saves/kills.py [ORVO_BINARY] [--kills N] [--seed N]
"""
import argparse
import os
import random
import re
import shutil
import signal
import subprocess
import tempfile
import time

import savegame as sg

SLOT_NAME = re.compile(r"^save\d{2,3}\.sav(\.check)?$")


def complete_saves(folder):
    """V1 of every finished quick save on disk: the page's slots, a new save
    waiting to be moved in, the parked oldest one."""
    values = []
    for name in os.listdir(folder):
        m = re.match(r"^save(\d+)\.sav(\.new|\.rotating)?$", name)
        if not m or not (91 <= int(m.group(1)) <= 100):
            continue
        with open(os.path.join(folder, name), "rb") as f:
            v = sg.v1_of(f.read())
        if v is not None:
            values.append(v)
    return sorted(values, reverse=True)


def page(folder):
    out = []
    for slot in range(91, 101):
        path = os.path.join(folder, "save%02d.sav" % slot)
        if not os.path.exists(path):
            break
        with open(path, "rb") as f:
            out.append(sg.v1_of(f.read()))
    return out


def main():
    ap = argparse.ArgumentParser()
    here = os.path.dirname(os.path.abspath(__file__))
    ap.add_argument("orvo", nargs="?", default=os.path.join(here, "..", "..", "build", "orvo"))
    ap.add_argument("--kills", type=int, default=50)
    ap.add_argument("--seed", type=int, default=50)
    ap.add_argument("--verbose", action="store_true")
    args = ap.parse_args()
    orvo = os.path.abspath(args.orvo)
    rng = random.Random(args.seed)
    work = tempfile.mkdtemp(prefix="orvo-kills-")
    try:
        game = sg.build_game(orvo, work)
        folder = sg.save_folder(game)
        loop = os.path.join(work, "loop.input")
        # Each run goes on from the newest quick save, as a player would, so
        # that V1 grows from save to save across the runs.
        with open(loop, "w") as f:
            f.write("3 key L\n")
            for k in range(20000):
                f.write(f"{10 + 4 * k} click 320 100\n{12 + 4 * k} key S\n")
        counts = {"kills that left a rotation or a write unfinished": 0, "slot missing or not whole": 0, "a finished save lost": 0,
                  "quick load reached the newest": 0, "quick load reached the one before": 0,
                  "quick load did nothing": 0, "kills with stray files after the start": 0}
        saves_seen = 0
        for trial in range(args.kills):
            p = subprocess.Popen([orvo, "run", game, "--headless", "--frames", "80000", "--input",
                                  loop, "--settings", os.path.join(work, "loop.ini")],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(rng.uniform(0.3, 2.5))
            p.send_signal(signal.SIGKILL)
            p.wait()
            before = complete_saves(folder) if os.path.isdir(folder) else []
            names_before = sorted(os.listdir(folder)) if os.path.isdir(folder) else []
            if any(not SLOT_NAME.match(n) for n in names_before):
                counts["kills that left a rotation or a write unfinished"] += 1
            saves_seen = max(saves_seen, before[0] if before else 0)
            code, state, err = sg.run(orvo, game, 25, ["5 key L"], 24, work, "fresh")
            assert code == 0 and state, err
            after = page(folder)
            names = os.listdir(folder)
            stray = [n for n in names if not SLOT_NAME.match(n)]
            if stray:
                counts["kills with stray files after the start"] += 1
            if None in after or len(after) < min(10, len(before)):
                counts["slot missing or not whole"] += 1
            if after != before[:len(after)] or len(after) < min(10, len(before)):
                counts["a finished save lost"] += 1
                if args.verbose:
                    print("lost: before", before, "after", after, "left", names_before)
            loaded = state.get("vars", {}).get("V1")
            if not after or loaded != after[0]:
                counts["quick load did nothing"] += 1
            elif before and loaded == before[0]:
                counts["quick load reached the newest"] += 1
            else:
                counts["quick load reached the one before"] += 1
        print(f"{args.kills} kills (SIGKILL after 0.3..2.5 s) during a loop of quick saves, "
              f"each followed by a fresh start and L; V1 of the newest save at the end: {saves_seen}")
        for k, v in counts.items():
            print(f"  {k:45s} {v}")
        final = [n for n in os.listdir(folder) if not SLOT_NAME.match(n)]
        final_bytes = sum(os.path.getsize(os.path.join(folder, n)) for n in final)
        print(f"  stray files at the end                        {len(final)} ({final_bytes} bytes)")
        print("  folder at the end: " + " ".join(sorted(os.listdir(folder))))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
