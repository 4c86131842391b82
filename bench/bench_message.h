#pragma once
// The glyph atlas of the text benchmarks: the message size 26 (cells of
// 38 x 48) in a scratch game folder they share, so that it is built once and
// read back after.
#include <filesystem>
#include <string>

#include "state/engine/global.h"
#include "state/engine/settings.h"
#include "platform/files/files.h"
#include "platform/files/settings_store.h"
#include "platform/files/text_convert.h"
#include "script/variables.h"
#include "text/atlas.h"
#include "text/glyph_service.h"

namespace orvo::bench {

inline constexpr int kMessageSize = 26;

inline std::string Sj(const char* utf8) { return platform::Utf8ToCp932(utf8).value_or(""); }

// The atlas set up and serving the message text; the game folder is left at
// the scratch folder. False without a Japanese font.
inline bool SetUpMessageAtlas() {
  const std::filesystem::path game = std::filesystem::temp_directory_path() / "orvo_bench_text";
  std::filesystem::create_directories(game);
  platform::SetGameFolder(game);
  platform::SetSettingsFile(game / "settings.ini");
  Config.fontType = 1;
  Registry.titleKey = "Software\\OrvoBenchText";
  Registry.titleSection = "Bench";
  Registry.messageFontSize = kMessageSize;
  if (!SetUpGlyphAtlas()) return false;
  GlyphService = AtlasGlyphService();
  return true;
}

// The message window at (x, y) with four rows of `charsPerLine` full-width
// characters, a pitch of 28 and a line pitch of 38, white text at speed 100.
inline void SetMessageLayout(int charsPerLine, int x, int y) {
  SystemFlags[S::charsPerLine] = charsPerLine;
  SystemFlags[S::rowsPerPage] = 4;
  SystemFlags[S::charPitch] = 28;
  SystemFlags[S::linePitch] = 38;
  SystemFlags[S::windowX] = x;
  SystemFlags[S::windowY] = y;
  SystemFlags[S::messageWindowShown] = 1;
  SystemFlags[S::messageColour] = static_cast<int32_t>(0xFFFFFFFFu);
  Variables.g[G::textSpeed] = 100;
}

}  // namespace orvo::bench
