#!/usr/bin/env bash
# Fails when a C++ source is not formatted by the root .clang-format.
set -euo pipefail
top=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$top"
fmt=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$fmt" ]; then echo "check_format: clang-format not found" >&2; exit 1; fi
mapfile -t files < <(git ls-files -co --exclude-standard -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'fuzz/*.cpp' 'demo/*.cpp' 'demo/*.h' | while read -r f; do [ -f "$f" ] && echo "$f"; done)
bad=0
for f in "${files[@]}"; do
  if ! "$fmt" --dry-run --Werror "$f" >/dev/null 2>&1; then echo "not formatted: $f (run $fmt -i $f)"; bad=1; fi
done
exit $bad
