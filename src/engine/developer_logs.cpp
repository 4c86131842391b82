#include "engine/developer_logs.h"

#include "platform/files/files.h"
#include "platform/files/text_convert.h"
#include "script/interpreter.h"
#include "script/script_error.h"

namespace orvo {

namespace {

bool errorLogOn = false;
bool sequenceLogOn = false;
std::vector<std::string> sequenceLines;

void WriteLines(const char* fileName, const std::vector<std::string>& linesCp932) {
  std::string text;
  for (const std::string& line : linesCp932) text += platform::Cp932ToUtf8(line) + "\n";
  (void)platform::WriteFileAtomic(platform::GameFolder() / fileName, text.data(), text.size());
}

}  // namespace

void BeginDeveloperLogs(bool errors, bool sequence) {
  errorLogOn = errors;
  sequenceLogOn = sequence;
  sequenceLines.clear();
}

void LogScriptLoad() {
  if (sequenceLogOn) sequenceLines.push_back(ScriptChain());
}

void WriteDeveloperLogs() {
  if (errorLogOn) WriteLines("_LOG_ERR.TXT", ScriptErrors());
  if (sequenceLogOn) WriteLines("_LOG_SEQ.TXT", sequenceLines);
}

const std::vector<std::string>& SequenceLogLines() { return sequenceLines; }

}  // namespace orvo
