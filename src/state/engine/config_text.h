#pragma once
// The readable text form of _CONFIG.OVD used by `orvo config build|dump`: one
// "key = value" line per stored field, named as in the field table, UTF-8.
// Numbers are decimal (0x... is also read); lists and rectangles are comma
// lists; texts are in double quotes with \" \\ and \xHH (a raw CP932 byte).
// Blank lines and lines starting with '#' or ';' are ignored.
#include <string>
#include <string_view>

#include "state/engine/settings.h"

namespace orvo {

// Every stored field of `config`, grouped under comment headings. Reading the
// result back gives the same stored fields byte for byte.
std::string FormatConfigText(const GameConfig& config);

// Fills the stored fields named in `text` (the others are zero) and applies
// the engine's rules. A text that sets no textWindow0 key gets the default
// message window of SetDefaultMessageWindow (and a font size when it sets
// none), so a new game's text is readable before its window is designed. On failure returns false
// with *error set to "FILE:LINE: message".
[[nodiscard]] bool ParseConfigText(std::string_view text, std::string_view fileName,
                                   GameConfig* out, std::string* error);

// A message window for the configured screen size: three rows across the
// bottom of the screen, a margin of 1/32 of the width around it, the text
// inset by one character; fontSize (when 0) becomes height / 20; a name
// plate above the window's left end unless the name image has a size.
void SetDefaultMessageWindow(GameConfig* config);

}  // namespace orvo
