#pragma once
// The readable text form of _CONFIG.OVD used by `orvo config build|dump`: one
// "key = value" line per stored field, named as in the field table, UTF-8.
// Numbers are decimal (0x... is also read); lists and rectangles are comma
// lists; texts are in double quotes with \" \\ and \xHH (a raw CP932 byte).
// Blank lines and lines starting with '#' or ';' are ignored.
#include <string>
#include <string_view>

#include "engine/state/settings.h"

namespace orvo {

// Every stored field of `config`, grouped under comment headings. Reading the
// result back gives the same stored fields byte for byte.
std::string FormatConfigText(const GameConfig& config);

// Fills the stored fields named in `text` (the others are zero) and applies
// the engine's rules. On failure returns false with *error set to
// "FILE:LINE: message".
[[nodiscard]] bool ParseConfigText(std::string_view text, std::string_view fileName,
                                   GameConfig* out, std::string* error);

}  // namespace orvo
