/*
 * Turns a GameConfig into editable key = value lines and back, with both directions driven by the
 * ConfigFields table. Parsing takes one line at a time: the key is looked up in an index built
 * from that table, ReadValue picks a reader by field type, and the result goes into a local
 * GameConfig that reaches the caller only when every line has succeeded. Derived fields and the
 * default window are worked out after the last line. Texts stay CP932 inside GameConfig, and UTF-8
 * exists only in the text form.
 */
#include "state/engine/config_text.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "platform/files/cp932.h"
#include "platform/files/text_convert.h"
#include "state/engine/config_file.h"

namespace orvo {

namespace {

using platform::Cp932ToUtf8;
using platform::Utf8ToCp932;

// The keys of the message window; a text that gives none of them gets the
// default window.
constexpr std::string_view kWindowKeyHead = "textWindow0.";

// ---- Writing ----------------------------------------------------------------

// The UTF-8 form of one CP932 character, when converting it back gives the
// same bytes (a few CP932 codes share a character with another code).
bool ConvertsBothWays(std::string_view cp932, std::string* utf8) {
  *utf8 = Cp932ToUtf8(cp932);
  // These three bytes are U+FFFD, the replacement character, so the code had no usable mapping.
  if (utf8->find("\xEF\xBF\xBD") != std::string::npos) return false;
  std::optional<std::string> back = Utf8ToCp932(*utf8);
  return back && *back == cp932;
}

// Takes an unsigned char so that bytes from 0x80 up are not sign-extended; 0x0A gives \x0A.
std::string HexByte(unsigned char c) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
  return buffer;
}

// Control bytes are written as escapes, so a newline inside a stored text cannot split its line in
// the output.
std::string QuoteText(std::string_view cp932) {
  std::string out = "\"";
  for (size_t i = 0; i < cp932.size();) {
    unsigned char c = static_cast<unsigned char>(cp932[i]);
    if (c >= 0x20 && c < 0x7F) {
      if (c == '"' || c == '\\') out += '\\';
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    // When a character does not survive the round trip, only its first byte is escaped and the
    // next one is examined afresh. A failing pair 0x81 0x41 comes out as \x81A, which reads back
    // as the same two bytes because the reader takes exactly two hex digits.
    const size_t length = cp932::CharBytes(cp932, i);
    std::string utf8;
    if (c >= 0x80 && ConvertsBothWays(cp932.substr(i, length), &utf8)) {
      out += utf8;
      i += length;
    } else {
      out += HexByte(c);
      ++i;
    }
  }
  return out + "\"";
}

// U32 values are written in hex, padded to six digits up to 0xFFFFFF and to eight above: 255 gives
// 0x0000FF. The int64_t parameter carries both int32 and uint32 values without changing their
// sign.
std::string FormatNumber(const ConfigField& f, int64_t value) {
  if (f.type != ConfigFieldType::U32) return std::to_string(value);
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, value > 0xFFFFFF ? "0x%08llX" : "0x%06llX",
                static_cast<unsigned long long>(value));
  return buffer;
}

std::string FormatRect(const ScreenElement& e) {
  return std::to_string(e.x1) + ", " + std::to_string(e.y1) + ", " + std::to_string(e.x2) + ", " +
         std::to_string(e.y2);
}

// ---- Reading ----------------------------------------------------------------

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The result is a view into the caller's characters. A carriage return is not blank here;
// ParseConfigText removes it beforehand.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The read position that ReadList shares with its item readers: each reader leaves pos just after
// its item, and ReadList goes on from there.
struct Cursor {
  std::string_view text;
  size_t pos = 0;
  void SkipBlanks() {
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
  }
  // Moves past blanks first, so after a false result text[pos] is a valid, non-blank character
  // that callers may index.
  bool AtEnd() {
    SkipBlanks();
    return pos >= text.size();
  }
};

// The code point at the start of `utf8`, for messages; -1 when not UTF-8.
long DecodeCodePoint(std::string_view utf8) {
  if (utf8.empty()) return -1;
  unsigned char c = static_cast<unsigned char>(utf8[0]);
  // The lead byte's high bits give the length; a stray continuation byte gives 0 and is refused.
  int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (length == 0 || utf8.size() < static_cast<size_t>(length)) return -1;
  // The mask keeps the lead byte's payload bits, 0x0F for three bytes. E3 81 82 gives 3, 1 and 2,
  // joined six bits at a time into U+3042.
  long cp = length == 1 ? c : c & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    unsigned char t = static_cast<unsigned char>(utf8[i]);
    if ((t & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (t & 0x3F);
  }
  return cp;
}

// Converts a run of UTF-8 and appends it; on failure *cp932 is left as it was and *error is set.
bool AppendUtf8(std::string_view utf8, std::string* cp932, std::string* error) {
  if (utf8.empty()) return true;
  // A stored text ends at its first NUL, so one inside would cut it short.
  if (utf8.find('\0') != std::string_view::npos) {
    *error = "a text cannot hold a NUL byte";
    return false;
  }
  size_t bad = 0;
  std::optional<std::string> converted = Utf8ToCp932(utf8, &bad);
  if (converted) {
    *cp932 += *converted;
    return true;
  }
  // An offset at or past the end has no character to name, so the message falls back to the
  // invalid UTF-8 one.
  long cp = bad < utf8.size() ? DecodeCodePoint(utf8.substr(bad)) : -1;
  char buffer[64];
  if (cp < 0) {
    std::snprintf(buffer, sizeof buffer, "the text is not valid UTF-8");
  } else {
    std::snprintf(buffer, sizeof buffer, "character U+%04lX has no CP932 form", cp);
  }
  *error = buffer;
  return false;
}

// Also serves decimal input: ReadNumber refuses a digit that is not below its base.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ReadQuoted(Cursor* in, std::string* cp932, std::string* error) {
  in->SkipBlanks();
  if (in->pos >= in->text.size() || in->text[in->pos] != '"') {
    *error = "expected a text in double quotes";
    return false;
  }
  ++in->pos;
  // Ordinary characters collect here, since a multi-byte character must be converted whole; \xHH
  // bytes bypass the conversion.
  std::string pending;  // UTF-8 not yet converted
  while (in->pos < in->text.size()) {
    char c = in->text[in->pos++];
    if (c == '"') return AppendUtf8(pending, cp932, error);
    if (c != '\\') {
      pending += c;
      continue;
    }
    // A backslash as the very last character ends up as the missing closing quote error.
    if (in->pos >= in->text.size()) break;
    char e = in->text[in->pos++];
    if (e == '"' || e == '\\') {
      pending += e;
    } else if (e == 'x' && in->pos + 2 <= in->text.size() && HexDigit(in->text[in->pos]) >= 0 &&
               HexDigit(in->text[in->pos + 1]) >= 0) {
      int byte = HexDigit(in->text[in->pos]) * 16 + HexDigit(in->text[in->pos + 1]);
      in->pos += 2;
      if (byte == 0) {
        *error = "a text cannot hold a NUL byte";
        return false;
      }
      // The characters before the escape must be converted and appended first, or the raw byte
      // would land ahead of them.
      if (!AppendUtf8(pending, cp932, error)) return false;
      pending.clear();
      *cp932 += static_cast<char>(byte);
    } else {
      *error = std::string("unknown escape \\") + e + " (use \\\", \\\\ or \\xHH)";
      return false;
    }
  }
  *error = "the text has no closing quote";
  return false;
}

// The token runs to the next comma or blank. A sign may precede the 0x, so -0x10 reads as -16.
bool ReadNumber(Cursor* in, int64_t* value, std::string* error) {
  in->SkipBlanks();
  size_t start = in->pos;
  while (in->pos < in->text.size() && in->text[in->pos] != ',' && !IsBlank(in->text[in->pos])) {
    ++in->pos;
  }
  std::string_view token = in->text.substr(start, in->pos - start);
  std::string_view digits = token;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  int base = 10;
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    base = 16;
    digits.remove_prefix(2);
  }
  int64_t v = 0;
  bool ok = !digits.empty();
  for (char c : digits) {
    int d = HexDigit(c);
    // The limit is tested before multiplying, so v stays below about 2^45 and cannot overflow. It
    // lies far above the U32 range, so InRange still reports values that are merely too large.
    if (d < 0 || d >= base || v > (int64_t{1} << 40)) {
      ok = false;
      break;
    }
    v = v * base + d;
  }
  if (!ok) {
    *error = token.empty() ? "a number is missing" : "'" + std::string(token) + "' is not a number";
    return false;
  }
  *value = negative ? -v : v;
  return true;
}

