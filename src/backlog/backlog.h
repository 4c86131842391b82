#pragma once
// The backlog: every message page that closes, recorded with the scene it was
// shown over, and the two views that read the record again: stepping back
// inside the message window (overlay BacklogInWindow), which also puts the
// recorded background and characters back, and the backlog screen (overlay
// BacklogScreen), a scrolling list of lines with a scroll bar, arrows, an exit
// button and a voice mark beside each line that has a voice. Texts are CP932.
//
// The screen's layout comes from the configuration (Config.backlog, bytes
// 1792..1820) and the system settings (BLOG_DARK, BLOG_TYPE, BLOG_EXIT); its
// pictures are the window's system parts "sys_bl_bar" ... "sys_bl_line".
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "save/save_header.h"
#include "text/upcalls.h"

namespace orvo {

// Four parallel lists, one entry per recorded page, oldest first.
struct BacklogRecord {
  std::vector<std::string> texts;        // lines separated by "\n", no tags
  std::vector<std::string> backgrounds;  // name, or "name,zoom,x,y" (8.8) while zoomed
  std::vector<std::string> voices;       // speaker "," voice names (comma-separated)
  std::vector<std::string> lineUps;      // names "," the SPR position; "" without a line-up
  // The distance back from the newest entry both views share; 1 = newest.
  int32_t step = 1;
};
extern BacklogRecord Backlog;

// After an addition the record holds at most kBacklogLimit entries: the
// oldest kBacklogDrop go when it passes that.
inline constexpr size_t kBacklogLimit = 300;
inline constexpr size_t kBacklogDrop = 50;

void AddBacklogEntry(const BacklogEntry& entry);
// Empties the record and the message page's lines (the game reset).
void ClearBacklog();
// The record into a slot's header (newest first; the header keeps what fits)
// and back from a restored one.
void CaptureBacklog(save::SlotHeader& header);
void RestoreBacklog(const save::SlotHeader& header, const save::SlotBanks& banks);

// The backlog in the window. Opens only in the script, choice and click-map
// modes and with at least one entry.
void OpenBacklogInWindow(int how);
int WheelBacklogInWindow();
int PressBacklogInWindow(int buttons);
void CloseBacklogInWindow();

// The backlog screen; refused while saving control is 3.
void OpenBacklogScreen(int how);
void TickBacklogScreen();
void DrawBacklogScreen();
int HoverBacklogScreen();
int PressBacklogScreen(int buttons);
int ReleaseBacklogScreen(int buttons);
int WheelBacklogScreen();
void RebuildBacklogScreen();
// Nothing on the screen moves by itself: no drag and no arrow held.
bool BacklogScreenStill();
bool BacklogInWindowStill();
void CloseBacklogScreen();

// What the open screen shows, for the state file and tests.
struct BacklogScreenState {
  std::vector<std::string> lines;  // display lines; speaker lines begin with ">"
  int32_t visibleRows = 0;
  int32_t lineHeight = 40;
  int32_t hover = 0;  // 0, 1 up, 2 down, 3 bar, 4 exit, 10 + r voice mark of row r
  bool dragging = false;
  int32_t thumbOffset = 0;
  int32_t top = 0;                       // first line shown
  std::vector<std::string> rowVoices;    // one a visible row, "" without a voice
  int backdropSoft = -1, backdrop = -1;  // owned
  int textSoft = -1, text = -1;          // owned: the visible lines
  int hoverSoft = -1, hoverImage = -1;   // "sys_bl_om" (BLOG_TYPE non-zero)
};
extern BacklogScreenState BacklogScreen;

// The display lines of the screen for a wrap width of `width` bytes (the
// build step of the screen, alone for tests).
std::vector<std::string> BuildBacklogLines(int width, int emptyLinesBefore);

}  // namespace orvo
