#!/usr/bin/env python3
"""Loads 228 damaged copies of one quick save, each in a fresh headless run,
and counts what the engine made of them: crashed, hung, accepted damaged
data silently, accepted with nothing changed, or refused with a message to
the player (the state's "notice") or to the developer (its "errors").

Each damage is tried on a save with its check file (as this engine writes
them) and without one (as the game's own engine writes them).

    bench/saves/damage.py [ORVO_BINARY] [--jobs N]
"""
import argparse
import collections
import concurrent.futures
import os
import random
import shutil
import struct
import tempfile

import savegame as sg

COMPARED = ("vars", "script", "line", "message", "background", "sprites", "speaker", "loops")


def damages(pristine, other_game_save):
    """(kind, bytes) for every damaged copy; the same every run."""
    rng = random.Random(20)
    n = len(pristine)
    out = []

    def changed(make):
        # Damage that leaves the bytes as they were (a range already zero)
        # is made again elsewhere.
        while True:
            data = make()
            if data != pristine:
                return data

    def flip(at):
        b = bytearray(pristine)
        b[at] ^= 1 << rng.randrange(8)
        return bytes(b)

    for _ in range(110):
        out.append(("random bit", flip(rng.randrange(n))))
    for _ in range(15):
        out.append(("header bit", flip(rng.randrange(2, 400))))
    for _ in range(20):
        out.append(("variable bit", flip(rng.randrange(sg.V_OFFSET, n))))
    for _ in range(10):
        out.append(("thumbnail bit", flip(rng.randrange(32768, sg.V_OFFSET))))
    for cut in [0, 1, 2, 255, 32768, sg.V_OFFSET, n - 4000, n - 2, n - 1] + [
            rng.randrange(n) for _ in range(6)]:
        out.append(("cut short", pristine[:cut]))
    for extra in (1, 2, 100, 4096, 100000):
        out.append(("too long", pristine + b"\0" * extra))
    def zeroed():
        at, size = rng.randrange(n), rng.randrange(16, 4096)
        b = bytearray(pristine)
        b[at:at + size] = bytes(len(b[at:at + size]))
        return bytes(b)

    for _ in range(15):
        out.append(("zeroed range", changed(zeroed)))
    for index in range(182, 196):
        b = bytearray(pristine)
        struct.pack_into("<i", b, sg.S_OFFSET + 4 * index,
                         2**31 - 1 if index % 2 == 0 else -2**31)
        out.append(("window layout at INT_MAX/MIN", bytes(b)))
    b = bytearray(pristine)
    b[sg.V_OFFSET:] = bytes(n - sg.V_OFFSET)
    out.append(("all banks zero", bytes(b)))
    for _ in range(10):
        b = bytearray(pristine)
        struct.pack_into("<i", b, sg.S_OFFSET + 4 * rng.randrange(800, 851),
                         rng.randrange(-2**31, 2**31))
        out.append(("random interpreter value", bytes(b)))
    for _ in range(5):
        out.append(("save of another game", other_game_save))
    def nul():
        b = bytearray(pristine)
        b[rng.randrange(2, 200)] = 0
        return bytes(b)

    for _ in range(8):
        out.append(("header text cut by a NUL", changed(nul)))
    return out


def classify(code, state, reference):
    if code is None:
        return "hung"
    if code < 0 or state is None:
        return "crashed"
    told = state.get("notice", "")
    if told:
        return "refused, told to the player"
    if any("not loaded" in e for e in state.get("errors", [])):
        return "refused, developer report only"
    if all(state.get(k) == reference.get(k) for k in COMPARED):
        return "accepted, nothing changed"
    return "ACCEPTED DAMAGED DATA SILENTLY"


def main():
    ap = argparse.ArgumentParser()
    here = os.path.dirname(os.path.abspath(__file__))
    ap.add_argument("orvo", nargs="?", default=os.path.join(here, "..", "..", "build", "orvo"))
    ap.add_argument("--jobs", type=int, default=4)
    args = ap.parse_args()
    orvo = os.path.abspath(args.orvo)
    work = tempfile.mkdtemp(prefix="orvo-damage-")
    try:
        game = sg.build_game(orvo, work)
        # The save: two pages in, quick-saved with S.
        code, _, err = sg.run(orvo, game, 60, ["20 click 320 100", "40 key S"], 59, work, "save")
        assert code == 0 and os.path.exists(sg.slot_path(game, 91)), err
        folder = sg.save_folder(game)
        pristine_folder = os.path.join(work, "pristine")
        shutil.copytree(folder, pristine_folder)
        with open(sg.slot_path(game, 91), "rb") as f:
            pristine = f.read()
        # The same save from a game of another name (its settings key).
        other_work = os.path.join(work, "other")
        os.makedirs(other_work)
        saved = sg.CONFIG
        sg.CONFIG = sg.CONFIG.replace('"SaveBench"', '"OtherBench"')
        other = sg.build_game(orvo, other_work)
        sg.CONFIG = saved
        sg.run(orvo, other, 60, ["20 click 320 100", "40 key S"], 59, other_work, "save")
        with open(sg.slot_path(other, 91), "rb") as f:
            other_save = f.read()
        other_check = sg.slot_path(other, 91) + ".check"

        code, reference, err = sg.run(orvo, game, 30, ["5 key L"], 29, work, "reference")
        assert code == 0 and reference, err

        cases = damages(pristine, other_save)

        def one(job):
            index, (kind, data), checked = job
            g = os.path.join(work, "g%d%s" % (index, "c" if checked else "u"))
            shutil.copytree(game, g, ignore=shutil.ignore_patterns("save"))
            shutil.copytree(pristine_folder, os.path.join(g, "save"))
            with open(sg.slot_path(g, 91), "wb") as f:
                f.write(data)
            check = sg.slot_path(g, 91) + ".check"
            if kind == "save of another game" and os.path.exists(other_check):
                shutil.copy(other_check, check)
            if not checked and os.path.exists(check):
                os.remove(check)
            code, state, _ = sg.run(orvo, g, 30, ["5 key L"], 29, work, os.path.basename(g),
                                    timeout=30)
            shutil.rmtree(g)
            return kind, checked, classify(code, state, reference)

        jobs = [(i, c, checked) for i, c in enumerate(cases) for checked in (True, False)]
        results = collections.Counter()
        by_kind = collections.defaultdict(collections.Counter)
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            for kind, checked, verdict in pool.map(one, jobs):
                results[(checked, verdict)] += 1
                by_kind[(checked, kind)][verdict] += 1
        print(f"{len(cases)} damaged copies of one quick save, each loaded with L in a new run")
        for checked in (True, False):
            print("\nwith its check file" if checked else "\nwithout a check file (as the game's own engine writes saves)")
            for (c, verdict), count in sorted(results.items()):
                if c == checked:
                    print(f"  {verdict:40s} {count}")
            for (c, kind), counter in sorted(by_kind.items()):
                if c == checked:
                    print(f"    {kind:32s} " + ", ".join(f"{v}: {k}" for v, k in counter.items()))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
