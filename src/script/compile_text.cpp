// CP932 text helpers of the compiler.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "script/compile_internal.h"

namespace orvo::compiler {

// Only text is upper-cased, so prefix has to come in upper case already; an empty prefix matches
// any text.
bool StartsWithUpper(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    const auto c = static_cast<uint8_t>(text[i]);
    if (IsCp932LeadByte(c)) {
      // Both bytes as they are; a prefix ending on the lead byte compares it
      // alone.
      if (prefix[i] != text[i]) return false;
      if (++i < prefix.size() && prefix[i] != text[i]) return false;
    } else if (prefix[i] != UpperAsciiLetter(text[i])) {
      return false;
    }
  }
  return true;
}

// Walks from the start of text even when from is larger, because only a walk over whole characters
// tells lead bytes from trail bytes. A trail byte equal to c is thus passed over.
size_t FindChar(std::string_view text, char c, size_t from) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (i >= from && text[i] == c) return i;
    i += cp932::CharBytes(text, i) - 1;
  }
  return std::string_view::npos;
}

size_t FindText(std::string_view text, std::string_view pattern, size_t from) {
  // An empty pattern matches at from itself, the end of text included.
  if (pattern.empty()) return from <= text.size() ? from : std::string_view::npos;
  for (size_t i = 0; i + pattern.size() <= text.size(); ++i) {
    if (i >= from && text.compare(i, pattern.size(), pattern) == 0) return i;
    i += cp932::CharBytes(text, i) - 1;
  }
  return std::string_view::npos;
}

// The result views text itself when nothing is removed and buffer otherwise, so it lasts only as
// long as the one it points into. text must not lie in buffer, which is overwritten while text is
// still being read.
std::string_view RemoveChars(std::string_view text, std::string_view chars, std::string* buffer) {
  size_t first = std::string_view::npos;
  for (const char c : chars) first = std::min(first, text.find(c));
  if (first == std::string_view::npos) return text;
  buffer->assign(text.substr(0, first));
  for (size_t i = first; i < text.size(); ++i) {
    if (chars.find(text[i]) == std::string_view::npos) *buffer += text[i];
  }
  return *buffer;
}

std::string RemoveChars(std::string_view text, std::string_view chars) {
  std::string buffer;
  return std::string(RemoveChars(text, chars, &buffer));
}

// ";" and "/" are below 0x40, so they never occur as trail bytes and a plain
// byte search is exact.
std::string_view CutComments(std::string_view text, size_t from) {
  std::string_view t = text;
  if (const size_t p = t.find(";;", from); p != std::string_view::npos) t = t.substr(0, p);
  if (t.find("://") == std::string_view::npos) {
    if (const size_t p = t.find("//", from); p != std::string_view::npos) t = t.substr(0, p);
  }
  return t;
}

std::string_view StripLeading(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  while (i < text.size() && text[i] == '\t') ++i;
  return text.substr(i);
}

// Without a digit at from the result is 0, and a sign is not read. Unsigned arithmetic wraps on
// long numbers, so "4294967297" gives 1.
int32_t LeadingDecimal(std::string_view text, size_t from) {
  uint32_t value = 0;
  for (size_t i = from; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10u + static_cast<uint32_t>(text[i] - '0');
  }
  return static_cast<int32_t>(value);
}

}  // namespace orvo::compiler
