#pragma once
// The shape of CP932 (Shift-JIS) text, which every engine string is: a byte
// 0x81..0x9F or 0xE0..0xFC starts a double-byte character, whose second byte
// may look like ASCII (a letter, "\", "@") and is never one. Plain bytes
// only, no conversion (text_convert.h converts), so any library can use it.
#include <cstdint>

namespace orvo {

constexpr bool IsCp932LeadByte(uint8_t c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

}  // namespace orvo
