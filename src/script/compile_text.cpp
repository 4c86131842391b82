// CP932 text helpers of the compiler.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "script/compile_internal.h"

namespace orvo::compiler {

namespace {

constexpr uint64_t kEveryByte = 0x0101010101010101u;
constexpr uint64_t kHighBits = 0x8080808080808080u;

// Eight single-byte characters (no byte has its high bit set) upper-cased at
// once: a byte gets 0x20 taken off when it lies in 'a'..'z'.
uint64_t UpperEight(uint64_t w) {
  const uint64_t fromA = (w + (0x80 - 'a') * kEveryByte) & kHighBits;
  const uint64_t pastZ = (w + (0x80 - 'z' - 1) * kEveryByte) & kHighBits;
  return w ^ ((fromA & ~pastZ) >> 2);
}

}  // namespace

void UpperAsciiInto(std::string_view text, std::string* out) {
  out->resize(text.size());
  char* to = out->data();
  const char* from = text.data();
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    // Runs of single-byte characters go eight at a time; i always stands on
    // a character's first byte, and a lead byte has its high bit set.
    if (i + 8 <= n) {
      uint64_t w;
      std::memcpy(&w, from + i, 8);
      if ((w & kHighBits) == 0) {
        w = UpperEight(w);
        std::memcpy(to + i, &w, 8);
        i += 8;
        continue;
      }
    }
    const auto c = static_cast<uint8_t>(from[i]);
    if (IsCp932LeadByte(c)) {
      to[i] = from[i];
      if (++i < n) to[i] = from[i];  // the trail byte may look like a letter
    } else {
      to[i] = static_cast<char>(static_cast<unsigned>(c - 'a') < 26u ? c - 'a' + 'A' : c);
    }
    ++i;
  }
}

std::string UpperAscii(std::string_view text) {
  std::string out;
  UpperAsciiInto(text, &out);
  return out;
}

bool StartsWithUpper(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    const auto c = static_cast<uint8_t>(text[i]);
    if (IsCp932LeadByte(c)) {
      // Both bytes as they are; a prefix ending on the lead byte compares it
      // alone.
      if (prefix[i] != text[i]) return false;
      if (++i < prefix.size() && prefix[i] != text[i]) return false;
    } else if (static_cast<uint8_t>(prefix[i]) !=
               (c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c)) {
      return false;
    }
  }
  return true;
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

int32_t LeadingDecimal(std::string_view text, size_t from) {
  uint32_t value = 0;
  for (size_t i = from; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10u + static_cast<uint32_t>(text[i] - '0');
  }
  return static_cast<int32_t>(value);
}

}  // namespace orvo::compiler
