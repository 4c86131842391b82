#include "script/script_error.h"

#include <cstdio>
#include <unordered_map>

#include "platform/files/text_convert.h"
#include "script/image/image.h"
#include "script/interpreter.h"
#include "state/debug/debug_state.h"

namespace orvo {

static std::vector<std::string> errorList;
static bool echoToStderr = true;
static std::string reportSource;
// Standard error shows a report the first time it is made at its place and
// again at its 10th, 100th, ... time with the count, so that a report made
// every frame does not flood the terminal; the error list keeps every one.
static std::unordered_map<std::string, uint64_t> echoCounts;

#ifdef ORVO_RELEASE
void ReportScriptError(std::string_view) {}
void ReportMissingScript(std::string_view) {}
#else
static bool PowerOfTen(uint64_t n) {
  while (n >= 10 && n % 10 == 0) n /= 10;
  return n == 1;
}

static void Echo(const std::string& text, bool withLine) {
  const uint64_t count = ++echoCounts[text];
  if (!PowerOfTen(count)) return;
  std::string line = platform::Cp932ToUtf8(text);
  // The stored form counts lines from 0; the author's editor from 1.
  if (withLine && count == 1)
    line += " [" + platform::Cp932ToUtf8(MainScriptName()) + ".S line " +
            std::to_string(ScriptSlots[0].currentLine + 1) + "]";
  if (count > 1) line += " (" + std::to_string(count) + " times)";
  std::fprintf(stderr, "%s\n", line.c_str());
}

void ReportScriptError(std::string_view message) {
  if (errorList.size() > kMaxScriptErrors) return;
  std::string text;
  const bool atScriptLine = reportSource.empty();
  if (!reportSource.empty()) {
    text = reportSource + ": ";
  } else {
    text = MainScriptName();
    text += ".S(";
    text += std::to_string(ScriptSlots[0].currentLine);
    text += "): ";
  }
  text += errorList.size() == kMaxScriptErrors ? ScriptMessage::kLogFull : message;
  if (echoToStderr) Echo(text, atScriptLine);
  AddLogLine(LogKind::kErrors, text);
  errorList.push_back(std::move(text));
}

void ReportMissingScript(std::string_view name) {
  std::string text(ScriptMessage::kScriptMissingHead);
  text += name;
  text += ScriptMessage::kScriptMissingTail;
  ReportScriptError(text);
}
#endif

const std::vector<std::string>& ScriptErrors() { return errorList; }
void ClearScriptErrors() {
  errorList.clear();
  echoCounts.clear();
}
void SetScriptErrorEcho(bool on) { echoToStderr = on; }
void SetScriptErrorSource(std::string_view fileCp932) { reportSource = fileCp932; }

}  // namespace orvo
