/*
 * Compiles a folder of script sources into one image per script and packs the images into a single
 * archive. Options are parsed first, then the sources are gathered, the two compile modes settled,
 * and the definitions of _DEF read once, since every script is compiled against them. Each image
 * is written beside its source and also kept in memory, and the archive is made from the copies in
 * memory. Problems collect in one ToolReport, so a bad script does not stop the others, and its
 * error count decides the exit status at the end.
 */
#include "tools/compile_tool.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "archive/packer.h"
#include "platform/files/files.h"
#include "platform/files/ov_archive.h"
#include "state/engine/settings.h"
#include "tools/config_tool.h"
#include "tools/options.h"
#include "tools/report.h"
#include "tools/script_sources.h"
#include "tools/source_play.h"

namespace orvo {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: orvo compile SRC_DIR [--out DIR] [--encoding cp932|utf-8|auto]\n"
    "                    [--text-wait-mode N] [--name-bracket-mode N]\n"
    "  SRC_DIR is a game source folder (config.ini + scripts/) or a folder of .S\n"
    "  files; every NAME.S becomes NAME.CMP beside it and DIR/ov_scr.ovd (DIR: the\n"
    "  scripts folder). The modes come from config.ini, or _CONFIG.OVD beside the\n"
    "  scripts, else 0. Sources are read as UTF-8 when they are valid UTF-8 with\n"
    "  non-ASCII text, else as Shift-JIS (CP932).\n";

// What the command line asked for. ParseOptions fills it, and RunCompileCommand later puts the
// scripts folder in outDir when that is still empty.
struct Options {
  fs::path sourceDir;
  fs::path outDir;
  SourceReading reading;
  // Empty means not given, which differs from a given 0: a 0 overrides the configuration, an empty
  // value leaves it alone.
  std::optional<int> textWaitMode;
  std::optional<int> nameBracketMode;
  bool help = false;
};

// Reads a decimal number 0..255, the range that fits the uint8_t modes. The limit of three
// characters keeps v at 999 or less, so it cannot overflow. "255" goes 2, 25, 255 and passes;
// "256", "-1", "0255" and an empty text give nullopt.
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

// An empty text when the options are good, else what is wrong.
std::string ParseOptions(const std::vector<std::string>& args, Options* o) {
  // Builds the option for one mode. Both name and out are captured by value, because the handler
  // runs later, inside ReadToolOptions, when this lambda's parameters are gone.
  const auto mode = [](std::string_view name, std::optional<int>* out) {
    return ToolOption{name, true, [name, out](const std::string& v) {
                        *out = ParseSmall(v);
                        return *out ? std::string() : std::string(name) + " needs a number 0..255";
                      }};
  };
  // A handler returns the problem it found, so the empty string after the comma means the word was
  // accepted.
  const auto help = [o](const std::string&) { return o->help = true, std::string(); };
  const ToolOption options[] = {
      {"--help", false, help},
      {"-h", false, help},
      {"--out", true, [o](const std::string& v) { return o->outDir = v, std::string(); }},
      {"--encoding", true,
       [o](const std::string& v) {
         return ParseSourceEncoding(v, &o->reading) ? std::string()
                                                    : "unknown encoding \"" + v + "\"";
       }},
      mode("--text-wait-mode", &o->textWaitMode),
      mode("--name-bracket-mode", &o->nameBracketMode),
  };
  std::vector<std::string> positional;
  if (std::string problem = ReadToolOptions(args, options, &positional); !problem.empty())
    return problem;
  if (positional.size() > 1) return "unexpected argument \"" + positional[1] + "\"";
  if (!positional.empty()) o->sourceDir = positional[0];
  // Comes before the check for a missing folder, so that --help works alone.
  if (o->help) return {};
  if (o->sourceDir.empty()) return "give the SRC_DIR of the script sources";
  return {};
}

// The text-wait and name-bracket modes of _CONFIG.OVD (matched
// case-insensitively); 0 when the folder has none.
CompileOptions ReadConfigModes(const fs::path& folder) {
  CompileOptions modes;
  std::error_code ec;
  // The error code ends the loop instead of throwing, so a folder that cannot be listed gives the
  // default modes.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (platform::UpperCaseCp932(it->path().filename().string()) != "_CONFIG.OVD") continue;
    const std::optional<uint64_t> size = platform::FileSize(it->path());
    std::vector<uint8_t> bytes;
    GameConfig config;
    // Asks for no more bytes than the file has, and for 4096 at most.
    if (size && platform::ReadFileRange(it->path(), 0, std::min<uint64_t>(*size, 4096), &bytes) &&
        ParseConfigFile(bytes, &config)) {
      modes.textWaitMode = static_cast<uint8_t>(config.textWaitMode);
      modes.nameBracketMode = static_cast<uint8_t>(config.nameBracketMode);
    }
    // The first file of that name settles it, even when it could not be read or parsed; the modes
    // then keep their defaults.
    break;
  }
  return modes;
}

