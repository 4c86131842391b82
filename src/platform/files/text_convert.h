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

}  // namespace orvo::platform
