#pragma once
// CP932 (Shift-JIS) <-> UTF-8 at the edges of the engine (glibc iconv).
#include <optional>
#include <string>
#include <string_view>

namespace orvo::platform {

// Bytes that are not valid CP932 become U+FFFD.
std::string Cp932ToUtf8(std::string_view cp932);
// nullopt when a character has no CP932 form; *badOffset then holds the byte
// offset of the first such character in the UTF-8 text.
[[nodiscard]] std::optional<std::string> Utf8ToCp932(std::string_view utf8,
                                                     size_t* badOffset = nullptr);

// Decodes the UTF-8 character at *pos into *out and moves *pos past it. For
// bytes that are not UTF-8 (cut off, overlong, a surrogate, above U+10FFFF)
// it returns false and moves *pos on by one byte; at the end, false with *pos
// unchanged.
[[nodiscard]] bool NextCodePoint(std::string_view utf8, size_t* pos, char32_t* out);
void AppendUtf8(char32_t point, std::string* out);  // nothing for an invalid point

}  // namespace orvo::platform