// Items separated by commas; `readItem` reads one.
template <typename ReadItem>
bool ReadList(Cursor* in, int maxItems, int minItems, ReadItem readItem, std::string* error) {
  int items = 0;
  while (true) {
    // Tested before each read, so a comma after the last permitted value reports too many values.
    // With room left, a trailing comma makes readItem run on nothing and fail.
    if (items == maxItems) {
      *error = "more than " + std::to_string(maxItems) + " values";
      return false;
    }
    if (!readItem(items)) return false;
    ++items;
    if (in->AtEnd()) break;
    if (in->text[in->pos] != ',') {
      *error = "expected ',' between values";
      return false;
    }
    ++in->pos;
  }
  if (items < minItems) {
    *error = "expected " + std::to_string(minItems) + " values, found " + std::to_string(items);
    return false;
  }
  return true;
}

// A value must fit both the stored type and the engine's limit, and each has its own message. For
// a U8 field with usableHigh 100, 200 is above 100, while 300 is out of range 0..255.
bool InRange(const ConfigField& f, int64_t v, std::string* error) {
  int64_t low = 0, high = 0;
  switch (f.type) {
    case ConfigFieldType::U8:
      high = 255;
      break;
    case ConfigFieldType::I8:
      low = -128, high = 127;
      break;
    case ConfigFieldType::U16:
      high = 65535;
      break;
    case ConfigFieldType::U32:
      high = 0xFFFFFFFFll;
      break;
    default:
      low = -32768, high = 32767;
      break;  // I16 and rectangles
  }
  if (v >= low && v <= high && (f.usableHigh < 0 || v <= f.usableHigh)) return true;
  if (f.usableHigh >= 0 && v > f.usableHigh && v <= high) {
    *error = std::to_string(v) + " is above " + std::to_string(f.usableHigh) +
             ", the largest the engine can use";
    return false;
  }
  *error =
      std::to_string(v) + " is out of range " + std::to_string(low) + ".." + std::to_string(high);
  return false;
}

