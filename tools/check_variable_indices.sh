#!/usr/bin/env bash
# S and G variables are named in one place, src/engine/state/variable_map.h;
# engine code indexes them by those names, never by bare numbers.
set -euo pipefail
top=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$top"
hits=$(grep -rnE 'SystemFlags\[[0-9]|Variables\.g\[[0-9]' src bench --include='*.cpp' --include='*.h' || true)
if [ -n "$hits" ]; then
  echo "S or G variables indexed by number:"
  echo "$hits"
  echo "Name the index in src/engine/state/variable_map.h (S:: or G::) and use the name."
  exit 1
fi
