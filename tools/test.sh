#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite (headless).
# Usage: tools/test.sh [--asan]   --asan: AddressSanitizer + UndefinedBehaviorSanitizer build
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
preset=dev
case "${1:-}" in
  --asan) preset=asan ;;
  "") ;;
  *) echo "usage: tools/test.sh [--asan]" >&2; exit 2 ;;
esac
"$top/tools/setup.sh" --preset "$preset"
export ORVO_BACKEND=headless
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$top"
ctest --preset "$preset" --timeout 300
