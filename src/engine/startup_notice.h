#pragma once
// The blocking notice of a start-up that cannot go on: up to five centred
// white lines on a grey box in the middle of the cleared game screen, shown
// until a key (or a mouse button) is pressed or the window is closed. A
// headless run takes the next input events in file order and counts the
// notice as answered once its input file has nothing left.
#include <string>
#include <string_view>
#include <vector>

namespace orvo {

inline constexpr int kNoticeFontSize = 24;
inline constexpr uint32_t kNoticeBoxColour = 0xFF808080;
inline constexpr uint32_t kNoticeTextColour = 0xFFFFFFFF;

// The text split at "\n" into at most five lines, the fifth taking the rest.
std::vector<std::string> SplitNoticeLines(std::string_view text);

// Where the notice goes on a game screen: the box (x2, y2 exclusive) and the
// top of each line; the lines are centred on centreX.
struct NoticeLayout {
  int boxX1 = 0, boxY1 = 0, boxX2 = 0, boxY2 = 0;
  int centreX = 0;
  std::vector<int> lineTops;
};
NoticeLayout LayOutNotice(int gameWidth, int gameHeight, int widestLineWidth, int lineCount);

// Draws the notice (CP932 text) into the frame, presents it and waits.
void ShowStartupNotice(std::string_view textCp932);

}  // namespace orvo
