/*
 * Exercises the developer aids: the log lists and their panels, the blinking of a watched sprite
 * and the panel of watched variables. They work on global state, which a fixture or the tests
 * themselves put back. Builds with ORVO_RELEASE take other branches, in which nothing may be
 * hidden, listed or drawn.
 */
#include "debug/developer_watch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/sprites.h"
#include "platform/render/soft_image.h"
#include "script/image/image.h"
#include "script/variables.h"
#include "state/debug/debug_state.h"
#include "state/engine/global.h"
#include "state/engine/settings.h"

namespace orvo {
namespace {

// Lists and panel images are both global, so the lists are emptied before and after each test and
// the images given back at the end.
class DebugLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearDebugLogs();
    SetLogPanelHeight(250);
  }
  void TearDown() override {
    ClearDebugLogs();
    ReleaseLogPanels();
  }
};

struct TrimCase {
  int kind, added, kept;
  std::string first;
};

class LogTrim : public DebugLogTest, public ::testing::WithParamInterface<TrimCase> {};

// Past 100 lines a list drops its 20 oldest before the next one; the error
// reports are not trimmed here.
TEST_P(LogTrim, KeepsAboutAHundredLines) {
  const TrimCase c = GetParam();
  // The number in each line tells how many were dropped: if L20 is at the front, one trim has
  // taken L0 to L19.
  for (int i = 0; i < c.added; ++i) AddLogLine(c.kind, "L" + std::to_string(i));
  const LogList& list = DebugLogs.lists[static_cast<size_t>(c.kind)];
  EXPECT_EQ(list.lines.size(), static_cast<size_t>(c.kept));
  EXPECT_EQ(list.lines.front(), c.first);
  EXPECT_EQ(list.lines.back(), "L" + std::to_string(c.added - 1));
  // The newest lines stay in view: 250 / 16 = 15 fit.
  EXPECT_GE(list.firstShown + 15, static_cast<int>(list.lines.size()) - 1);
}

// The 102nd line finds 101 in the list, so 20 go and 81 + 1 = 82 remain. After that a trim comes
// every 20 lines; by 1000 there have been 45, which removes 900 and leaves 100. Kind 1 holds the
// error reports and keeps all 1000.
INSTANTIATE_TEST_SUITE_P(Kinds, LogTrim,
                         ::testing::Values(TrimCase{4, 101, 101, "L0"}, TrimCase{4, 102, 82, "L20"},
                                           TrimCase{4, 1000, 100, "L900"},
                                           TrimCase{0, 102, 82, "L20"},
                                           TrimCase{1, 1000, 1000, "L0"}));

TEST_F(DebugLogTest, KindOutsideTheListsIsIgnored) {
  // -1 and 5 are the nearest numbers outside the kinds 0 to 4.
  AddLogLine(-1, "x");
  AddLogLine(5, "x");
  for (const LogList& list : DebugLogs.lists) EXPECT_TRUE(list.lines.empty());
}

#ifndef ORVO_RELEASE
TEST_F(DebugLogTest, PanelIsItsColourAtHalfAlphaWithAScrollBar) {
  Registry.debugWidth = 200;
  Registry.debugHeight = 64;  // four lines
  SetLogPanelHeight(64);
  ScriptSlots[1].currentLine = -1;
  AddLogLine(1, "A");
  const int handle = LogPanelImage(1);
  ASSERT_GE(handle, 0);
  const platform::SoftImage* panel = platform::GetSoftImage(handle);
  // An ASSERT, because the checks below read through the pointer.
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->width, 200);
  EXPECT_EQ(panel->height, 64);
  // The colour is ARGB, so this is alpha 0x80 over a dark red, read well away from the single
  // letter.
  EXPECT_EQ(panel->at(150, 40), 0x80800000u);
  EXPECT_EQ(panel->at(198, 10), 0x80800000u);  // no bar for one line
  for (int i = 0; i < 9; ++i) AddLogLine(1, "B");
  // The panel is asked for again, so that the image checked includes the added lines.
  panel = platform::GetSoftImage(LogPanelImage(1));
  // Lines 5..8 shown of 10: the bar covers 32..57 at the right edge.
  EXPECT_NE(panel->at(198, 40), 0x80800000u);
  EXPECT_EQ(panel->at(198, 20), 0x80800000u);
  EXPECT_EQ(LogPanelImage(0), -1);  // script source lines have no panel
}
#endif

