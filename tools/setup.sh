#!/usr/bin/env bash
# Installs the Debian packages Orvo needs (only the missing ones), then configures
# and builds. Usage: tools/setup.sh [--no-build] [--preset NAME]
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libsdl2-image-dev libpixman-1-dev
  libopenal-dev libopenal1 libvorbis-dev libvorbisfile3 libvorbisenc2
  libsoundtouch-dev libsoundtouch1
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev
  libfreetype-dev libfontconfig-dev fonts-ipafont-gothic fonts-ipafont-mincho
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev clang-format-14
  mold
)

# Optional: espeak-ng speaks the demo's voiced lines (a synthesised voice
# stands in without it). Installed when the archive has it; never required.
optional=(espeak-ng)

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
missing=()
for p in "${packages[@]}"; do installed "$p" || missing+=("$p"); done
missing_optional=()
for p in "${optional[@]}"; do installed "$p" || missing_optional+=("$p"); done

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
if ((${#missing_optional[@]})); then
  echo "setup: installing the optional ${missing_optional[*]}"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends \
    "${missing_optional[@]}" || echo "setup: ${missing_optional[*]} not installed (optional)"
fi

build=1
preset=dev
while (($#)); do
  case "$1" in
    --no-build) build=0 ;;
    --preset) preset="$2"; shift ;;
    *) echo "setup: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

if ((build)); then
  cd "$(dirname "$0")/.."
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$(nproc)"
fi
