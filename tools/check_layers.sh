#!/usr/bin/env bash
# Every include must point down the library graph that CMakeLists.txt writes
# to layers.txt ("name folder | deps | subfolders that are libraries of their
# own"): a file may include headers of its own library and of the libraries
# below it, never of one above or beside it. Files under tests/<library>/
# count as that library's.
# Usage: tools/check_layers.sh SOURCE_DIR LAYERS_FILE
set -euo pipefail
top=${1:?source dir}
graph=${2:?layers file}
cd "$top"
grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' src tests --include='*.cpp' --include='*.h' |
  awk -v graph="$graph" '
  BEGIN {
    while ((getline line < graph) > 0) {
      split(line, part, "|")
      split(part[1], head, " ")
      name = head[1]; folder[name] = head[2]; names[++count] = name
      deps[name] = part[2]
    }
    # Transitive closure: below[a, b] when a may include b.
    for (i = 1; i <= count; i++) {
      a = names[i]; below[a, a] = 1
      n = split(deps[a], d, " ")
      for (j = 1; j <= n; j++) queue[a] = queue[a] " " d[j]
      while (queue[a] != "") {
        split(queue[a], q, " "); first = q[1]
        sub(/^ *[^ ]+/, "", queue[a])
        if ((a, first) in below) continue
        below[a, first] = 1
        m = split(deps[first], e, " ")
        for (k = 1; k <= m; k++) queue[a] = queue[a] " " e[k]
      }
    }
  }
  # The library owning a path under src/: the longest folder that prefixes it.
  function owner(path,    i, best, len) {
    best = ""; len = 0
    for (i = 1; i <= count; i++) {
      f = "src/" folder[names[i]] "/"
      if (index(path, f) == 1 && length(f) > len) { best = names[i]; len = length(f) }
    }
    return best
  }
  {
    file = $0; sub(/:.*/, "", file)
    rest = $0; sub(/^[^:]*:[0-9]+:/, "", rest)
    lineno = $0; sub(/^[^:]*:/, "", lineno); sub(/:.*/, "", lineno)
    inc = rest; sub(/^[^"]*"/, "", inc); sub(/".*/, "", inc)
    if (file ~ /^tests\//) {
      split(file, t, "/"); from = (t[2] in folder) ? t[2] : ""
    } else {
      from = owner(file)
    }
    if (from == "") next
    to = owner("src/" inc)
    if (to == "" || (from, to) in below) next
    printf "%s:%s: %s (library %s) includes %s of library %s, which is not below it\n", file, lineno, file, from, inc, to
    bad = 1
  }
  END { if (bad) { print "Move the code down, or call up through a hook assigned in engine/wiring.cpp."; exit 1 } }'
