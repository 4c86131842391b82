#pragma once
// What the developer debugger keeps that the run loop reads directly, and
// the five developer log lists the interpreter and the loader write to.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvo {

inline constexpr int kWatchSlotCount = 20;

struct DebuggerRecord {
  int32_t holdScript = 0;      // the debugger holds the script: the run loop does not run
  int32_t breakRequested = 0;  // stop the run loop after this instruction and hold
  // Set by the script (DBG_MODE, WATCH); the release configuration reads none.
  int32_t debugMode = 0;
  int32_t watchShown = 0;                             // the variable display is on
  std::array<int32_t, kWatchSlotCount> watchSlots{};  // encoded variable index + 1, 0 empty
  // The line-up slot the watch picks out (slot + 3; 0 none): that sprite
  // blinks. F1 moves it while the variable display is on.
  int32_t watchedSprite = 0;
};

extern DebuggerRecord Debugger;

void ResetDebugRecords();

// The developer log lists: 0 script source lines of slot 0, 1 script error
// reports, 2 and 3 spare, 4 one line per main-script load. Kinds other
// than 1 drop their 20 oldest lines once past 100; the error reports are
// bounded by the report's own cap. Each list keeps the first line its panel
// shows so that the newest lines stay in view.
namespace LogKind {
inline constexpr int kSource = 0;
inline constexpr int kErrors = 1;
inline constexpr int kSequence = 4;
inline constexpr int kCount = 5;
}  // namespace LogKind

inline constexpr size_t kLogListLimit = 100;
inline constexpr size_t kLogListDrop = 20;

struct LogList {
  std::vector<std::string> lines;  // CP932
  int32_t firstShown = 0;
  int32_t linesThatFit = 0;  // the panel's height / 16
  uint32_t version = 0;      // changes with every line, for the panel's redraw
};

struct DebugLogRecord {
  std::array<LogList, LogKind::kCount> lists{};
};
extern DebugLogRecord DebugLogs;

// A kind outside 0..4 is ignored.
void AddLogLine(int kind, std::string_view textCp932);
// The panels' height in pixels (the setting dbg_height) sets how many
// lines each list shows.
void SetLogPanelHeight(int height);
void ClearDebugLogs();

}  // namespace orvo
