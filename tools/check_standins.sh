#!/usr/bin/env bash
# Only the wiring names a stand-in: the engine's routers, commands and
# sequences reach a part not built yet through the screen table, the service
# table, the upcalls or the lifecycle records, which the wiring fills.
set -euo pipefail
top=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$top"
hits=$(grep -rnE 'standin::|engine/standins\.h' src --include='*.cpp' --include='*.h' |
  grep -vE '^src/engine/(wiring[a-z_]*|standins)\.(h|cpp):' || true)
if [ -n "$hits" ]; then
  echo "Stand-ins named outside the wiring (src/engine/wiring*.cpp):"
  echo "$hits"
  echo "Call the part through its screen-table entry, the service table (engine/services.h),"
  echo "an upcall or its lifecycle record, and assign the stand-in there in the wiring."
  exit 1
fi
