#pragma once
// Shared by the font modules: open faces behind the font handles.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <span>
#include <string>
#include <string_view>

namespace orvo::platform {

// The comparison form of a font name (UTF-8): full-width ASCII as ASCII,
// blanks dropped, ASCII letters in lower case.
std::string FontNameKey(std::string_view utf8);

// The families a failed request falls back to, in order, before the rest of
// the Japanese fonts.
std::span<const std::string_view> FallbackFamilies();

struct OpenFace {
  FT_Face face = nullptr;
  bool thicken = false;  // bold asked for and the face is not bold itself
  int size = 0;          // the pixel size last set on the face, 0 for none
  std::string file;
  int index = 0;
  bool bold = false;
};

OpenFace* GetOpenFace(int font);  // nullptr for an unknown handle

}  // namespace orvo::platform
