#pragma once
// The developer log files written at exit, each switched on by its setting:
// "_LOG_ERR.TXT" (OV_LOG_ERR), every script error report of the run, and
// "_LOG_SEQ.TXT" (OV_LOG_SEQ), one line for every script loaded into slot
// 0: the call stack's scripts, each followed by "→", then the script
// loaded. In the game folder, or where it is read-only in
// $XDG_STATE_HOME/orvo/<key>/; UTF-8, one a line; a file that cannot be
// written is not reported. The same loads go to the developer log list of
// kind 4 (state/debug/debug_state.h) whatever the setting.
#include <string>
#include <vector>

namespace orvo {

void BeginDeveloperLogs(bool errors, bool sequence);
// Wired to the interpreter's main-script-loaded upcall.
void LogScriptLoad();
void WriteDeveloperLogs();
// The sequence lines so far, CP932 (tests).
const std::vector<std::string>& SequenceLogLines();

}  // namespace orvo
