/*
 * Converts the game configuration between its text form and its binary file, and gives other tools
 * a checked way to read the text. Build goes through ReadConfigText, which parses the whole text
 * at once and, only if that fails, goes over it line by line to report each bad line. Dump goes
 * the other way and is lenient: an odd size or an unusable value brings a warning, and the text is
 * still printed.
 */
#include "tools/config_tool.h"

#include <cstdio>
#include <set>
#include <string_view>

#include "platform/files/files.h"
#include "state/engine/config_file.h"
#include "state/engine/config_text.h"

namespace orvo {

namespace {

// 16 MiB, or 16,777,216 bytes: the limit ReadConfigText gives for reading a text.
constexpr uint64_t kMaxTextBytes = 16u << 20;

constexpr const char* kUsage =
    "usage: orvo config build FILE.ini OUT\n"
    "       orvo config dump _CONFIG.OVD\n";

// The result is a view into the same characters, so it lives no longer than the text. A '\r' is
// dropped at the end only, which takes care of lines ending in CR LF.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

// The text reader stops at its first error; every line is read on its own
// to find the others (keys do not depend on each other, except that each
// may appear once).
void ReportEveryError(std::string_view text, const std::string& label, ToolReport& report) {
  const std::string prefix = label + ":1: ";
  std::set<std::string, std::less<>> keys;
  int lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    // A last line without a newline gives npos: substr then takes all that is left, and the text
    // is emptied below, which ends the loop.
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    const std::string_view body = Trimmed(line);
    if (body.empty() || body.front() == '#' || body.front() == ';') continue;
    GameConfig ignored;
    std::string error;
    if (!ParseConfigText(line, label, &ignored, &error)) {
      const std::string message = error.rfind(prefix, 0) == 0 ? error.substr(prefix.size()) : error;
      Report(report, {label, lineNumber, true, message});
      continue;
    }
    const std::string_view key = Trimmed(body.substr(0, body.find('=')));
    // Parsing single lines cannot notice a repeated key, so the set does. Only lines that parsed
    // get this far; a key on a failed line is not remembered.
    if (!keys.emplace(key).second) {
      Report(report, {label, lineNumber, true, "'" + std::string(key) + "' is given twice"});
    }
  }
}

int Build(const std::string& textPath, const std::string& outPath) {
  ToolReport report{"config"};
  const std::optional<GameConfig> config = ReadConfigText(textPath, textPath, report);
  if (!config) return kExitFailure;
  std::vector<uint8_t> file = WriteConfigFile(*config);
  if (!platform::WriteFileAtomic(outPath, file.data(), file.size())) {
    ReportToolError(report, outPath + ": cannot be written");
    return kExitFailure;
  }
  return 0;
}

// Returns failure only when the file cannot be read or the output cannot be written; warnings
// leave the status at 0.
int Dump(const std::string& path) {
  ToolReport report{"config"};
  std::vector<uint8_t> bytes;
  // Only the first 4096 bytes are configuration; the rest is never read.
  std::optional<uint64_t> size = platform::FileSize(path);
  if (!size ||
      !platform::ReadFileRange(path, 0, std::min<uint64_t>(*size, kConfigFileBytes), &bytes)) {
    ReportToolError(report, path + ": cannot be read");
    return kExitFailure;
  }
  if (*size != kConfigFileBytes) {
    ReportToolWarning(
        report,
        path + " is " + std::to_string(*size) + " bytes, not the " +
            std::to_string(kConfigFileBytes) + " of a configuration file (the engine reads " +
            (*size < kConfigFileBytes ? "the missing bytes as zeros)" : "only the first 4096)"));
  }
  GameConfig config;
  ParseConfigFile(bytes, &config);
  for (const std::string& value : UnusableConfigValues(config))
    ReportToolWarning(report, path + ": " + value + " (the engine reads it as 0)");
  std::string text = FormatConfigText(config);
  std::fwrite(text.data(), 1, text.size(), stdout);
  // The flush brings out write errors that buffering would hide, such as a full disk behind a
  // redirected output.
  return std::fflush(stdout) == 0 ? 0 : kExitFailure;
}

}  // namespace

std::optional<GameConfig> ReadConfigText(const std::filesystem::path& path,
                                         const std::string& label, ToolReport& report) {
  std::vector<uint8_t> bytes;
  if (!platform::ReadWholeFile(path, &bytes, kMaxTextBytes)) {
    Report(report, {label, 0, true, "cannot be read"});
    return std::nullopt;
  }
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  GameConfig config;
  std::string error;
  if (ParseConfigText(text, label, &config, &error)) return config;
  // The count may already hold earlier errors, so only its growth shows whether the pass over the
  // lines found something.
  const int before = report.errors;
  ReportEveryError(text, label, report);
  // Should the lines alone pass, the whole text's own message stands.
  if (report.errors == before) ReportToolError(report, error);
  return std::nullopt;
}

// The word counts must match exactly: three words for build and two for dump, the verb included.
int RunConfigCommand(const std::vector<std::string>& args) {
  if (args.size() == 3 && args[0] == "build") return Build(args[1], args[2]);
  if (args.size() == 2 && args[0] == "dump") return Dump(args[1]);
  return UsageError("config", args.empty() ? "give build or dump" : "bad arguments", kUsage);
}

}  // namespace orvo
