/*
 * Turns findings and tool messages into text on standard error and keeps the error and warning
 * counts in the caller's ToolReport. Diagnostics go into the report's list instead when it has
 * one; the plain tool messages are printed in either case.
 */
#include "tools/report.h"

#include <cstdio>

#include "platform/files/text_convert.h"

namespace orvo {

namespace {

// "orvo TOOL: ", or "orvo: " for the play command, which has no word.
std::string Prefix(std::string_view tool) {
  return tool.empty() ? std::string("orvo: ") : "orvo " + std::string(tool) + ": ";
}

void Say(std::string_view tool, std::string_view kind, std::string_view text) {
  // The lengths are passed along because a string_view need not end in a zero byte.
  std::fprintf(stderr, "%s%.*s%.*s\n", Prefix(tool).c_str(), static_cast<int>(kind.size()),
               kind.data(), static_cast<int>(text.size()), text.data());
}

}  // namespace

std::string FormatDiagnostic(const Diagnostic& d) {
  std::string text = d.file;
  if (d.line > 0) text += ":" + std::to_string(d.line);
  text += d.error ? ": error: " : ": warning: ";
  return text + d.message;
}

void Report(ToolReport& report, Diagnostic d) {
  ++(d.error ? report.errors : report.warnings);
  if (report.collected) {
    report.collected->push_back(std::move(d));
    return;
  }
  std::fprintf(stderr, "%s\n", FormatDiagnostic(d).c_str());
}

void ReportCompileMessage(ToolReport& report, const std::string& label, const CompileMessage& m) {
  std::string text = platform::Cp932ToUtf8(m.text);
  const std::string meaning = CompileMessageMeaning(m.text);
  if (!meaning.empty()) text += " \u2014 " + meaning;
  // Report counts the error itself, so this branch returns before the count below; falling through
  // would count it twice. The message's line counts from 0 and a Diagnostic's from 1, hence the +
  // 1.
  if (report.collected) {
    Report(report, {label, m.line + 1, true, std::move(text)});
    return;
  }
  ++report.errors;
  std::fprintf(stderr, "%s\n", FormatCompileMessage(label, {m.line, text}).c_str());
}

void ReportToolError(ToolReport& report, std::string_view text) {
  ++report.errors;
  Say(report.tool, "", text);
}

void ReportToolWarning(ToolReport& report, std::string_view text) {
  ++report.warnings;
  Say(report.tool, "warning: ", text);
}

void ReportNote(const ToolReport& report, std::string_view text) { Say(report.tool, "", text); }

int UsageError(std::string_view tool, std::string_view message, std::string_view usage) {
  Say(tool, "", message);
  std::fprintf(stderr, "%.*s", static_cast<int>(usage.size()), usage.data());
  return kExitUsage;
}

}  // namespace orvo