// Counts CP932 bytes, not characters. A text may fill the field exactly, as it needs no NUL then.
bool CheckTextSize(const ConfigField& f, const std::string& cp932, std::string* error) {
  if (cp932.size() <= f.textSize) return true;
  *error = "the text takes " + std::to_string(cp932.size()) + " bytes; the field holds " +
           std::to_string(f.textSize);
  return false;
}

// One value line for item `item` of `f` (-1: every item of the field).
bool ReadValue(const ConfigField& f, int item, std::string_view value, GameConfig* c,
               std::string* error) {
  Cursor in{value};
  switch (f.type) {
    case ConfigFieldType::Rect: {
      // Gathered in a local array so the element changes only after all four numbers have passed.
      int16_t v[4];
      bool ok = ReadList(
          &in, 4, 4,
          [&](int i) {
            int64_t n = 0;
            if (!ReadNumber(&in, &n, error) || !InRange(f, n, error)) return false;
            v[i] = static_cast<int16_t>(n);
            return true;
          },
          error);
      if (!ok) return false;
      ScreenElement& e = f.rects(*c)[item];
      e.x1 = v[0], e.y1 = v[1], e.x2 = v[2], e.y2 = v[3];
      return true;
    }
    case ConfigFieldType::Text: {
      std::string* texts = f.texts(*c);
      // A field holding one text may be written without quotes. The trimmed value is then taken
      // literally: commas and backslashes belong to the text, and an empty value gives an empty
      // text.
      if (f.count == 1 && (in.AtEnd() || in.text[in.pos] != '"')) {
        std::string cp932;
        if (!AppendUtf8(Trim(value), &cp932, error) || !CheckTextSize(f, cp932, error)) {
          return false;
        }
        texts[0] = std::move(cp932);
        return true;
      }
      // Fewer items than the field holds are accepted; the rest keep what the GameConfig already
      // had.
      return ReadList(
          &in, f.count, 1,
          [&](int i) {
            std::string cp932;
            if (!ReadQuoted(&in, &cp932, error) || !CheckTextSize(f, cp932, error)) return false;
            texts[i] = std::move(cp932);
            return true;
          },
          error);
    }
    default:
      return ReadList(
          &in, f.count, 1,
          [&](int i) {
            int64_t n = 0;
            if (!ReadNumber(&in, &n, error) || !InRange(f, n, error)) return false;
            // U32 fields have their own accessor because their upper half does not fit the int32
            // that numbers uses.
            if (f.type == ConfigFieldType::U32) {
              f.words(*c)[i] = static_cast<uint32_t>(n);
            } else {
              f.numbers(*c)[i] = static_cast<int32_t>(n);
            }
            return true;
          },
          error);
  }
}

