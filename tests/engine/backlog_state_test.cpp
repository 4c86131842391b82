/*
 * Checks that the state file lists backlog text oldest first, as UTF-8, and reports the view's
 * step as its position while the backlog screen is open.
 */
#include <gtest/gtest.h>

#include <string>

#include "backlog/backlog.h"
#include "engine/lifecycle.h"
#include "engine/state_file.h"
#include "platform/files/text_convert.h"
#include "state/engine/global.h"

namespace orvo {
namespace {

// Entries are stored in CP932. A failed conversion gives "?", which makes the search for the text
// fail.
std::string Sj(const char* utf8) { return platform::Utf8ToCp932(utf8).value_or("?"); }

TEST(BacklogState, TheStateFileListsTheRecordAndHowFarBackAViewStands) {
  ResetAtStartup();
  AddBacklogEntry({Sj("一つ目"), "BG", "", ","});
  AddBacklogEntry({Sj("二つ目"), "BG", "", ","});
  EXPECT_NE(EngineStateJson(0).find("\"backlog\": [\"一つ目\", \"二つ目\"]"), std::string::npos);
  EXPECT_NE(EngineStateJson(0).find("\"backlogPosition\": 0"), std::string::npos);
  GameState.overlayScreen = OverlayScreen::BacklogScreen;
  Backlog.step = 2;
  EXPECT_NE(EngineStateJson(0).find("\"backlogPosition\": 2"), std::string::npos);
  GameState.overlayScreen = OverlayScreen::None;
  ClearBacklog();
}

}  // namespace
}  // namespace orvo
