/*
 * Finds script files, works out how each is encoded and hands the compiler CP932 text.
 * GatherScriptSources makes the list, sorted by upper-case name; CompileSource then takes one
 * entry through reading, guessing the encoding, converting and compiling. Problems go to the
 * shared ToolReport under the source's label, so the caller learns from its counts as well as from
 * the return values.
 */
#include "tools/script_sources.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/files/files.h"
#include "platform/files/ov_archive.h"
#include "platform/files/text_convert.h"

namespace orvo {

namespace fs = std::filesystem;

namespace {

// After the call pos is the character's length in bytes, so the first pos bytes are the character
// itself, shown after its code: U+00E9 "é".
std::string CodePointText(std::string_view utf8) {
  size_t pos = 0;
  char32_t point = 0;
  if (!platform::NextCodePoint(utf8, &pos, &point)) return "an invalid UTF-8 byte";
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(point));
  return std::string(buf) + " \"" + std::string(utf8.substr(0, pos)) + "\"";
}

// Bytes of the character (or the one invalid byte) at the start of `utf8`.
size_t CharacterLength(std::string_view utf8) {
  size_t pos = 0;
  char32_t point = 0;
  // An invalid byte moves the position on by one all the same.
  (void)platform::NextCodePoint(utf8, &pos, &point);
  // At least 1, so that the caller's loop moves on whatever happens.
  return std::max<size_t>(pos, 1);
}

// UTF-8 source -> CP932. A text that converts whole is taken so (the
// compiler reads the same lines from it); otherwise it goes line by line so
// that every character without a CP932 form is reported with its line, and
// such characters become "?".
std::string ConvertUtf8Source(std::string_view text, const std::string& label, ToolReport& report) {
  // The byte order mark is an encoding sign and no part of the script, so it goes before
  // converting.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  if (std::optional<std::string> whole = platform::Utf8ToCp932(text)) return std::move(*whole);
  std::string out;
  const std::vector<std::string> lines = SplitSourceLines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view rest = lines[i];
    while (!rest.empty()) {
      size_t bad = 0;
      if (const std::optional<std::string> cp932 = platform::Utf8ToCp932(rest, &bad)) {
        out += *cp932;
        break;
      }
      // Keeps the position inside the text, so there is a character to report and skip. The loop
      // runs only while rest is not empty, so the subtraction cannot wrap.
      bad = std::min(bad, rest.size() - 1);
      if (const std::optional<std::string> head = platform::Utf8ToCp932(rest.substr(0, bad))) {
        out += *head;
      }
      Report(report, {label, static_cast<int>(i + 1), true,
                      CodePointText(rest.substr(bad)) +
                          " has no Shift-JIS (CP932) form; written as \"?\""});
      out += '?';
      // Skips the text already written and the bad character, then tries what is left: "a",
      // U+1F600, "b" comes out as "a?b" with one error, and a second bad character on the line
      // gets its own.
      rest.remove_prefix(bad + CharacterLength(rest.substr(bad)));
    }
    // Each line ends in a newline here, even a last line that had none.
    out += '\n';
  }
  return out;
}

// A folder named "x.S" is left out, and an entry whose type cannot be read counts as no source.
bool IsSourceFile(const fs::directory_entry& entry) {
  const std::string ext = entry.path().extension().string();
  std::error_code ec;
  return (ext == ".S" || ext == ".s") && entry.is_regular_file(ec);
}

}  // namespace

// The words are matched exactly, in lower case; for an unknown one *out stays as it was.
bool ParseSourceEncoding(const std::string& word, SourceReading* out) {
  if (word == "utf-8" || word == "utf8") {
    out->encoding = SourceEncoding::Utf8;
  } else if (word == "cp932" || word == "shift-jis" || word == "sjis") {
    out->encoding = SourceEncoding::Cp932;
  } else if (word == "auto") {
    out->encoding = SourceEncoding::Auto;
  } else {
    return false;
  }
  return true;
}

