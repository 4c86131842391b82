// CP932 text helpers of the compiler.
#include <cstdint>
#include <string>
#include <string_view>

#include "script/compile_internal.h"

namespace orvo::compiler {

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (size_t i = 0; i < out.size(); ++i) {
    const auto c = static_cast<uint8_t>(out[i]);
    if (IsCp932LeadByte(c)) {
      ++i;  // the trail byte may look like a letter
    } else if (c >= 'a' && c <= 'z') {
      out[i] = static_cast<char>(c - 'a' + 'A');
    }
  }
  return out;
}

size_t FindChar(std::string_view text, char c, size_t from) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (i >= from && text[i] == c) return i;
    if (IsCp932LeadByte(static_cast<uint8_t>(text[i]))) ++i;
  }
  return std::string_view::npos;
}

size_t FindText(std::string_view text, std::string_view pattern, size_t from) {
  if (pattern.empty()) return from <= text.size() ? from : std::string_view::npos;
  for (size_t i = 0; i + pattern.size() <= text.size(); ++i) {
    if (i >= from && text.compare(i, pattern.size(), pattern) == 0) return i;
    if (IsCp932LeadByte(static_cast<uint8_t>(text[i]))) ++i;
  }
  return std::string_view::npos;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

std::string RemoveChars(std::string_view text, std::string_view chars) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (chars.find(c) == std::string_view::npos) out += c;
  }
  return out;
}

// ";" and "/" are below 0x40, so they never occur as trail bytes and a plain
// byte search is exact.
std::string CutComments(std::string_view text, size_t from) {
  std::string_view t = text;
  if (const size_t p = t.find(";;", from); p != std::string_view::npos) t = t.substr(0, p);
  if (t.find("://") == std::string_view::npos) {
    if (const size_t p = t.find("//", from); p != std::string_view::npos) t = t.substr(0, p);
  }
  return std::string(t);
}

std::string_view StripLeading(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  while (i < text.size() && text[i] == '\t') ++i;
  return text.substr(i);
}

int32_t LeadingDecimal(std::string_view text, size_t from) {
  uint32_t value = 0;
  for (size_t i = from; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10u + static_cast<uint32_t>(text[i] - '0');
  }
  return static_cast<int32_t>(value);
}

}  // namespace orvo::compiler
