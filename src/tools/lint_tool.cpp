/*
 * Runs `orvo lint` from its arguments to its exit code. RunLintCommand parses the options and
 * hands the folder to LintFolder, which loads a project and then checks it; both steps add to one
 * report. The findings are collected in a vector first, so that they can be sorted by file and
 * line before they are printed as text or as JSON. LintFolder and LintJson do not depend on the
 * command line and print nothing themselves.
 */
#include <algorithm>
#include <cstdio>

#include "tools/lint.h"
#include "tools/lint_project.h"
#include "tools/options.h"

namespace orvo {

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: orvo lint SRC_DIR|GAME_DIR [--format text|json] [--encoding cp932|utf-8|auto]\n";

// Gives the text as a quoted JSON string. Quotes, backslashes and control characters are escaped;
// bytes from 0x20 up are copied, so UTF-8 text passes through unchanged.
std::string JsonText(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    // Where char is signed, a UTF-8 byte such as 0xE3 would be negative and pass for a control
    // character; the cast prevents that.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", u);
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string Plural(int n, const char* word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

}  // namespace

// False means that the folder is neither a source nor a game; `summary` is then left as it was.
// Errors found in the scripts still give true.
bool LintFolder(const fs::path& folder, const SourceReading& reading, ToolReport& report,
                LintSummary* summary) {
  lint::Project project;
  if (!lint::LoadProject(folder, reading, report, &project)) return false;
  lint::CheckProject(project, report);
  summary->files = static_cast<int>(project.scripts.size());
  summary->lines = project.lines;
  return true;
}

std::string LintJson(const std::vector<Diagnostic>& findings, const LintSummary& summary) {
  int errors = 0;
  for (const Diagnostic& d : findings) errors += d.error ? 1 : 0;
  std::string out = "{\"errors\": " + std::to_string(errors) +
                    ", \"warnings\": " + std::to_string(findings.size() - errors) +
                    ", \"files\": " + std::to_string(summary.files) +
                    ", \"lines\": " + std::to_string(summary.lines) + ", \"findings\": [";
  for (size_t i = 0; i < findings.size(); ++i) {
    const Diagnostic& d = findings[i];
    // The separator goes before each finding, so no comma follows the last one. An empty list
    // closes on the same line as "[]".
    out += i ? ",\n  " : "\n  ";
    out += "{\"file\": " + JsonText(d.file) + ", \"line\": " + std::to_string(d.line) +
           ", \"severity\": \"" + (d.error ? "error" : "warning") +
           "\", \"message\": " + JsonText(d.message) + "}";
  }
  return out + (findings.empty() ? "]}\n" : "\n]}\n");
}

int RunLintCommand(const std::vector<std::string>& args) {
  std::vector<std::string> positional;
  bool json = false;
  SourceReading reading;
  // Each handler returns an empty string to accept its value or the message to show, which
  // ReadToolOptions passes on as the usage problem.
  const ToolOption options[] = {
      {"--format", true,
       [&json](const std::string& f) {
         json = f == "json";
         return f == "text" || json ? std::string() : "unknown format \"" + f + "\"";
       }},
      {"--encoding", true,
       [&reading](const std::string& v) {
         return ParseSourceEncoding(v, &reading) ? std::string() : "unknown encoding \"" + v + "\"";
       }},
  };
  if (std::string problem = ReadToolOptions(args, options, &positional); !problem.empty())
    return UsageError("lint", problem, kUsage);
  if (positional.size() != 1) return UsageError("lint", "give one SRC_DIR or GAME_DIR", kUsage);
  std::vector<Diagnostic> findings;
  ToolReport report{"lint", 0, 0, &findings};
  LintSummary summary;
  if (!LintFolder(positional[0], reading, report, &summary)) {
    ReportToolError(report, positional[0] +
                                ": holds neither a game source (config.ini and scripts/) nor a "
                                "game (_CONFIG.OVD, ov_scr.ovd)");
    return kExitFailure;
  }
  // The stable sort keeps findings on the same line of a file in the order in which they were
  // reported.
  std::stable_sort(findings.begin(), findings.end(), [](const Diagnostic& a, const Diagnostic& b) {
    return a.file != b.file ? a.file < b.file : a.line < b.line;
  });
  if (json) {
    std::fputs(LintJson(findings, summary).c_str(), stdout);
  } else {
    for (const Diagnostic& d : findings) std::printf("%s\n", FormatDiagnostic(d).c_str());
    std::printf("orvo lint: %s, %s in %s (%s)\n", Plural(report.errors, "error").c_str(),
                Plural(report.warnings, "warning").c_str(), Plural(summary.files, "file").c_str(),
                Plural(summary.lines, "line").c_str());
  }
  std::fflush(stdout);
  // Warnings alone still end with 0, so a build script stops for errors but not for warnings.
  return report.errors > 0 ? kExitFailure : 0;
}

}  // namespace orvo