// The field pointer refers into the ConfigFields table, which must outlive the index.
struct KeyEntry {
  std::string key;
  const ConfigField* field;
  int item;  // -1: the whole field
};

// Rectangles get one key per item, other fields one key for their whole list. std::less<> lets
// ParseConfigText search with a string_view without building a string.
std::map<std::string, KeyEntry, std::less<>> AllKeys() {
  std::map<std::string, KeyEntry, std::less<>> keys;
  for (const ConfigField& f : ConfigFields()) {
    if (f.type == ConfigFieldType::Heading) continue;
    if (f.type == ConfigFieldType::Rect) {
      for (int i = 0; i < f.count; ++i) keys[ConfigItemKey(f, i)] = {ConfigItemKey(f, i), &f, i};
    } else {
      keys[std::string(f.key)] = {std::string(f.key), &f, -1};
    }
  }
  return keys;
}

}  // namespace

std::string FormatConfigText(const GameConfig& config) {
  // The accessors only hand out a field's address; nothing is changed here.
  GameConfig& c = const_cast<GameConfig&>(config);
  std::string out = "# _CONFIG.OVD as text (orvo config build FILE OUT makes the file)\n";
  for (const ConfigField& f : ConfigFields()) {
    if (f.type == ConfigFieldType::Heading) {
      out += "\n# " + std::string(f.key) + "\n";
      continue;
    }
    // Each rectangle takes its own line, matching the per-item keys of AllKeys.
    if (f.type == ConfigFieldType::Rect) {
      for (int i = 0; i < f.count; ++i) {
        out += ConfigItemKey(f, i) + " = " + FormatRect(f.rects(c)[i]) + "\n";
      }
      continue;
    }
    std::string value;
    for (int i = 0; i < f.count; ++i) {
      if (i > 0) value += ", ";
      if (f.type == ConfigFieldType::Text) {
        value += QuoteText(f.texts(c)[i]);
      } else if (f.type == ConfigFieldType::U32) {
        value += FormatNumber(f, f.words(c)[i]);
      } else {
        value += FormatNumber(f, f.numbers(c)[i]);
      }
    }
    out += std::string(f.key) + " = " + value + "\n";
  }
  return out;
}

