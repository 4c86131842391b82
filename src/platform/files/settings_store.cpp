/*
 * Keeps settings as INI text behind an in-memory cache of parsed files. Reads and writes both go
 * through LocateSettings for the file and section, then Load for the parsed document, then
 * FindValue for the line. A write edits a copy, formats the whole document, replaces the file and
 * only then updates the cache, so cache and disk stay in step. Text is UTF-8 inside documents and
 * files, and is converted from or to CP932 at the public functions.
 */
#include "platform/files/settings_store.h"

#include <sys/stat.h>

#include <charconv>
#include <cstdlib>
#include <map>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/files/files.h"
#include "platform/files/text_convert.h"

namespace orvo::platform {

namespace fs = std::filesystem;

namespace {

// One line of an INI file. Value lines have a name; every other line
// (comment, blank, anything unreadable) is kept verbatim in `raw`.
struct IniLine {
  std::string name;
  std::string value;
  std::string raw;
  bool isValue = false;
};

struct IniSection {
  std::string name;
  bool hasHeader = false;  // false only for the lines before the first header
  std::vector<IniLine> lines;
};

struct IniDocument {
  std::vector<IniSection> sections;
  bool unreadable = false;  // exists but could not be read: never overwrite
};

// 4 MiB, the limit handed to ReadWholeFile. A read that fails marks the document unreadable, which
// blocks writes to it.
constexpr uint64_t kMaxSettingsFileBytes = 4u << 20;

fs::path overrideFile;
// Keyed by path, so changing the override needs no clearing. Map nodes do not move, so the
// references Load returns survive later loads and end only with ResetSettingsStore.
std::map<fs::path, IniDocument> loaded;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Folds ASCII letters only. Bytes of multi-byte UTF-8 characters lie outside a to z, so they must
// match exactly.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// Accepts any text: a line that is neither header nor value is kept in `raw`. Sections stay in
// file order and repeated ones are not merged. The first section is the headerless one and is
// present even for empty text, so there is always a section to append lines to.
IniDocument ParseIni(std::string_view text) {
  IniDocument doc;
  doc.sections.push_back({});
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string_view body = Trim(line);
    // The name runs to the last ']' on the line, so "[a]b]" names the section "a]b".
    if (body.size() >= 2 && body.front() == '[' && body.find(']') != std::string_view::npos) {
      body.remove_prefix(1);
      body = Trim(body.substr(0, body.rfind(']')));
      doc.sections.push_back({std::string(body), true, {}});
      continue;
    }
    IniLine entry;
    entry.raw = std::string(line);
    size_t eq = body.find('=');
    bool comment = body.empty() || body.front() == ';' || body.front() == '#';
    // The first '=' splits the line, so "a=b=c" is the value "b=c" under "a". A line with nothing
    // before its '=' stays raw.
    if (!comment && eq != std::string_view::npos && !Trim(body.substr(0, eq)).empty()) {
      entry.isValue = true;
      entry.name = std::string(Trim(body.substr(0, eq)));
      std::string_view value = Trim(body.substr(eq + 1));
      // Takes off exactly one pair of quotes, the reverse of FormatValue. The length test keeps a
      // value that is a single quote character whole.
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
      }
      entry.value = std::string(value);
    }
    doc.sections.back().lines.push_back(std::move(entry));
  }
  return doc;
}

// Quotes just those values that ParseIni would otherwise alter. A value stored as "a" with its own
// quotes is written as ""a"", and parsing removes the outer pair and gives the original back.
std::string FormatValue(std::string_view value) {
  bool quote =
      !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) ||
                         (value.size() >= 2 && value.front() == '"' && value.back() == '"'));
  return quote ? "\"" + std::string(value) + "\"" : std::string(value);
}

// Value lines come out in the normal form name=value whatever their spacing was; other lines come
// out as read. Line ends become a bare newline.
std::string FormatIni(const IniDocument& doc) {
  std::string out;
  for (const IniSection& section : doc.sections) {
    if (section.hasHeader) out += "[" + section.name + "]\n";
    for (const IniLine& line : section.lines) {
      out += line.isValue ? line.name + "=" + FormatValue(line.value) : line.raw;
      out += '\n';
    }
  }
  return out;
}

