/*
 * Gathers script load lines in memory and writes them out, with the interpreter's error reports,
 * as UTF-8 text. BeginDeveloperLogs comes first: both switches start off, and it drops lines kept
 * from before. LogScriptLoad then adds lines, and WriteDeveloperLogs is the one step that touches
 * the disk.
 */
#include "engine/developer_logs.h"

#include <filesystem>
#include <system_error>

#include "platform/files/files.h"
#include "platform/files/text_convert.h"
#include "script/interpreter.h"
#include "script/script_error.h"
#include "state/debug/debug_state.h"
#include "state/engine/settings.h"

namespace orvo {

namespace {

bool errorLogOn = false;
bool sequenceLogOn = false;
std::vector<std::string> sequenceLines;

// A read-only game folder (an installed game) keeps the logs in the user's
// state folder instead: $XDG_STATE_HOME/orvo/<key>/.
std::filesystem::path StateLogFolder() {
  const std::filesystem::path base = platform::UserFolder("XDG_STATE_HOME", ".local/state");
  if (base.empty()) return {};
  // The game title names the folder when no registry key name is set.
  const std::string& key =
      Config.registryKeyName.empty() ? Config.gameTitle : Config.registryKeyName;
  return base / platform::SafeFileComponent(platform::Cp932ToUtf8(key));
}

void WriteLines(const char* fileName, const std::vector<std::string>& linesCp932) {
  std::string text;
  for (const std::string& line : linesCp932) text += platform::Cp932ToUtf8(line) + "\n";
  // The whole text is ready before the first write, so the fallback folder gets the same content
  // when the game folder refuses it.
  if (platform::WriteFileAtomic(platform::GameFolder() / fileName, text.data(), text.size()))
    return;
  const std::filesystem::path folder = StateLogFolder();
  if (folder.empty()) return;
  std::error_code ignored;
  // The error can be dropped: without the folder the write below fails, and that result is ignored
  // too.
  std::filesystem::create_directories(folder, ignored);
  (void)platform::WriteFileAtomic(folder / fileName, text.data(), text.size());
}

}  // namespace

void BeginDeveloperLogs(bool errors, bool sequence) {
  errorLogOn = errors;
  sequenceLogOn = sequence;
  sequenceLines.clear();
}

void LogScriptLoad() {
  const std::string chain = ScriptChain();
  AddLogLine(LogKind::kSequence, chain);
  if (sequenceLogOn) sequenceLines.push_back(chain);
}

void WriteDeveloperLogs() {
  if (errorLogOn) WriteLines("_LOG_ERR.TXT", ScriptErrors());
  if (sequenceLogOn) WriteLines("_LOG_SEQ.TXT", sequenceLines);
}

const std::vector<std::string>& SequenceLogLines() { return sequenceLines; }

}  // namespace orvo
