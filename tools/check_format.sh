#!/usr/bin/env bash
# Fails when a C++ source is not formatted by the root .clang-format.
# clang-format checks many files in one process: starting it is most of the
# cost, so the files go to it in a few large batches, two at a time.
set -euo pipefail
top=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$top"
fmt=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$fmt" ]; then echo "check_format: clang-format not found" >&2; exit 1; fi
mapfile -t files < <(git ls-files -co --exclude-standard -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'fuzz/*.cpp' 'demo/*.cpp' 'demo/*.h' | while read -r f; do [ -f "$f" ] && echo "$f"; done)
((${#files[@]})) || exit 0
batch=$(((${#files[@]} + 1) / 2))
set +e
report=$(printf '%s\0' "${files[@]}" | xargs -0 -P 2 -n "$batch" "$fmt" --dry-run --Werror 2>&1)
status=$?
set -e
((status == 0)) && exit 0
# One line per file that needs formatting; anything else clang-format said
# (a file it cannot read, a broken .clang-format) is shown as it stands.
bad=$(printf '%s\n' "$report" | sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' | sort -u)
if [ -z "$bad" ]; then
  printf '%s\n' "$report" >&2
  echo "check_format: $fmt failed (status $status)" >&2
  exit 1
fi
while read -r f; do echo "not formatted: $f (run $fmt -i $f)"; done <<<"$bad"
exit 1