// Parses a file once and serves the cached document from then on. A missing file is cached too, as
// an empty document, so changes made on disk by others are not seen until ResetSettingsStore.
IniDocument& Load(const fs::path& file) {
  auto it = loaded.find(file);
  if (it != loaded.end()) return it->second;
  IniDocument doc;
  std::error_code ec;
  // Looks at the link itself, so a dangling link counts as existing. Its read then fails and the
  // document becomes unreadable instead of passing for an empty one.
  if (fs::exists(fs::symlink_status(file, ec))) {
    std::vector<uint8_t> bytes;
    if (ReadWholeFile(file, &bytes, kMaxSettingsFileBytes)) {
      doc = ParseIni(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } else {
      doc.unreadable = true;
    }
  }
  if (doc.sections.empty()) doc.sections.push_back({});
  return loaded.emplace(file, std::move(doc)).first->second;
}

// Section and value names must not change the meaning of the INI line they
// are written on.
std::string SafeIniName(std::string_view cp932, bool isSection) {
  std::string name = Cp932ToUtf8(cp932);
  for (size_t i = 0; i < name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    // Control characters could break the line, '=' would end a value name early, and a leading
    // '[', ';' or '#' would turn the line into a header or comment. Each such byte becomes '_', so
    // the value name "a=b" is stored as "a_b".
    bool bad = c < 0x20 || c == 0x7F ||
               (isSection ? (c == '[' || c == ']') : (c == '=' || (i == 0 && c == '[')));
    if (i == 0 && (c == ';' || c == '#')) bad = true;
    if (bad) name[i] = '_';
  }
  std::string trimmed(Trim(name));
  return trimmed.empty() ? "_" : trimmed;
}

fs::path SettingsFolder() { return UserFolder("XDG_CONFIG_HOME", ".config"); }

// Searches every section of that name, so a value is found even when the file repeats the header;
// the first match in file order wins. The pointer leads into `doc` and is good only until its
// lines or sections change.
IniLine* FindValue(IniDocument& doc, std::string_view section, std::string_view name) {
  for (IniSection& s : doc.sections) {
    if (!s.hasHeader || !SameIgnoringCase(s.name, section)) continue;
    for (IniLine& line : s.lines) {
      if (line.isValue && SameIgnoringCase(line.name, name)) return &line;
    }
  }
  return nullptr;
}

// Gives nullopt both for a value that is absent and for one CP932 cannot hold, so callers use
// their fallback in either case.
std::optional<std::string> ReadRaw(std::string_view key, std::string_view section,
                                   std::string_view name) {
  SettingsLocation where = LocateSettings(key, section);
  if (where.file.empty()) return std::nullopt;
  IniLine* line = FindValue(Load(where.file), where.section, SafeIniName(name, false));
  if (!line) return std::nullopt;
  return Utf8ToCp932(line->value);
}

// Only the last folder gets mode 0700; missing parents get the default mode. The final check
// accepts a folder that another process made between the first test and mkdir.
bool MakeFolder(const fs::path& folder) {
  std::error_code ec;
  if (fs::is_directory(folder, ec)) return true;
  fs::create_directories(folder.parent_path(), ec);
  if (mkdir(folder.c_str(), 0700) == 0) return true;
  return fs::is_directory(folder, ec);
}

}  // namespace

// "Software\Dovrasoft" -> "Dovrasoft": the key path as one safe component.
std::string SettingsKeyComponent(std::string_view key) {
  constexpr std::string_view kPrefix = "Software\\";
  if (key.size() >= kPrefix.size() && SameIgnoringCase(key.substr(0, kPrefix.size()), kPrefix)) {
    key.remove_prefix(kPrefix.size());
  }
  // Shortened at a character boundary first, so that SafeFileComponent's own
  // length cap never cuts a UTF-8 sequence.
  std::string utf8 = Cp932ToUtf8(key);
  constexpr size_t kMaxNameBytes = 150;
  if (utf8.size() > kMaxNameBytes) {
    // Steps back while the first byte to be dropped is a continuation byte. With 149 ASCII bytes
    // followed by a three-byte character, byte 150 is a continuation, so the cut moves to 149 and
    // drops the whole character.
    size_t cut = kMaxNameBytes;
    while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80) --cut;
    utf8.resize(cut);
  }
  std::string name = SafeFileComponent(utf8);
  return name.empty() ? "_" : name;
}