bool ParseConfigText(std::string_view text, std::string_view fileName, GameConfig* out,
                     std::string* error) {
  // Built on the first call and kept; the views in seen point at its key strings.
  static const std::map<std::string, KeyEntry, std::less<>> keys = AllKeys();
  GameConfig c;
  std::set<std::string_view> seen;
  // Skips a UTF-8 byte order mark, which would otherwise become part of the first key.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  int lineNumber = 0;
  auto fail = [&](const std::string& message) {
    *error = std::string(fileName) + ":" + std::to_string(lineNumber) + ": " + message;
    return false;
  };
  while (!text.empty()) {
    ++lineNumber;
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = Trim(line);
    // Comment marks count only at the start of a line: "key = 5 # x" on a number field fails with
    // "expected ',' between values".
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;

    // Splits at the first '=', so a text value may contain more of them.
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) return fail("expected KEY = VALUE");
    std::string_view key = Trim(line.substr(0, eq));
    auto found = keys.find(key);
    if (found == keys.end()) return fail("unknown key '" + std::string(key) + "'");
    const KeyEntry* entry = &found->second;
    if (!seen.insert(entry->key).second) return fail("'" + entry->key + "' is given twice");
    std::string message;
    if (!ReadValue(*entry->field, entry->item, line.substr(eq + 1), &c, &message)) {
      return fail(entry->key + ": " + message);
    }
  }
  // Must come before the default window, which is computed from the screen and font sizes in c.
  ApplyConfigRules(&c);
  // A single window key turns off the whole default, so a window given in part is not filled in.
  const bool windowGiven = std::any_of(seen.begin(), seen.end(), [](std::string_view key) {
    return key.substr(0, kWindowKeyHead.size()) == kWindowKeyHead;
  });
  if (!windowGiven) SetDefaultMessageWindow(&c);
  *out = std::move(c);
  return true;
}

// At 640x480 with no font size: font 24, margin 20, width 600, text area 552, 21 characters per
// line at pitch 26, height 3 * 36 + 2 * 20 = 148, and y = 480 - 148 - 10 = 322.
void SetDefaultMessageWindow(GameConfig* c) {
  const int w = c->screenWidth, h = c->screenHeight;
  // The clamp takes effect on small and large screens: height 240 gives 16 rather than 12, and
  // 1080 gives 48 rather than 54.
  if (c->fontSize == 0) c->fontSize = std::clamp(h / 20, 16, 48);
  const int font = c->fontSize;
  const int margin = w / 32;
  TextWindowLayout& t = c->textWindow[0];
  t.charPitch = font + 2;
  t.linePitch = font * 3 / 2;
  t.rowsPerPage = 3;
  t.width = w - 2 * margin;
  t.textOffsetX = font;
  t.textOffsetY = font * 5 / 6;
  t.textAreaWidth = t.width - 2 * t.textOffsetX;
  // Integer division drops a partial character, so a line does not run past the text area.
  t.charsPerLine = t.textAreaWidth / t.charPitch;
  t.textAreaHeight = t.rowsPerPage * t.linePitch;
  t.height = t.textAreaHeight + 2 * t.textOffsetY;
  t.x = margin;
  t.y = h - t.height - margin / 2;
  NamePlateLayout& plate = c->namePlate;
  // Either size being set leaves the whole plate untouched.
  if (plate.imageWidth == 0 && plate.imageHeight == 0) {
    // A plate over the window's left end, room for eight characters.
    plate.imageWidth = font * 8;
    plate.imageHeight = font + 8;
    plate.offsetX = font / 2;
    // Negative, to lift the plate above the window's top with a gap of 4: a plate 32 high gets
    // -36.
    plate.offsetY = -(plate.imageHeight + 4);
    plate.nameX = font / 2;
    plate.nameY = 4;
  }
}

}  // namespace orvo
