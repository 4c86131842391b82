#!/usr/bin/env bash
# S and G variables are named in one place, src/state/engine/variable_map.h;
# engine code indexes them by those names, never by bare numbers. Caught: a
# bank (SystemFlags, Variables.g, a save slot's banks.s) indexed by a number
# with [] or .at(), and the same through a name the file gives a bank
# (`auto& s = SystemFlags;`, a `std::span<int32_t, kUserVariableCount> g`).
set -euo pipefail
top=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$top"
# Each file twice in a row: the first pass finds its names for the banks,
# the second looks for numbered indices.
mapfile -t files < <(find src bench -type f \( -name '*.cpp' -o -name '*.h' \) | sort | sed p)
status=0
hits=$(awk '
  FNR == 1 { pass = (FILENAME == last) ? 2 : 1; last = FILENAME; if (pass == 1) split("", alias) }
  { line = $0; sub(/\/\/.*/, "", line) }
  pass == 1 {
    bank = "(SystemFlags|Variables\\.g|banks\\.s)"
    if (match(line, "[A-Za-z_][A-Za-z0-9_]*[[:space:]]*(=|\\(|\\{)[[:space:]]*" bank "(\\.data\\(\\))?[[:space:]]*[;)}]")) {
      name = substr(line, RSTART, RLENGTH); sub(/[^A-Za-z0-9_].*/, "", name)
      if (name !~ /^(return|if|while|for|sizeof)$/) alias[name] = 1
    }
    if (match(line, "std::(span|array)<(const )?int32_t, k(SystemFlag|UserVariable)Count>[[:space:]]*(const[[:space:]]*)?&?[[:space:]]*[A-Za-z_][A-Za-z0-9_]*")) {
      name = substr(line, RSTART, RLENGTH); sub(/.*[^A-Za-z0-9_]/, "", name)
      alias[name] = 1
    }
    next
  }
  {
    hit = line ~ /(SystemFlags|Variables\.g|banks\.s)(\[|\.at\()[[:space:]]*[0-9]/
    for (name in alias)
      if (line ~ ("(^|[^A-Za-z0-9_.>])" name "(\\[|\\.at\\()[[:space:]]*[0-9]")) hit = 1
    if (hit) printf "%s:%d: %s\n", FILENAME, FNR, $0
  }' "${files[@]}") || status=$?
if [ "$status" -ne 0 ]; then
  echo "the check itself failed (awk exit $status)"
  exit 2
fi
if [ -n "$hits" ]; then
  echo "S or G variables indexed by number:"
  echo "$hits"
  echo "Name the index in src/state/engine/variable_map.h (S:: or G::) and use the name."
  exit 1
fi
