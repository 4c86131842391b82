/*
 * Splits text lines into fields by walking past the separators, reads numbers out of them, and
 * respells folder names as the file system has them. The field getters skip the blanks before the
 * line, find where field n starts and copy up to the next separator; FieldNumber passes that text
 * on to ParseNumber. NormalizeFolder wraps LongPathName, which drops a trailing separator, and
 * puts it back. Nothing is kept between calls.
 */
#include "fields/line_fields.h"

#include <filesystem>
#include <system_error>
#include "platform/files/cp932.h"

namespace orvo {

namespace {

bool IsSeparator(char c) { return c == ',' || c == ':'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view SkipBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

// Where field n starts: its text runs from there to the next separator.
// npos when fewer than n separators exist.
size_t FieldStart(std::string_view line, int n) {
  // A negative n counts as a missing field. For "KEY:a,b" and n = 2 the walk passes ":" at 3 and
  // "," at 5 and returns 6.
  if (n < 0) return std::string_view::npos;
  size_t pos = 0;
  for (int passed = 0; passed < n; ++passed) {
    while (pos < line.size() && !IsSeparator(line[pos])) ++pos;
    // Only running out of text before a separator means missing. In "A," field 1 starts at 2, the
    // line's length, and is an empty field, which FieldTextOrEol tests for separately.
    if (pos >= line.size()) return std::string_view::npos;
    ++pos;
  }
  return pos;
}

std::string FieldAt(std::string_view line, size_t start) {
  size_t end = start;
  while (end < line.size() && !IsSeparator(line[end])) ++end;
  return std::string(line.substr(start, end - start));
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperAsciiLetter(a[i]) != UpperAsciiLetter(b[i])) return false;
  }
  return true;
}

}  // namespace

std::string FieldText(std::string_view line, int n) {
  line = SkipBlanks(line);
  size_t start = FieldStart(line, n);
  return start == std::string_view::npos ? std::string() : FieldAt(line, start);
}

std::string FieldTextOrEol(std::string_view line, int n) {
  static constexpr std::string_view kEol = "_EOL_";
  // This test must come before the blanks are skipped, or a line of blanks could not be told from
  // an empty one.
  if (line.empty()) return std::string(kEol);
  line = SkipBlanks(line);
  if (line.empty()) return std::string();
  size_t start = FieldStart(line, n);
  if (start == std::string_view::npos || start >= line.size()) return std::string(kEol);
  return FieldAt(line, start);
}

int32_t FieldNumber(std::string_view line, int n) { return ParseNumber(FieldText(line, n)); }

int32_t ParseNumber(std::string_view text) {
  text = SkipBlanks(text);
  bool negative = false, hex = false;
  if (!text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  if (!text.empty() && text.front() == '$') {
    hex = true;
    text.remove_prefix(1);
  }
  uint32_t value = 0;
  for (char c : text) {
    c = UpperAsciiLetter(c);
    uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = static_cast<uint32_t>(c - 'A' + 10);
    } else {
      break;
    }
    value = value * (hex ? 16u : 10u) + digit;
  }
  // Negating in unsigned arithmetic avoids signed overflow. "-$1F" gathers 1 * 16 + 15 = 31 and
  // gives -31; "$-1" stops at the minus and gives 0.
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

std::string LongPathName(std::string_view path) {
  namespace fs = std::filesystem;
  if (path.size() == 2 && path[1] == ':') return {UpperAsciiLetter(path[0]), ':'};
  if (path.empty() || (path.front() != '\\' && path.front() != '/')) return std::string(path);

  fs::path current = "/";
  std::string result;
  size_t pos = 0;
  while (pos < path.size()) {
    size_t end = path.find_first_of("\\/", pos);
    if (end == std::string_view::npos) end = path.size();
    std::string_view component = path.substr(pos, end - pos);
    pos = end + 1;
    if (component.empty()) continue;
    std::string name(component);
    std::error_code ec;
    // The folder is searched only when the exact spelling is absent, so an exact match wins over
    // names that differ in case.
    if (component != "." && component != ".." &&
        !fs::exists(fs::symlink_status(current / name, ec))) {
      bool found = false;
      for (fs::directory_iterator it(current, ec), last; !ec && it != last; it.increment(ec)) {
        std::string entry = it->path().filename().string();
        if (SameIgnoringCase(entry, component)) {
          name = entry;
          found = true;
          break;
        }
      }
      // A folder that cannot be listed ends here too, since the error code stops the loop.
      if (!found) return std::string(path);
    }
    current /= name;
    result += '\\';
    result += name;
  }
  return result.empty() ? std::string("\\") : result;
}

std::string NormalizeFolder(std::string_view path) {
  path = path.substr(0, path.find('\0'));
  if (path.empty()) return {};
  if (path.back() != '\\' && path.back() != '/') return LongPathName(path);
  std::string_view bare = path.substr(0, path.size() - 1);
  std::string folder = LongPathName(bare);
  // A path that was not found comes back as given, with its own separator.
  if (folder == bare) return std::string(path);
  // folder cannot be empty here: that needs an empty bare, which the comparison above has already
  // returned.
  if (folder.back() != '\\') folder += '\\';
  return folder;
}

}  // namespace orvo
