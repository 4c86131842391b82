#!/usr/bin/env python3
"""What a save does when it cannot be written: the save folder on a full
disk (a small tmpfs filled up), on a read-only mount, and under a file-size
limit (ulimit -f). Each case makes quick saves first, then presses S where
the write must fail, and checks that the game goes on (exit 0, every frame
run), that the player is told (the state's "notice"), that the saves made
before are whole and that quick load still reaches the newest of them.

The tmpfs cases mount file systems and need root; they are skipped
otherwise.

    bench/saves/full_disk.py [ORVO_BINARY]
"""
import argparse
import os
import resource
import shutil
import subprocess
import tempfile
import time
import json

import savegame as sg

FRAMES = 120


def saves_then_fail(orvo, game, work, tag, before_fail=None, preexec=None):
    """Two quick saves in one run, then `before_fail`, then a third save
    that must fail; the state after it, then a quick load in a new run."""
    ok_events = ["10 click 320 100", "14 key S", "20 click 320 100", "24 key S"]
    code, state, err = sg.run(orvo, game, 40, ok_events, 39, work, tag + "-ok")
    assert code == 0, err
    saved = sg.v1_of(open(sg.slot_path(game, 91), "rb").read())
    if before_fail:
        before_fail()
    code, state, err = sg.run(orvo, game, FRAMES, ["5 key L", "30 click 320 100", "40 key S"],
                              FRAMES - 1, work, tag + "-fail", preexec=preexec)
    result = {"exit": code, "ran every frame": state is not None and state.get("frame") == FRAMES - 1,
              "told": (state or {}).get("notice", "") if state else "",
              "developer report": "; ".join((state or {}).get("errors", [])) if state else ""}
    folder = sg.save_folder(game)
    whole = [sg.v1_of(open(sg.slot_path(game, s), "rb").read()) for s in (91, 92)
             if os.path.exists(sg.slot_path(game, s))]
    result["saves before, whole"] = len([v for v in whole if v is not None])
    result["stray files"] = [n for n in os.listdir(folder)
                             if not (n.startswith("save") and (n.endswith(".sav") or n.endswith(".check")))]
    return result, saved


def quick_load(orvo, game, work, tag, expected):
    code, state, err = sg.run(orvo, game, 20, ["5 key L"], 19, work, tag + "-load")
    return code == 0 and state and state.get("vars", {}).get("V1") == expected


def mount_tmpfs(path, size):
    os.makedirs(path, exist_ok=True)
    subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size}", "tmpfs", path], check=True)


def main():
    ap = argparse.ArgumentParser()
    here = os.path.dirname(os.path.abspath(__file__))
    ap.add_argument("orvo", nargs="?", default=os.path.join(here, "..", "..", "build", "orvo"))
    args = ap.parse_args()
    orvo = os.path.abspath(args.orvo)
    work = tempfile.mkdtemp(prefix="orvo-disk-")
    root = os.geteuid() == 0
    rows = []
    try:
        built = sg.build_game(orvo, os.path.join(work, "build"))

        def fresh(name):
            g = os.path.join(work, name)
            shutil.copytree(built, g)
            return g

        if root:
            # Full disk: the save folder on a 1 MB tmpfs, filled after two saves.
            g = fresh("full")
            mount_tmpfs(sg.save_folder(g), "1m")
            filler = os.path.join(sg.save_folder(g), "filler")

            def fill():
                fd = os.open(filler, os.O_WRONLY | os.O_CREAT)
                try:
                    while True:
                        os.write(fd, b"\0" * 4096)
                except OSError:
                    pass
                os.close(fd)

            try:
                r, saved = saves_then_fail(orvo, g, work, "full", before_fail=fill)
                r["stray files"] = [n for n in r["stray files"] if n != "filler"]
                r["quick load reaches the newest"] = quick_load(orvo, g, work, "full", saved)
                os.remove(filler)
                code, state, _ = sg.run(orvo, g, 60, ["5 key L", "20 click 320 100", "30 key S"],
                                        59, work, "full-freed")
                r["saves again once space is freed"] = (
                    code == 0 and not (state or {}).get("notice")
                    and sg.v1_of(open(sg.slot_path(g, 91), "rb").read()) == saved + 1)
                rows.append(("disk full (1 MB tmpfs)", r))
            finally:
                subprocess.run(["umount", sg.save_folder(g)])

            # Read-only: the save folder's file system made read-only while
            # the game runs and quick-saves every 50 frames.
            g = fresh("readonly")
            mount_tmpfs(sg.save_folder(g), "4m")
            try:
                sg.run(orvo, g, 40, ["10 click 320 100", "14 key S", "20 click 320 100",
                                     "24 key S"], 39, work, "ro-ok")
                saved = sg.v1_of(open(sg.slot_path(g, 91), "rb").read())
                frames = 20000
                events = ["5 key L"] + [f"{k} key S" for k in range(100, frames, 50)]
                inp = os.path.join(work, "ro.input")
                with open(inp, "w") as f:
                    f.write("".join(e + "\n" for e in events))
                state = os.path.join(work, "ro.json")
                p = subprocess.Popen(
                    [orvo, "run", g, "--headless", "--frames", str(frames), "--input", inp,
                     "--settings", os.path.join(work, "ro.ini"), "--state",
                     f"{frames - 1}:{state}"],
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                    env=dict(os.environ, XDG_DATA_HOME=os.path.join(work, "xdg-data")))
                time.sleep(0.3)
                # Refused (busy) while a file is open for writing: tried
                # again until it falls between two saves.
                while subprocess.run(["mount", "-o", "remount,ro", sg.save_folder(g)],
                                     stderr=subprocess.DEVNULL).returncode != 0:
                    time.sleep(0.001)
                code = p.wait()
                js = json.load(open(state, encoding="utf-8")) if os.path.exists(state) else {}
                r = {"exit": code, "ran every frame": js.get("frame") == frames - 1,
                     "told": js.get("notice", ""),
                     "developer report": (js.get("errors") or [""])[-1]}
                # Loaded once the folder can be written again (a read-only
                # save folder at start-up is passed over for the user's
                # data folder, where these saves are not). A rotation that
                # the remount stopped half way is finished by that start.
                subprocess.run(["mount", "-o", "remount,rw", sg.save_folder(g)], check=True)
                code, st, _ = sg.run(orvo, g, 20, ["5 key L"], 19, work, "readonly-load")
                page = [sg.v1_of(open(sg.slot_path(g, s), "rb").read()) for s in range(91, 101)
                        if os.path.exists(sg.slot_path(g, s))]
                r["saves on the page after the next start, whole"] = len([v for v in page if v is not None])
                r["quick load reaches the newest"] = (
                    code == 0 and bool(page) and st.get("vars", {}).get("V1") == page[0]
                    and page[0] >= saved)
                rows.append(("save folder made read-only while the game runs", r))
            finally:
                subprocess.run(["umount", sg.save_folder(g)])
        else:
            print("(not root: the tmpfs cases are skipped)")

        # File-size limit: 64 KiB, below one slot file (but above nothing).
        g = fresh("limit")

        def limit():
            resource.setrlimit(resource.RLIMIT_FSIZE, (64 * 1024, resource.RLIM_INFINITY))

        r, saved = saves_then_fail(orvo, g, work, "limit", preexec=limit)
        r["quick load reaches the newest"] = quick_load(orvo, g, work, "limit", saved)
        rows.append(("file-size limit 64 KiB (ulimit -f 128)", r))

        for name, r in rows:
            print(name)
            for k, v in r.items():
                print(f"  {k:34s} {v}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
