#!/usr/bin/env bash
# Start-up of the window backend under a virtual X display: the demo (or the
# game given) started N times (ORVO_BENCH_RUNS, default 10) with
# ORVO_TIMINGS set to its launch moment after one run not counted, each run ended once its first
# page is typed; prints the
# minimum, median and maximum of each moment, in milliseconds since exec,
# and of the peak resident set at the typed page.
#
#   tools/bench_window_startup.sh [ORVO_BINARY] [GAME_DIR]
#
# Needs xvfb-run. The moments are those of src/engine/startup_timings.h;
# ORVO_BENCH_KEEP=DIR keeps each run's timing lines.
set -euo pipefail

if [[ "${1:-}" != --inner ]]; then
  here="$(cd "$(dirname "$0")/.." && pwd)"
  orvo="$(realpath "${1:-$here/build/orvo}")"
  game="$(realpath "${2:-$here/build/demo_game}")"
  command -v xvfb-run >/dev/null || { echo "bench_window_startup: xvfb-run is not installed" >&2; exit 1; }
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$0" --inner "$orvo" "$game"
fi

orvo="$2"
game="$3"
runs="${ORVO_BENCH_RUNS:-10}"
keep="${ORVO_BENCH_KEEP:-}"
work="$(mktemp -d)"
pid=""
trap '[[ -n "$pid" ]] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
[[ -n "$keep" ]] && mkdir -p "$keep"

# One run: the game in a fresh settings folder, ended at its typed page (or
# after 20 s).
run_once() {
  local log="$1" config
  config="$(mktemp -d "$work/config.XXXX")"
  XDG_CONFIG_HOME="$config" XDG_DATA_HOME="$config" ORVO_TIMINGS="$(date +%s%N)" \
    "$orvo" "$game" >/dev/null 2>"$log" &
  pid=$!
  for _ in $(seq 200); do
    grep -q '^orvo timing: page-typed' "$log" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
  # The next run starts on a quiet machine.
  sleep 0.5
}

# A first run, not counted, leaves the glyph atlas in the cache and the
# libraries in the page cache.
run_once "$work/warm-up.txt"
for i in $(seq "$runs"); do
  run_once "$work/run$i.log"
  [[ -n "$keep" ]] && grep '^orvo timing:' "$work/run$i.log" >"$keep/run$i.txt"
done

echo "start-up over $runs runs (ms since exec; load average $(cut -d' ' -f1-3 /proc/loadavg))"
printf '%-18s %8s %8s %8s %5s\n' moment min median max runs
for moment in run-start window-open first-present transition-start scene-shown page-typed; do
  cat "$work"/run*.log | awk -v m="$moment" '$1 == "orvo" && $2 == "timing:" && $3 == m { print $4 }' |
    sort -n | awk -v m="$moment" '
      { v[NR] = $1 }
      END {
        if (NR == 0) { printf "%-18s %8s\n", m, "-"; exit }
        med = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%-18s %8.1f %8.1f %8.1f %5d\n", m, v[1], med, v[NR], NR
      }'
done
cat "$work"/run*.log | awk '$3 == "page-typed" { for (i = 4; i < NF; ++i) if ($i == "peak-rss") print $(i + 1) }' | sort -n | awk '
  { v[NR] = $1 }
  END { if (NR) printf "%-18s %8.1f %8.1f %8.1f %5d  (MiB at page-typed)\n", "peak RSS", v[1],
        NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2, v[NR], NR }'
cat "$work"/run*.log | awk '$3 == "transition-start" { for (i = 4; i < NF; ++i) if ($i == "faults") print $(i + 1) }' |
  sort -n | awk '
  { v[NR] = $1 }
  END { if (NR) printf "%-18s %8d %8d %8d %5d  (at transition-start)\n", "page faults", v[1],
        NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2, v[NR], NR }'
