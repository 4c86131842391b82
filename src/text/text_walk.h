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

// The character at *pos, moving past it; false at the end of the text. A
// lead byte with nothing after it is a one-byte character, as it is to the
// message layout (cp932::CharBytes).
inline bool NextTextChar(std::string_view text, size_t* pos, TextChar* out) {
  if (*pos >= text.size()) return false;
  const size_t bytes = cp932::CharBytes(text, *pos);
  *out = {cp932::CharCode(text, *pos), static_cast<int>(bytes)};
  *pos += bytes;
  return true;
}

}  // namespace orvo
