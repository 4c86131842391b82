#!/usr/bin/env bash
# A fixed headless playthrough of the demo, once for each ending: message
# clicks, a skip with Ctrl held, a quick save and a quick load, the choice
# (cancelled once on the sea's way) and the town map answered. Shots and
# state files are taken at many frames, so that two builds can be compared
# byte for byte.
#
#   tools/demo_replay_check.sh record ORVO DEMO_GAME OUT_DIR
#   tools/demo_replay_check.sh compare DIR_A DIR_B [IGNORED_KEY...]
#
# `compare` exits 1 when a shot differs or a state file differs in anything
# but the lines of the ignored keys (a key a newer build adds).
set -euo pipefail

frames=2200

events() {
  local f
  for ((f = 20; f < frames; f += 40)); do echo "$f click 100 100"; done
  echo "300 keydown LCTRL"
  echo "420 keyup LCTRL"
  echo "500 key S"
  echo "700 key L"
  case "$1" in
    hill)
      printf '%s\n' "440 move 640 274" "441 click 640 274" "580 move 930 350" \
        "581 click 930 350" "780 move 930 350" "781 click 930 350"
      ;;
    sea)
      printf '%s\n' "440 rclick 100 100" "620 move 350 350" "621 click 350 350" \
        "820 move 350 350" "821 click 350 350"
      ;;
  esac
}

record() {
  local orvo=$1 game=$2 out=$3 ending
  mkdir -p "$out"
  for ending in hill sea; do
    local dir="$out/$ending" scratch
    scratch=$(mktemp -d)
    rm -rf "$dir"
    mkdir -p "$dir"
    cp -r "$game" "$scratch/game"
    events "$ending" >"$dir/input.txt"
    local args=(run "$scratch/game" --headless --frames "$frames" --input "$dir/input.txt")
    local f
    for ((f = 0; f < frames; f += 10)); do args+=(--state "$f:$dir/$f.json"); done
    for ((f = 5; f < frames; f += 20)); do args+=(--shot "$f:$dir/$f.png"); done
    "$orvo" "${args[@]}"
    rm -rf "$scratch"
    local last=$(((frames - 10)))
    local script
    script=$(grep -o '"script": "[A-Z_]*"' "$dir/$last.json")
    case "$ending:$script" in
      'hill:"script": "END_HILL"' | 'sea:"script": "END_SEA"') ;;
      *)
        echo "demo_replay_check: the $ending run ended in $script" >&2
        exit 1
        ;;
    esac
  done
}

compare() {
  local a=$1 b=$2
  shift 2
  local pattern='^$'
  local key
  for key in "$@"; do pattern="$pattern|^ *\"$key\": "; done
  local bad=0 file
  while IFS= read -r file; do
    local rel=${file#"$a"/}
    if [[ ! -f "$b/$rel" ]]; then
      echo "missing in $b: $rel"
      bad=1
    elif [[ $rel == *.json ]]; then
      if ! diff -q <(grep -Ev "$pattern" "$file" | sed 's/,$//') \
        <(grep -Ev "$pattern" "$b/$rel" | sed 's/,$//') >/dev/null; then
        echo "differs: $rel"
        bad=1
      fi
    elif ! cmp -s "$file" "$b/$rel"; then
      echo "differs: $rel"
      bad=1
    fi
  done < <(find "$a" -type f | sort)
  if ((bad)); then exit 1; fi
  echo "demo_replay_check: $(find "$a" -type f | wc -l) files the same"
}

case "${1:-}" in
  record) record "$2" "$3" "$4" ;;
  compare) shift && compare "$@" ;;
  *)
    echo "usage: $0 record ORVO DEMO_GAME OUT_DIR | compare DIR_A DIR_B [KEY...]" >&2
    exit 2
    ;;
esac