// Folders that do not exist are skipped without a message. A bad or doubled name is reported and
// the work goes on, so one call shows them all, while a folder that cannot be read ends it at
// once, before the sort.
bool GatherScriptSources(const std::vector<fs::path>& folders, std::vector<ScriptSource>* out,
                         ToolReport& report) {
  bool ok = true;
  for (const fs::path& folder : folders) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) continue;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      if (!IsSourceFile(*it)) continue;
      const fs::path& p = it->path();
      const std::string label = (folder / p.filename()).string();
      const std::optional<std::string> name = platform::Utf8ToCp932(p.stem().string());
      if (!name || name->empty()) {
        Report(report, {label, 0, true, "the name has no Shift-JIS (CP932) form"});
        ok = false;
        continue;
      }
      // The script's name is the file name without its extension, in upper case: "title.S" becomes
      // "TITLE".
      out->push_back({platform::UpperCaseCp932(*name), p, label});
    }
    // The walk stops both at its end and on an error; only ec tells the two apart.
    if (ec) {
      ReportToolError(report, folder.string() + ": " + ec.message());
      return false;
    }
  }
  // Sorting puts equal names side by side for the check below. Being stable, it keeps the folder
  // order among them, so the entry from the later folder is the one reported.
  std::stable_sort(out->begin(), out->end(),
                   [](const ScriptSource& a, const ScriptSource& b) { return a.name < b.name; });
  for (size_t i = 1; i < out->size(); ++i) {
    if ((*out)[i].name == (*out)[i - 1].name) {
      Report(report, {(*out)[i].label, 0, true,
                      "names the same script as " + (*out)[i - 1].label + " (names ignore case)"});
      ok = false;
    }
  }
  return ok;
}

// The name must already be CP932 in upper case, as the comparison is exact. The pointer points
// into the vector and is lost when that grows or is sorted again.
const ScriptSource* FindScript(const std::vector<ScriptSource>& sources, std::string_view name) {
  for (const ScriptSource& s : sources) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

namespace {

// The offset of the first byte with its high bit set, or the text's size;
// eight bytes a step.
size_t FirstNonAscii(std::string_view text) {
  size_t pos = 0;
  for (; pos + 8 <= text.size(); pos += 8) {
    uint64_t w;
    // memcpy reads eight bytes at any alignment; the mask then tests the high bit of each. The
    // loop after this one finds the exact byte and also covers the last few.
    std::memcpy(&w, text.data() + pos, 8);
    if (w & 0x8080808080808080u) break;
  }
  while (pos < text.size() && static_cast<uint8_t>(text[pos]) < 0x80) ++pos;
  return pos;
}

}  // namespace

// Answers the 1-based line of the first character beyond ASCII, or 0 when there is none or when
// the text is not valid UTF-8 throughout.
int FirstUtf8Line(std::string_view text) {
  // An ASCII text holds no UTF-8 line; up to the first other byte only the
  // line breaks count.
  size_t pos = FirstNonAscii(text);
  if (pos == text.size()) return 0;
  int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + pos, '\n'));
  int found = 0;
  char32_t point = 0;
  while (pos < text.size()) {
    const auto c = static_cast<uint8_t>(text[pos]);
    if (c < 0x80) {
      if (c == '\n') ++line;
      ++pos;
      continue;
    }
    // One invalid sequence settles it for the whole text, even after valid characters were found.
    if (!platform::NextCodePoint(text, &pos, &point)) return 0;
    if (found == 0) found = line;
  }
  return found;
}

