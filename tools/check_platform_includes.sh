#!/usr/bin/env bash
# Only src/platform/ may include the libraries below it. Everything else calls
# the platform's own interface in the engine's terms.
set -euo pipefail
top=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$top"
pattern='#[[:space:]]*include[[:space:]]*[<"](SDL|SDL2/|AL/|libav|libsw|ft2build|freetype|fontconfig|iconv\.h|vorbis|ogg/|soundtouch|SoundTouch|pixman)'
hits=$(grep -rnE "$pattern" src tests bench fuzz demo --include='*.cpp' --include='*.h' | grep -v '^src/platform/' | grep -v '^tests/platform/' | grep -v '^bench/' || true)
if [ -n "$hits" ]; then
  echo "Platform headers included outside src/platform/:"
  echo "$hits"
  echo "Call the platform layer instead: platform/render/draw.h and platform/render/soft_image.h for pictures,"
  echo "platform/backends/backend.h for window, input and clock, platform/files/text_convert.h for CP932,"
  echo "platform/files/files.h for files, platform/files/settings_store.h for settings,"
  echo "platform/audio/sound.h for sound handles and streams, platform/audio/sound_codec.h for sound files."
  exit 1
fi
