#include "tools/compile_tool.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/packer.h"
#include "engine/state/settings.h"
#include "platform/files/files.h"
#include "platform/files/ov_archive.h"
#include "platform/files/text_convert.h"
#include "script/compile.h"

namespace orvo {
namespace {

namespace fs = std::filesystem;

struct Options {
  fs::path sourceDir;
  fs::path outDir;
  bool utf8 = false;
  std::optional<int> textWaitMode;
  std::optional<int> nameBracketMode;
};

// One source of the folder. `name` is the script name the archive stores:
// the file name without ".S", upper-cased, CP932.
struct Source {
  std::string name;
  fs::path path;
  std::string label;  // the path as messages show it
};

void Usage() {
  std::fputs(
      "usage: orvo compile SRC_DIR [--out DIR] [--encoding cp932|utf-8]\n"
      "                    [--text-wait-mode N] [--name-bracket-mode N]\n",
      stderr);
}

std::optional<int> ParseSmall(const std::string& text) {
  if (text.empty() || text.size() > 3) return std::nullopt;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (v > 255) return std::nullopt;
  return v;
}

bool ParseOptions(const std::vector<std::string>& args, Options* o) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--out" && hasValue) {
      o->outDir = args[++i];
    } else if (a == "--encoding" && hasValue) {
      const std::string& e = args[++i];
      if (e == "utf-8" || e == "utf8") {
        o->utf8 = true;
      } else if (e == "cp932" || e == "shift-jis" || e == "sjis") {
        o->utf8 = false;
      } else {
        std::fprintf(stderr, "orvo compile: unknown encoding \"%s\"\n", e.c_str());
        return false;
      }
    } else if ((a == "--text-wait-mode" || a == "--name-bracket-mode") && hasValue) {
      const std::optional<int> v = ParseSmall(args[++i]);
      if (!v) {
        std::fprintf(stderr, "orvo compile: %s needs a number 0..255\n", a.c_str());
        return false;
      }
      (a == "--text-wait-mode" ? o->textWaitMode : o->nameBracketMode) = v;
    } else if (!a.empty() && a[0] != '-' && o->sourceDir.empty()) {
      o->sourceDir = a;
    } else {
      std::fprintf(stderr, "orvo compile: unexpected argument \"%s\"\n", a.c_str());
      return false;
    }
  }
  if (o->sourceDir.empty()) return false;
  if (o->outDir.empty()) o->outDir = o->sourceDir;
  return true;
}

// The .S files of the folder (any letter case of the extension), ordered by
// script name as the archive packer orders them, so that both tools give
// every script the same line base.
bool GatherSources(const Options& o, std::vector<Source>* out) {
  std::error_code ec;
  bool ok = true;
  for (fs::directory_iterator it(o.sourceDir, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    const std::string ext = p.extension().string();
    if ((ext != ".S" && ext != ".s") || !it->is_regular_file()) continue;
    const std::string label = (o.sourceDir / p.filename()).string();
    const std::optional<std::string> name = platform::Utf8ToCp932(p.stem().string());
    if (!name || name->empty()) {
      std::fprintf(stderr, "%s: the name has no Shift-JIS (CP932) form\n", label.c_str());
      ok = false;
      continue;
    }
    out->push_back({platform::UpperCaseCp932(*name), p, label});
  }
  if (ec) {
    std::fprintf(stderr, "%s: %s\n", o.sourceDir.string().c_str(), ec.message().c_str());
    return false;
  }
  std::sort(out->begin(), out->end(), [](const Source& a, const Source& b) {
    return a.name != b.name ? a.name < b.name : a.label < b.label;
  });
  for (size_t i = 1; i < out->size(); ++i) {
    if ((*out)[i].name == (*out)[i - 1].name) {
      std::fprintf(stderr, "%s: names the same script as %s (names ignore case)\n",
                   (*out)[i].label.c_str(), (*out)[i - 1].label.c_str());
      ok = false;
    }
  }
  return ok;
}

// The text-wait and name-bracket modes of _CONFIG.OVD (matched
// case-insensitively); 0 when the folder has none.
CompileOptions ReadConfigModes(const fs::path& folder) {
  CompileOptions modes;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (platform::UpperCaseCp932(it->path().filename().string()) != "_CONFIG.OVD") continue;
    const std::optional<uint64_t> size = platform::FileSize(it->path());
    std::vector<uint8_t> bytes;
    GameConfig config;
    if (size && platform::ReadFileRange(it->path(), 0, std::min<uint64_t>(*size, 4096), &bytes) &&
        ParseConfigFile(bytes, &config)) {
      modes.textWaitMode = static_cast<uint8_t>(config.textWaitMode);
      modes.nameBracketMode = static_cast<uint8_t>(config.nameBracketMode);
    }
    break;
  }
  return modes;
}

std::string CodePointText(std::string_view utf8) {
  const auto b0 = static_cast<uint8_t>(utf8[0]);
  const size_t n = b0 < 0x80 ? 1 : b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 1;
  if (n > utf8.size()) return "an invalid UTF-8 byte";
  uint32_t cp = n == 1 ? b0 : b0 & (0x7F >> n);
  for (size_t i = 1; i < n; ++i) {
    const auto b = static_cast<uint8_t>(utf8[i]);
    if ((b & 0xC0) != 0x80) return "an invalid UTF-8 byte";
    cp = (cp << 6) | (b & 0x3F);
  }
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", cp);
  return std::string(buf) + " \"" + std::string(utf8.substr(0, n)) + "\"";
}

