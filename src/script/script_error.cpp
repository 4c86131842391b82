#include "script/script_error.h"

#include <cstdio>

#include "platform/files/text_convert.h"
#include "script/image/image.h"
#include "script/interpreter.h"

namespace orvo {

static std::vector<std::string> errorList;
static bool echoToStderr = true;
static std::string reportSource;

#ifdef ORVO_RELEASE
void ReportScriptError(std::string_view) {}
void ReportMissingScript(std::string_view) {}
#else
void ReportScriptError(std::string_view message) {
  if (errorList.size() > kMaxScriptErrors) return;
  std::string text;
  if (!reportSource.empty()) {
    text = reportSource + ": ";
  } else {
    text = MainScriptName();
    text += ".S(";
    text += std::to_string(ScriptSlots[0].currentLine);
    text += "): ";
  }
  text += errorList.size() == kMaxScriptErrors ? ScriptMessage::kLogFull : message;
  if (echoToStderr) std::fprintf(stderr, "%s\n", platform::Cp932ToUtf8(text).c_str());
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
void ClearScriptErrors() { errorList.clear(); }
void SetScriptErrorEcho(bool on) { echoToStderr = on; }
void SetScriptErrorSource(std::string_view fileCp932) { reportSource = fileCp932; }

}  // namespace orvo
