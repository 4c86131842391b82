#pragma once
// Walking CP932 text by byte offsets, for the layout and the backlog text,
// which cut and insert at character boundaries.
#include <cstdint>
#include <string_view>

#include "platform/files/cp932.h"

namespace orvo::cp932 {

// Where the tag opened by the "[" at `open` closes: the index of its "]",
// or npos. A "]" that is the trail byte of a character does not close it.
inline size_t TagEnd(std::string_view s, size_t open) {
  for (size_t i = open + 1; i < s.size(); i += CharBytes(s, i))
    if (s[i] == ']') return i;
  return std::string_view::npos;
}

// Appends the code as one or two bytes.
template <typename String>
void AppendCode(String& out, uint16_t code) {
  if (code > 0xFF) out += static_cast<char>(code >> 8);
  out += static_cast<char>(code & 0xFF);
}

}  // namespace orvo::cp932