// A watched value of 3 stands for slot 0 and 4 for slot 1, while 0 watches nothing.
struct BlinkCase {
  int watched, slot, output, frame;
  bool hidden;
};

class Blink : public ::testing::TestWithParam<BlinkCase> {};

TEST_P(Blink, HidesTheWatchedSpriteInEveryOtherEightFrames) {
  const BlinkCase c = GetParam();
  Debugger.watchedSprite = c.watched;
  Registry.debugOutput = c.output;
  FrameTiming.frameCounter = static_cast<uint32_t>(c.frame);
#ifdef ORVO_RELEASE
  EXPECT_FALSE(BlinkHidesSlot(c.slot));
#else
  EXPECT_EQ(BlinkHidesSlot(c.slot), c.hidden);
#endif
  // There is no fixture here, so each case puts the globals back itself.
  Debugger = {};
  Registry = {};
}

// Slot 0 is hidden at frames 0, 7 and 32 and shown at 8 and 16, so it is still visible sixteen
// frames after a hidden one. Output 2 turns the blinking off, while 0 and 1 allow it.
INSTANTIATE_TEST_SUITE_P(
    Frames, Blink,
    ::testing::Values(BlinkCase{3, 0, 0, 0, true}, BlinkCase{3, 0, 0, 7, true},
                      BlinkCase{3, 0, 0, 8, false}, BlinkCase{3, 0, 0, 16, false},
                      BlinkCase{3, 0, 0, 32, true}, BlinkCase{4, 0, 0, 0, false},
                      BlinkCase{4, 1, 0, 0, true}, BlinkCase{3, 0, 2, 0, false},
                      BlinkCase{3, 0, 1, 0, true}, BlinkCase{0, 0, 0, 0, false}));

TEST(DeveloperWatch, NextSpriteWalksTheLineUpThenNone) {
  Debugger = {};
  Sprites.count = 2;
  std::vector<int> seen;
  for (int i = 0; i < 4; ++i) {
    WatchNextSprite();
    seen.push_back(Debugger.watchedSprite);
  }
  // Two sprites give the numbers 3 and 4, then 0 for none, then the walk starts over.
  EXPECT_EQ(seen, (std::vector<int>{3, 4, 0, 3}));
  Sprites.count = 0;
  // The watch still stands on 3 here; with no sprites left it must fall back to 0.
  WatchNextSprite();
  EXPECT_EQ(Debugger.watchedSprite, 0);
  Debugger = {};
}

#ifndef ORVO_RELEASE
TEST(DeveloperWatch, PanelListsTheModeAndTheWatchedVariables) {
  Debugger = {};
  EXPECT_TRUE(WatchPanelLines().empty());
  Debugger.debugMode = 2;
  EXPECT_EQ(WatchPanelLines(), (std::vector<std::string>{"DBG_MODE 2"}));
  Variables.v[12] = 34;
  // A slot stores the variable number plus one, which leaves 0 to mean an empty slot; empty slots
  // get no line.
  Debugger.watchSlots[5] = VariableBase::V + 12 + 1;
  Debugger.watchSlots[6] = VariableBase::Q + 7 + 1;  // a number operand
  Debugger.watchSlots[7] = 70000;                    // outside every bank
  // The slots show only while the display is on.
  EXPECT_EQ(WatchPanelLines().size(), 1u);
  Debugger.watchShown = 1;
  // The mode comes first, then the used slots in order. A number operand prints just its value,
  // and a number outside the banks prints question marks instead of being read.
  EXPECT_EQ(WatchPanelLines(),
            (std::vector<std::string>{"DBG_MODE 2", "W05 V12 = 34", "W06 7", "W07 ? = ?"}));
  Variables.v[12] = 0;
  Debugger = {};
}
#else
TEST(DeveloperWatch, ReleaseShowsNothing) {
  // Mode, display and a slot are all switched on, so an empty list is due to the build and not to
  // the state.
  Debugger = {};
  Debugger.debugMode = 2;
  Debugger.watchShown = 1;
  Debugger.watchSlots[0] = 1;
  EXPECT_TRUE(WatchPanelLines().empty());
  EXPECT_EQ(LogPanelImage(1), -1);
  Debugger = {};
}
#endif

}  // namespace
}  // namespace orvo
