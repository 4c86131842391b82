#pragma once
// The shape of CP932 (Shift-JIS) text, which every engine string is: a byte
// 0x81..0x9F or 0xE0..0xFC starts a double-byte character, whose second byte
// may look like ASCII (a letter, "\", "@") and is never one. Plain bytes
// only, no conversion (text_convert.h converts), so any library can use it.
//
// One rule for a lead byte at the very end of a text, with nothing after it:
// it stands alone as a one-byte character, as every byte that starts no
// double-byte character does. Every walker here and in text/ keeps it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace orvo {

constexpr bool IsCp932LeadByte(uint8_t c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// The second byte of a double-byte character: 0x40..0xFC except 0x7F.
constexpr bool IsCp932TrailByte(uint8_t c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

// A double-byte code (lead * 256 + trail) the glyph atlases draw: leads
// 0x81..0x9F and 0xE0..0xEF (the user-defined rows above have no glyphs).
constexpr bool IsAtlasDoubleByteCode(uint16_t code) {
  const auto lead = static_cast<uint8_t>(code >> 8), trail = static_cast<uint8_t>(code);
  return ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xEF)) &&
         IsCp932TrailByte(trail);
}

constexpr char UpperAsciiLetter(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

namespace cp932 {

// Bytes of the character at i: 2 for a lead byte with a byte after it, else 1.
constexpr size_t CharBytes(std::string_view s, size_t i) {
  return IsCp932LeadByte(static_cast<uint8_t>(s[i])) && i + 1 < s.size() ? 2 : 1;
}

// The code of the character at i: the byte, or lead * 256 + trail.
constexpr uint16_t CharCode(std::string_view s, size_t i) {
  const auto b = static_cast<uint8_t>(s[i]);
  if (CharBytes(s, i) == 1) return b;
  return static_cast<uint16_t>(b << 8 | static_cast<uint8_t>(s[i + 1]));
}

}  // namespace cp932

namespace platform {

// The resource-name case rule: ASCII letters upper-cased, the two bytes of a
// double-byte character left as they are even when the trail byte lies in
// the ASCII letter range. Into a buffer the caller keeps, for the compiler's
// hot path; runs of single-byte characters go eight at a time.
inline void UpperCaseCp932Into(std::string_view text, std::string* out) {
  constexpr uint64_t kEveryByte = 0x0101010101010101ull;
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  out->resize(text.size());
  char* to = out->data();
  const char* from = text.data();
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    // i always stands on a character's first byte, and a lead byte has its
    // high bit set.
    if (i + 8 <= n) {
      uint64_t w;
      std::memcpy(&w, from + i, 8);
      if ((w & kHighBits) == 0) {
        // A byte gets 0x20 taken off when it lies in 'a'..'z'.
        const uint64_t fromA = (w + (0x80 - 'a') * kEveryByte) & kHighBits;
        const uint64_t pastZ = (w + (0x80 - 'z' - 1) * kEveryByte) & kHighBits;
        w ^= (fromA & ~pastZ) >> 2;
        std::memcpy(to + i, &w, 8);
        i += 8;
        continue;
      }
    }
    const size_t bytes = cp932::CharBytes(text, i);
    to[i] = bytes == 2 ? from[i] : UpperAsciiLetter(from[i]);
    if (bytes == 2) to[i + 1] = from[i + 1];
    i += bytes;
  }
}

inline std::string UpperCaseCp932(std::string_view text) {
  std::string out;
  UpperCaseCp932Into(text, &out);
  return out;
}

}  // namespace platform

}  // namespace orvo
