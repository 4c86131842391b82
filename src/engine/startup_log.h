#pragma once
// The start-up log "起動ログ.txt" in the game folder: while the start-up
// sequence runs with the log switched on (INIT_LOG or OV_LOG_INIT), every
// line it logs is kept and the whole file written again, so that the file
// shows how far start-up got even when it stops. Lines are CP932 in memory
// and UTF-8 in the file, one a line.
#include <string>
#include <string_view>
#include <vector>

namespace orvo {

// "起動ログ.txt" as a UTF-8 file name.
inline constexpr std::string_view kStartupLogFile =
    "\xE8\xB5\xB7\xE5\x8B\x95\xE3\x83\xAD\xE3\x82\xB0.txt";

void BeginStartupLog(bool on);
void LogStartup(std::string_view lineCp932);
// The sequence is done: the kept lines are discarded (the file stays).
void EndStartupLog();
// The lines kept so far (tests).
const std::vector<std::string>& StartupLogLines();

}  // namespace orvo
