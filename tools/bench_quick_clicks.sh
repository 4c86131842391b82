#!/usr/bin/env bash
# How many of eight quick clicks (and of eight quick Return presses) reach
# the game in a window under a virtual X display: a small game built here
# passes one click wait per click, showing the count as the red of its
# background.
#
#   tools/bench_quick_clicks.sh [ORVO_BINARY]
#
# Needs xvfb-run, xdotool and ImageMagick's import.
set -euo pipefail

if [[ "${1:-}" != --inner ]]; then
  here="$(cd "$(dirname "$0")/.." && pwd)"
  orvo="$(realpath "${1:-$here/build/orvo}")"
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/src/scripts"
  printf 'gameTitle = "Clicks"\nwindowTitle = "Clicks"\nscreenSizeCode = 0\n' >"$work/src/config.ini"
  printf '; definitions\n' >"$work/src/scripts/_DEF.S"
  {
    echo "; one click wait per click"
    for i in 0 1 2 3 4 5 6 7 8; do printf '@BG S%d00,0\n=\n' "$i"; done
  } >"$work/src/scripts/_start.S"
  "$orvo" build-game "$work/src" "$work/game" --encoding utf-8 >/dev/null
  xvfb-run -a -s "-screen 0 1024x768x24" "$0" --inner "$orvo" "$work/game" "click 1"
  xvfb-run -a -s "-screen 0 1024x768x24" "$0" --inner "$orvo" "$work/game" "key Return"
  exit 0
fi

orvo="$2"
game="$3"
action="$4"
config="$(mktemp -d)"
XDG_CONFIG_HOME="$config" "$orvo" "$game" >/dev/null 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$config"' EXIT
window="$(timeout 30 xdotool search --sync --onlyvisible --pid "$pid" | head -n 1)"
sleep "${ORVO_BENCH_SETTLE:-3}"
xdotool mousemove --window "$window" 320 240
for _ in 1 2 3 4 5 6 7 8; do
  # shellcheck disable=SC2086
  xdotool $action
  sleep 0.3
done
sleep 0.5
red="$(import -window "$window" -crop 1x1+320+240 -depth 8 txt:- | sed -n 2p |
  sed -E 's/.*\(([0-9]+),.*/\1/')"
echo "quick ${action}: $((red / 16)) of 8 reached the game"
