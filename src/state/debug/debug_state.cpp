/*
 * Holds the debugger record and the log lists, and keeps the lists other than the error reports
 * bounded; each accepted line and each clear raises the list's version so its panel can notice.
 */
#include "state/debug/debug_state.h"

namespace orvo {

DebuggerRecord Debugger;
DebugLogRecord DebugLogs;

void ResetDebugRecords() { Debugger = {}; }

void AddLogLine(int kind, std::string_view textCp932) {
  if (kind < 0 || kind >= LogKind::kCount) return;
  LogList& list = DebugLogs.lists[static_cast<size_t>(kind)];
  // Checked before the append, so a list can reach 101 lines; the next call cuts it to 81.
  if (kind != LogKind::kErrors && list.lines.size() > kLogListLimit)
    list.lines.erase(list.lines.begin(), list.lines.begin() + kLogListDrop);
  const int32_t count = static_cast<int32_t>(list.lines.size());
  if (list.firstShown + list.linesThatFit < count) list.firstShown = count - list.linesThatFit;
  if (list.firstShown > count) list.firstShown = count;
  list.lines.emplace_back(textCp932);
  list.version += 1;
}

void SetLogPanelHeight(int height) {
  for (LogList& list : DebugLogs.lists) list.linesThatFit = height > 0 ? height / 16 : 0;
}

void ClearDebugLogs() {
  for (LogList& list : DebugLogs.lists) {
    list.lines.clear();
    list.firstShown = 0;
    list.version += 1;
  }
}

}  // namespace orvo