size_t Utf8Length(std::string_view utf8) {
  const auto b0 = static_cast<uint8_t>(utf8[0]);
  const size_t n = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 1;
  for (size_t i = 1; i < n; ++i) {
    if (i >= utf8.size() || (static_cast<uint8_t>(utf8[i]) & 0xC0) != 0x80) return 1;
  }
  return n;
}

// UTF-8 source -> CP932. A text that converts whole is taken so (the
// compiler reads the same lines from it); otherwise it goes line by line so
// that every character without a CP932 form is reported with its line, and
// such characters become "?".
std::string ConvertUtf8Source(std::string_view text, const std::string& label, bool* clean) {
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
      bad = std::min(bad, rest.size() - 1);
      if (const std::optional<std::string> head = platform::Utf8ToCp932(rest.substr(0, bad))) {
        out += *head;
      }
      std::fprintf(stderr, "%s:%zu: %s has no Shift-JIS (CP932) form; written as \"?\"\n",
                   label.c_str(), i + 1, CodePointText(rest.substr(bad)).c_str());
      *clean = false;
      out += '?';
      rest.remove_prefix(bad + Utf8Length(rest.substr(bad)));
    }
    out += '\n';
  }
  return out;
}

// True when the file holds exactly these bytes (replacing a file costs far
// more than reading it).
bool SameAsOnDisk(const fs::path& path, const std::vector<uint8_t>& bytes) {
  const std::optional<uint64_t> size = platform::FileSize(path);
  if (!size || *size != bytes.size()) return false;
  std::vector<uint8_t> onDisk;
  return platform::ReadWholeFile(path, &onDisk, bytes.size()) && onDisk == bytes;
}

// "NAME.S" -> "NAME.CMP": the last character of the source path replaced.
fs::path ImagePath(const fs::path& source) {
  std::string p = source.string();
  p.pop_back();
  return p + "CMP";
}

}  // namespace

int RunCompileCommand(const std::vector<std::string>& args) {
  Options o;
  if (!ParseOptions(args, &o)) {
    Usage();
    return 2;
  }
  std::error_code ec;
  if (!fs::is_directory(o.sourceDir, ec)) {
    std::fprintf(stderr, "%s: not a folder\n", o.sourceDir.string().c_str());
    return 1;
  }
  std::vector<Source> sources;
  bool clean = GatherSources(o, &sources);
  const auto def = std::find_if(sources.begin(), sources.end(),
                                [](const Source& s) { return s.name == "_DEF"; });
  if (def == sources.end()) {
    std::fprintf(stderr, "%s: no _DEF.S (the global definitions every script build needs)\n",
                 o.sourceDir.string().c_str());
    return 1;
  }

  CompileOptions options = ReadConfigModes(o.sourceDir);
  if (o.textWaitMode) options.textWaitMode = static_cast<uint8_t>(*o.textWaitMode);
  if (o.nameBracketMode) options.nameBracketMode = static_cast<uint8_t>(*o.nameBracketMode);

  auto readSource = [&](const Source& s, std::string* text) {
    std::vector<uint8_t> bytes;
    if (!platform::ReadWholeFile(s.path, &bytes)) {
      std::fprintf(stderr, "%s: cannot be read\n", s.label.c_str());
      return false;
    }
    text->assign(bytes.begin(), bytes.end());
    if (o.utf8) *text = ConvertUtf8Source(*text, s.label, &clean);
    return true;
  };

  std::string defText;
  if (!readSource(*def, &defText)) return 1;
  const MacroTable globals = ReadGlobalDefinitions(defText);

  std::vector<PackEntry> images;
  for (const Source& s : sources) {
    std::string text;
    if (&s == &*def) {
      text = defText;
    } else if (!readSource(s, &text)) {
      clean = false;
      continue;
    }
    CompileResult r = CompileScript(s.name, text, options, globals);
    for (const CompileMessage& m : r.messages) {
      const std::string line =
          FormatCompileMessage(s.label, {m.line, platform::Cp932ToUtf8(m.text)});
      std::fprintf(stderr, "%s\n", line.c_str());
      clean = false;
    }
    const fs::path imagePath = ImagePath(s.path);
    // An image is made again from its source, so it is not waited onto the
    // disk; the archive, which the game reads, is. An image already on disk
    // byte for byte stays as it is.
    if (!SameAsOnDisk(imagePath, r.image) &&
        !platform::WriteFileAtomic(imagePath, r.image.data(), r.image.size(),
                                   platform::Durability::Rebuildable)) {
      std::fprintf(stderr, "%s: cannot be written\n", imagePath.string().c_str());
      clean = false;
    }
    PackEntry entry;
    entry.name = s.name;
    entry.label = imagePath.filename().string();
    entry.data = std::move(r.image);
    images.push_back(std::move(entry));
  }

  // The archive goes through a temporary file renamed over the old one, so an
  // interrupted build never leaves a torn ov_scr.ovd.
  fs::create_directories(o.outDir, ec);
  std::string error;
  if (!WriteScriptArchive(o.outDir / "ov_scr.ovd", std::move(images), &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return clean ? 0 : 1;
}

}  // namespace orvo
