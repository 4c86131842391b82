#!/usr/bin/env python3
"""Time of a headless run that quick-saves 250 times (a click and an S
every 8 frames), for each binary given, interleaved over several rounds;
printed as the median and as a ratio to the first binary (the yardstick).

    bench/saves/quick_save_time.py YARDSTICK_ORVO OTHER_ORVO... [--rounds N]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import tempfile
import time

import savegame as sg


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("orvo", nargs="+")
    ap.add_argument("--rounds", type=int, default=5)
    args = ap.parse_args()
    work = tempfile.mkdtemp(prefix="orvo-qstime-")
    try:
        game = sg.build_game(os.path.abspath(args.orvo[0]), work)
        inp = os.path.join(work, "loop.input")
        with open(inp, "w") as f:
            for k in range(250):
                f.write(f"{10 + 8 * k} click 320 100\n{14 + 8 * k} key S\n")
        times = {o: [] for o in args.orvo}
        for _ in range(args.rounds):
            for o in args.orvo:
                shutil.rmtree(sg.save_folder(game), ignore_errors=True)
                start = time.perf_counter()
                subprocess.run([os.path.abspath(o), "run", game, "--headless", "--frames",
                                str(10 + 8 * 250 + 10), "--input", inp, "--settings",
                                os.path.join(work, "s.ini")], check=True,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                times[o].append(time.perf_counter() - start)
        base = statistics.median(times[args.orvo[0]])
        for o in args.orvo:
            m = statistics.median(times[o])
            print(f"{o}: median {m:.3f} s for 250 quick saves, {m / base:.2f} x the yardstick")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
