#pragma once
// Walking CP932 text one character at a time.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/files/cp932.h"

namespace orvo {

struct TextChar {
  uint16_t code = 0;  // single byte, or lead * 256 + trail
  int units = 1;      // half-width units: 2 for a double-byte character
};

// The character at *pos, moving past it; false at the end of the text and for
// a lead byte with nothing after it (which ends the text).
inline bool NextTextChar(std::string_view text, size_t* pos, TextChar* out) {
  if (*pos >= text.size()) return false;
  const auto b = static_cast<unsigned char>(text[*pos]);
  if (!IsCp932LeadByte(b)) {
    *out = {b, 1};
    *pos += 1;
    return true;
  }
  if (*pos + 1 >= text.size()) {
    *pos = text.size();
    return false;
  }
  *out = {static_cast<uint16_t>(b << 8 | static_cast<unsigned char>(text[*pos + 1])), 2};
  *pos += 2;
  return true;
}

}  // namespace orvo
