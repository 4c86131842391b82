#pragma once
// How the command-line tools speak. A message about a place in an author's
// file starts with that place, as compilers write it, so that editors and CI
// jump to it:
//   FILE:LINE: error: message          (FILE: error: message without a line)
//   FILE(LINE):(COMPILE) 変数範囲外 V10000 — variable out of range ...
// Every other message starts "orvo SUBCOMMAND: ". Usage errors exit 2,
// failures 1.
#include <string>
#include <string_view>
#include <vector>

#include "script/compile.h"

namespace orvo {

inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// One finding at a place in an author's file.
struct Diagnostic {
  std::string file;  // as the author knows it (the source path, or NAME.S)
  int line = 0;      // 1-based; 0 when the finding concerns the whole file
  bool error = true;
  std::string message;  // UTF-8
};

std::string FormatDiagnostic(const Diagnostic& d);

// A tool's messages and their counts. With `collected` set, diagnostics are
// kept there (orvo lint sorts and formats them) instead of being printed.
struct ToolReport {
  std::string tool;  // "build-game"
  int errors = 0;
  int warnings = 0;
  std::vector<Diagnostic>* collected = nullptr;
};

void Report(ToolReport& report, Diagnostic d);
// A compile message of `label` as "LABEL(LINE):(COMPILE) TEXT — MEANING";
// collected as an error diagnostic with "TEXT — MEANING".
void ReportCompileMessage(ToolReport& report, const std::string& label, const CompileMessage& m);
// "orvo TOOL: text" (an error) or "orvo TOOL: warning: text".
void ReportToolError(ToolReport& report, std::string_view text);
void ReportToolWarning(ToolReport& report, std::string_view text);
// "orvo TOOL: text" without counting (progress, notes).
void ReportNote(const ToolReport& report, std::string_view text);

// Prints "orvo TOOL: message" and the usage text; returns kExitUsage.
[[nodiscard]] int UsageError(std::string_view tool, std::string_view message,
                             std::string_view usage);

}  // namespace orvo
