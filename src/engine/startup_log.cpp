/*
 * LogStartup keeps lines only between BeginStartupLog(true) and EndStartupLog; each kept line
 * makes WriteLog convert the full list and replace the file in one go.
 */
#include "engine/startup_log.h"

#include "platform/files/files.h"
#include "platform/files/text_convert.h"

namespace orvo {

namespace {

bool logOn = false;
std::vector<std::string> lines;

void WriteLog() {
  std::string text;
  for (const std::string& line : lines) text += platform::Cp932ToUtf8(line) + "\n";
  // A log that cannot be written is not reported: start-up goes on.
  (void)platform::WriteFileAtomic(platform::GameFolder() / kStartupLogFile, text.data(),
                                  text.size());
}

}  // namespace

// No file is written here: one from an earlier run stays until the first logged line replaces it.
void BeginStartupLog(bool on) {
  logOn = on;
  lines.clear();
}

void LogStartup(std::string_view lineCp932) {
  if (!logOn) return;
  lines.emplace_back(lineCp932);
  WriteLog();
}

void EndStartupLog() {
  logOn = false;
  lines.clear();
}

const std::vector<std::string>& StartupLogLines() { return lines; }

}  // namespace orvo