// True when the file holds exactly these bytes (replacing a file costs far
// more than reading it).
bool SameAsOnDisk(const fs::path& path, const std::vector<uint8_t>& bytes) {
  // A different size answers the question without reading the file.
  const std::optional<uint64_t> size = platform::FileSize(path);
  if (!size || *size != bytes.size()) return false;
  std::vector<uint8_t> onDisk;
  return platform::ReadWholeFile(path, &onDisk, bytes.size()) && onDisk == bytes;
}

// "NAME.S" -> "NAME.CMP": the last character of the source path replaced.
fs::path ImagePath(const fs::path& source) {
  // Relies on the source path ending in a one-letter extension: "a/FOO.S" loses its S and becomes
  // "a/FOO." and then "a/FOO.CMP".
  std::string p = source.string();
  p.pop_back();
  return p + "CMP";
}

}  // namespace

// Returns 0 only when nothing was reported as an error. A missing folder, a missing or unreadable
// _DEF, or a bad config.ini ends the run before anything is written; errors in single scripts do
// not.
int RunCompileCommand(const std::vector<std::string>& args) {
  Options o;
  if (const std::string problem = ParseOptions(args, &o); !problem.empty())
    return UsageError("compile", problem, kUsage);
  if (o.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  ToolReport report{"compile"};
  std::error_code ec;
  if (!fs::is_directory(o.sourceDir, ec)) {
    ReportToolError(report, o.sourceDir.string() + ": no such folder");
    return kExitFailure;
  }
  // A game source folder: its scripts/ folder, the modes of its config.ini.
  const bool gameSource = IsGameSource(o.sourceDir);
  const fs::path scripts = gameSource ? o.sourceDir / "scripts" : o.sourceDir;
  // Must come after the scripts folder is known, because that is the default place of the archive.
  if (o.outDir.empty()) o.outDir = scripts;
  std::vector<ScriptSource> sources;
  GatherScriptSources({scripts}, &sources, report);
  // Points into sources, so that vector must not grow or be reordered while def is in use.
  const ScriptSource* def = FindScript(sources, "_DEF");
  if (!def) {
    ReportToolError(report, (scripts / "_DEF.S").string() +
                                ": no such file (the global definitions every script build needs)");
    return kExitFailure;
  }

  CompileOptions options;
  if (gameSource) {
    const fs::path ini = o.sourceDir / "config.ini";
    const std::optional<GameConfig> config = ReadConfigText(ini, ini.string(), report);
    if (!config) return kExitFailure;
    options.textWaitMode = static_cast<uint8_t>(config->textWaitMode);
    options.nameBracketMode = static_cast<uint8_t>(config->nameBracketMode);
  } else {
    // Without a config.ini, the modes come from a built _CONFIG.OVD in the same folder as the
    // scripts.
    options = ReadConfigModes(scripts);
  }
  // The options come last so that they win over either configuration. The casts lose nothing,
  // because ParseSmall let through 0..255 only.
  if (o.textWaitMode) options.textWaitMode = static_cast<uint8_t>(*o.textWaitMode);
  if (o.nameBracketMode) options.nameBracketMode = static_cast<uint8_t>(*o.nameBracketMode);

  const std::optional<std::string> defText = ReadScriptSource(*def, o.reading, report);
  if (!defText) return kExitFailure;
  const MacroTable globals = ReadGlobalDefinitions(*defText);

  std::vector<PackEntry> images;
  for (const ScriptSource& s : sources) {
    // The text of _DEF was read above for its definitions and is used again here, so any message
    // about reading it is not given twice.
    const std::optional<std::string> text =
        &s == def ? defText : ReadScriptSource(s, o.reading, report);
    // A script that cannot be read is left out, and the rest are still compiled.
    if (!text) continue;
    CompileResult compiled = CompileScript(s.name, *text, options, globals);
    for (const CompileMessage& m : compiled.messages) ReportCompileMessage(report, s.label, m);
    const fs::path imagePath = ImagePath(s.path);
    // An image is made again from its source, so it is not waited onto the
    // disk; the archive, which the game reads, is. An image already on disk
    // byte for byte stays as it is.
    if (!SameAsOnDisk(imagePath, compiled.image) &&
        !platform::WriteFileAtomic(imagePath, compiled.image.data(), compiled.image.size(),
                                   platform::Durability::Rebuildable)) {
      Report(report, {imagePath.string(), 0, true, "cannot be written"});
    }
    // The entry takes the image by move, so this must stay below the comparison and the write,
    // which still use compiled.image.
    PackEntry entry;
    entry.name = s.name;
    entry.label = imagePath.string();
    entry.data = std::move(compiled.image);
    images.push_back(std::move(entry));
  }

  // The archive goes through a temporary file renamed over the old one, so an
  // interrupted build never leaves a torn ov_scr.ovd.
  fs::create_directories(o.outDir, ec);
  // The result of creating the folder is not looked at above; if there is no folder, writing the
  // archive fails and gives the message.
  std::string error;
  if (!WriteScriptArchive(o.outDir / "ov_scr.ovd", std::move(images), &error)) {
    ReportToolError(report, error);
    return kExitFailure;
  }
  // The archive has been written by now even when scripts had errors, so status 1 does not mean
  // that ov_scr.ovd is the old one.
  return report.errors == 0 ? 0 : kExitFailure;
}

}  // namespace orvo