void SetSettingsFile(const fs::path& file) { overrideFile = file; }

void ResetSettingsStore() { loaded.clear(); }

SettingsLocation LocateSettings(std::string_view key, std::string_view section) {
  SettingsLocation where;
  if (!overrideFile.empty()) {
    where.file = overrideFile;
    where.section = SettingsKeyComponent(key) + "/" + SafeIniName(section, true);
    return where;
  }
  fs::path folder = SettingsFolder();
  if (folder.empty()) return where;
  // Keys, like the registry's, ignore letter case: an existing file spelled
  // differently is the same key.
  std::string fileName = SettingsKeyComponent(key) + ".ini";
  where.file = folder / fileName;
  std::error_code ec;
  // The folder is scanned only when the exact spelling is absent. If the scan finds nothing, or
  // the folder does not exist, the exact spelling stays and a write creates it.
  if (!fs::exists(fs::symlink_status(where.file, ec))) {
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      if (SameIgnoringCase(it->path().filename().string(), fileName)) where.file = it->path();
    }
  }
  where.section = SafeIniName(section, true);
  return where;
}

std::string ReadSettingString(std::string_view key, std::string_view section, std::string_view name,
                              std::string_view fallback) {
  std::optional<std::string> value = ReadRaw(key, section, name);
  return value ? *value : std::string(fallback);
}

int32_t ReadSettingInt(std::string_view key, std::string_view section, std::string_view name,
                       int32_t fallback) {
  std::optional<std::string> value = ReadRaw(key, section, name);
  if (!value) return fallback;
  std::string_view text = Trim(*value);
  // from_chars takes a minus sign but no plus sign, so "+5" needs its sign removed first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int32_t number = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // The whole text must be the number: "12x" stops early and 4294967296 is out of range, and both
  // give the fallback.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return fallback;
  return number;
}

bool WriteSettingString(std::string_view key, std::string_view section, std::string_view name,
                        std::string_view value) {
  // A line break would end the value and start another INI line. CP932 trail bytes are 0x40 or
  // higher, so this byte search cannot hit half of a character.
  if (value.find_first_of("\r\n") != std::string_view::npos) return false;
  SettingsLocation where = LocateSettings(key, section);
  if (where.file.empty()) return false;
  IniDocument& current = Load(where.file);
  if (current.unreadable) return false;

  // Change a copy, so that a failed write leaves the cached file as on disk.
  IniDocument changed = current;
  std::string valueName = SafeIniName(name, false);
  std::string text = Cp932ToUtf8(value);
  if (IniLine* line = FindValue(changed, where.section, valueName)) {
    line->value = text;
  } else {
    IniSection* target = nullptr;
    // With repeated headers the last one receives the new value; FindValue looks through them all,
    // so it is found again.
    for (IniSection& s : changed.sections) {
      if (s.hasHeader && SameIgnoringCase(s.name, where.section)) target = &s;
    }
    if (!target) target = &changed.sections.emplace_back(IniSection{where.section, true, {}});
    // After the section's last value, so trailing comments stay below it.
    auto at = target->lines.end();
    while (at != target->lines.begin() && !(at - 1)->isValue) --at;
    // In a section without values the search above ends at the top, so the new line goes directly
    // under the header.
    IniLine entry;
    entry.isValue = true;
    entry.name = valueName;
    entry.value = text;
    target->lines.insert(at, std::move(entry));
  }

  std::string bytes = FormatIni(changed);
  // An override file gets its parents with default modes, and a failure there is left for the
  // write below to report. The store's own folder is made private through MakeFolder.
  if (!overrideFile.empty() && where.file.has_parent_path()) {
    std::error_code ec;
    fs::create_directories(where.file.parent_path(), ec);
  } else if (overrideFile.empty() && !MakeFolder(where.file.parent_path())) {
    return false;
  }
  if (!WriteFileAtomic(where.file, bytes.data(), bytes.size())) return false;
  // `current` refers to the cache entry itself, so this assignment is what makes the new value
  // visible to later reads.
  current = std::move(changed);
  return true;
}

bool WriteSettingInt(std::string_view key, std::string_view section, std::string_view name,
                     int32_t value) {
  return WriteSettingString(key, section, name, std::to_string(value));
}

}  // namespace orvo::platform
