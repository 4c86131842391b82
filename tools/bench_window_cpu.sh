#!/usr/bin/env bash
# CPU use of the window backend under a virtual X display: the demo (or the
# game given) at its first click wait over 10 s, then while a page types and
# during the transitions that follow, each read from /proc/PID/stat.
#
#   tools/bench_window_cpu.sh [ORVO_BINARY] [GAME_DIR]
#
# Needs xvfb-run and xdotool. ORVO_BENCH_SHOTS=DIR keeps a screenshot of each
# moment measured (ImageMagick's import), to check what was on the screen.
set -euo pipefail

if [[ "${1:-}" != --inner ]]; then
  here="$(cd "$(dirname "$0")/.." && pwd)"
  orvo="$(realpath "${1:-$here/build/orvo}")"
  game="$(realpath "${2:-$here/build/demo_game}")"
  for tool in xvfb-run xdotool; do
    command -v "$tool" >/dev/null || { echo "bench_window_cpu: $tool is not installed" >&2; exit 1; }
  done
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$0" --inner "$orvo" "$game"
fi

orvo="$2"
game="$3"
settle="${ORVO_BENCH_SETTLE:-8}"
shots="${ORVO_BENCH_SHOTS:-}"
hz="$(getconf CLK_TCK)"
config="$(mktemp -d)"
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$config"' EXIT

XDG_CONFIG_HOME="$config" "$orvo" "$game" >/dev/null 2>&1 &
pid=$!
window="$(timeout 30 xdotool search --sync --onlyvisible --pid "$pid" | head -n 1)"

# User plus system time of the process, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }

# Prints "LABEL: N.N % of one core over S s".
measure() {
  local label="$1" seconds="$2" start end t0 t1
  t0="$(date +%s.%N)"
  start="$(cpu_ticks)"
  sleep "$seconds"
  end="$(cpu_ticks)"
  t1="$(date +%s.%N)"
  [[ -n "$shots" ]] && import -window root "$shots/${label// /_}.png"
  awk -v l="$label" -v d="$((end - start))" -v hz="$hz" -v a="$t0" -v b="$t1" \
    'BEGIN { printf "%-26s %6.1f %% of one core over %.1f s\n", l ":", 100 * d / hz / (b - a), b - a }'
}

# Held for 80 ms, so that a build that reads the buttons once a frame sees it too.
click() {
  xdotool mousemove --window "$window" 640 300 mousedown 1
  sleep 0.08
  xdotool mouseup 1
}

[[ -n "$shots" ]] && mkdir -p "$shots"
sleep "$settle"
measure "first click wait" 10
click
measure "page typing" 0.5
sleep 1.5
# The next pages (one has a click wait inside), then the transitions
# between the night and the day.
for _ in 1 2 3 4; do
  click
  sleep 2
done
click
sleep 0.2
measure "transitions" 2
