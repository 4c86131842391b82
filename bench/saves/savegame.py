"""The small game the save measurements play, and what they read from its
save files. Built with the project's own tools; run headless."""
import json
import os
import struct
import subprocess
import tempfile
import zlib

THUMB_W, THUMB_H = 32, 24
SLOT_BYTES = 100018 + 4 * THUMB_W * THUMB_H
V_OFFSET = 32768 + 4 * THUMB_W * THUMB_H
S_OFFSET = SLOT_BYTES - 4000
QUICK_FIRST = 91  # page 10 of 2 x 5 slots

CONFIG = (
    'gameTitle = "SaveBench"\nscreenSizeCode = 0\nfontType = 1\nfontSize = 24\n'
    "textWaitMode = 0\ntextWindow0.charPitch = 24\ntextWindow0.linePitch = 36\n"
    "textWindow0.charsPerLine = 24\ntextWindow0.rowsPerPage = 3\n"
    "textWindow0.x = 20\ntextWindow0.y = 320\n"
    "textWindow0.textOffsetX = 20\ntextWindow0.textOffsetY = 16\n"
    "textWindow0.textAreaWidth = 580\ntextWindow0.textAreaHeight = 130\n"
    f"saveScreen.thumbnailWidth = {THUMB_W}\nsaveScreen.thumbnailHeight = {THUMB_H}\n"
    "saveScreen.quickSavePage = 10\n"
)

# Every click passes one page and counts it in V1.
SCRIPT = (
    "; one page a click, counted in V1\n@TITLEMODE 0\n!V2=7\n:top\n!V1=V1+1\n"
    "あいうえお\n@GO top\n"
)


def build_game(orvo, work):
    src = os.path.join(work, "src")
    os.makedirs(os.path.join(src, "scripts"), exist_ok=True)
    with open(os.path.join(src, "config.ini"), "w") as f:
        f.write(CONFIG)
    with open(os.path.join(src, "scripts", "_DEF.S"), "w") as f:
        f.write("; definitions\n")
    with open(os.path.join(src, "scripts", "_start.S"), "w", encoding="utf-8") as f:
        f.write(SCRIPT)
    game = os.path.join(work, "game")
    subprocess.run([orvo, "build-game", src, game, "--encoding", "utf-8"], check=True,
                   stdout=subprocess.DEVNULL)
    return game


def run(orvo, game, frames, events, state_frame, work, tag, timeout=60, env=None, preexec=None):
    """Runs the game headless; returns (exit status or None when it hung,
    the state at state_frame or None, stderr)."""
    inp = os.path.join(work, tag + ".input")
    with open(inp, "w") as f:
        f.write("".join(e + "\n" for e in events))
    state = os.path.join(work, tag + ".json")
    if os.path.exists(state):
        os.remove(state)
    args = [orvo, "run", game, "--headless", "--frames", str(frames), "--input", inp,
            "--settings", os.path.join(work, tag + ".ini"), "--state", f"{state_frame}:{state}"]
    if env is None:
        # A save folder the game cannot use falls back to the user's data
        # folder: kept inside the measurement's own folder.
        env = dict(os.environ, XDG_DATA_HOME=os.path.join(work, "xdg-data"))
    try:
        p = subprocess.run(args, capture_output=True, timeout=timeout, env=env,
                           preexec_fn=preexec)
    except subprocess.TimeoutExpired:
        return None, None, ""
    js = None
    if os.path.exists(state):
        with open(state, encoding="utf-8") as f:
            js = json.load(f)
    return p.returncode, js, p.stderr.decode("utf-8", "replace")


def v1_of(data):
    """V1 of a slot file's bytes, or None when it is not whole."""
    if len(data) != SLOT_BYTES:
        return None
    return struct.unpack_from("<h", data, V_OFFSET + 2)[0]


def save_folder(game):
    return os.path.join(game, "save")


def slot_path(game, slot):
    return os.path.join(save_folder(game), "save%02d.sav" % slot)