// Tries the text as a whole first and looks at single lines only when it is not valid UTF-8. ASCII
// text without a byte order mark keeps the guess's initial values.
EncodingGuess GuessEncoding(std::string_view text) {
  EncodingGuess guess;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") {
    guess.utf8 = true;
    text.remove_prefix(3);
  }
  if (FirstNonAscii(text) == text.size()) return guess;
  if (FirstUtf8Line(text) > 0) {
    guess.utf8 = true;
    return guess;
  }
  // Not UTF-8 as a whole: CP932, unless some lines are plainly UTF-8.
  guess.utf8 = false;
  const std::vector<std::string_view> lines = [&] {
    std::vector<std::string_view> out;
    size_t from = 0;
    while (from <= text.size()) {
      const size_t end = text.find('\n', from);
      out.push_back(text.substr(from, end == std::string_view::npos ? end : end - from));
      if (end == std::string_view::npos) break;
      from = end + 1;
    }
    return out;
  }();
  int firstKind = -1;  // 1 UTF-8, 0 not
  bool strongUtf8 = false, notUtf8 = false;
  int firstDiffering = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    // ASCII lines fit either encoding and say nothing, so they neither set the first kind nor
    // differ from it.
    if (FirstNonAscii(line) == line.size()) continue;
    size_t pos = 0;
    char32_t point = 0;
    bool valid = true, wide = false;
    while (pos < line.size()) {
      if (static_cast<uint8_t>(line[pos]) < 0x80) {
        ++pos;
        continue;
      }
      const size_t at = pos;
      if (!platform::NextCodePoint(line, &pos, &point)) {
        valid = false;
        break;
      }
      // Two half-width katakana in CP932, such as the bytes C3 BD, also form a valid two-byte
      // UTF-8 character, so only characters of three bytes or more count as strong signs of UTF-8.
      wide = wide || pos - at >= 3;
    }
    const int kind = valid ? 1 : 0;
    strongUtf8 = strongUtf8 || (valid && wide);
    notUtf8 = notUtf8 || !valid;
    if (firstKind < 0) {
      firstKind = kind;
      guess.firstLine = static_cast<int>(i + 1);
    } else if (kind != firstKind && firstDiffering == 0) {
      firstDiffering = static_cast<int>(i + 1);
    }
  }
  if (strongUtf8 && notUtf8) guess.mixedLine = firstDiffering;
  return guess;
}

std::optional<std::string> ReadScriptSource(const ScriptSource& source,
                                            const SourceReading& reading, ToolReport& report) {
  std::vector<uint8_t> bytes;
  if (!platform::ReadWholeFile(source.path, &bytes)) {
    Report(report, {source.label, 0, true, "cannot be read"});
    return std::nullopt;
  }
  std::string text(bytes.begin(), bytes.end());
  bool utf8 = reading.encoding == SourceEncoding::Utf8;
  // The guess is made only for Auto, so a named encoding also skips the check for mixed lines.
  if (reading.encoding == SourceEncoding::Auto) {
    const EncodingGuess guess = GuessEncoding(text);
    if (guess.mixedLine > 0) {
      Report(report, {source.label, guess.mixedLine, true,
                      "this file mixes UTF-8 and Shift-JIS (CP932) lines: this line is "
                      "written in another encoding than line " +
                          std::to_string(guess.firstLine) +
                          "; save the whole file in one encoding (UTF-8 is best), or give "
                          "--encoding"});
      return std::nullopt;
    }
    utf8 = guess.utf8;
  }
  if (utf8) return ConvertUtf8Source(text, source.label, report);
  return text;
}

// Empty only when the source gave no text. Compile errors and characters replaced by "?" still
// give a result, so a caller must look at the messages or the report's error count too.
std::optional<CompileResult> CompileSource(const ScriptSource& source, const SourceReading& reading,
                                           const CompileOptions& options, const MacroTable& globals,
                                           ToolReport& report) {
  const std::optional<std::string> text = ReadScriptSource(source, reading, report);
  if (!text) return std::nullopt;
  CompileResult result = CompileScript(source.name, *text, options, globals);
  for (const CompileMessage& m : result.messages) ReportCompileMessage(report, source.label, m);
  return result;
}

}  // namespace orvo
