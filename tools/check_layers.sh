#!/usr/bin/env bash
# Every include must point down the library graph that CMakeLists.txt writes
# to layers.txt ("name folder | deps | subfolders that are libraries of their
# own"): a file may include headers of its own library and of the libraries
# below it, never of one above or beside it. Files under tests/<library>/
# count as that library's.
#
# An include is resolved as the compiler does: a quoted one against the
# including file's folder first, then against src/ (and tests/ for tests);
# an angle-bracket one against src/ (and tests/), so that <engine/...>
# cannot slip past. Includes that climb with ".." are refused outright. A
# missing or empty graph file is a failure, not a pass.
# Usage: tools/check_layers.sh SOURCE_DIR LAYERS_FILE
set -euo pipefail
top=${1:?source dir}
graph=${2:?layers file}
if [ ! -s "$graph" ]; then
  echo "$graph: the library graph is missing or empty (CMake writes it at configure time)"
  exit 1
fi
cd "$top"
files=$(mktemp)
trap 'rm -f "$files"' EXIT
find src tests -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.inc' \) >"$files"
grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' src tests --include='*.cpp' --include='*.h' |
  awk -v graph="$graph" -v files="$files" '
  BEGIN {
    while ((getline line < graph) > 0) {
      split(line, part, "|")
      split(part[1], head, " ")
      if (head[1] == "") continue
      name = head[1]; folder[name] = head[2]; names[++count] = name
      deps[name] = part[2]
    }
    if (count == 0) { print graph ": no library in the graph"; failed = 1; exit 1 }
    while ((getline path < files) > 0) exists[path] = 1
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
  # The library owning a path: under src/ the longest library folder that
  # prefixes it; under tests/<library>/ that library.
  function owner(path,    i, best, len, t) {
    if (path ~ /^tests\//) {
      split(path, t, "/")
      return (t[2] in folder) ? t[2] : ""
    }
    best = ""; len = 0
    for (i = 1; i <= count; i++) {
      f = "src/" folder[names[i]] "/"
      if (index(path, f) == 1 && length(f) > len) { best = names[i]; len = length(f) }
    }
    return best
  }
  function dirname(path) { sub(/\/[^\/]*$/, "", path); return path }
  {
    file = $0; sub(/:.*/, "", file)
    rest = $0; sub(/^[^:]*:[0-9]+:/, "", rest)
    lineno = $0; sub(/^[^:]*:/, "", lineno); sub(/:.*/, "", lineno)
    quoted = rest ~ /include[[:space:]]*"/
    inc = rest
    if (quoted) { sub(/^[^"]*"/, "", inc); sub(/".*/, "", inc) }
    else { sub(/^[^<]*</, "", inc); sub(/>.*/, "", inc) }
    if (inc ~ /(^|\/)\.\.(\/|$)/) {
      printf "%s:%s: includes %s, which climbs with ..; include it by its path under src/\n", file, lineno, inc
      bad = 1
      next
    }
    from = owner(file)
    if (from == "") next
    target = ""
    if (quoted && ((dirname(file) "/" inc) in exists)) target = dirname(file) "/" inc
    else if (("src/" inc) in exists) target = "src/" inc
    else if (file ~ /^tests\// && (("tests/" inc) in exists)) target = "tests/" inc
    if (target == "") next
    to = owner(target)
    if (to == "" || (from, to) in below) next
    printf "%s:%s: %s (library %s) includes %s of library %s, which is not below it\n", file, lineno, file, from, target, to
    bad = 1
  }
  END {
    if (failed) exit 1
    if (bad) { print "Move the code down, or call up through a hook assigned in engine/wiring.cpp."; exit 1 }
  }'
