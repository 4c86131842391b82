// The state file's `screen`: the open overlay screen's name, else the game
// mode's screen, "" in the modes that are no screen.
#include "engine/state_file.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/lifecycle.h"
#include "engine/state/global.h"
#include "fake_backend.h"

namespace orvo {
namespace {

struct ScreenCase {
  const char* name;
  int32_t gameMode;
  int32_t overlay;
  const char* screen;
};

class StateFileScreen : public ::testing::TestWithParam<ScreenCase> {
 protected:
  void SetUp() override {
    ResetAtStartup();
    test::UseFakeBackend();
  }
  void TearDown() override { ResetAtStartup(); }
};

TEST_P(StateFileScreen, NamesTheOpenScreen) {
  const ScreenCase& c = GetParam();
  GameState.gameMode = c.gameMode;
  GameState.overlayScreen = c.overlay;
  const std::string json = EngineStateJson(3);
  EXPECT_NE(json.find("\"screen\": \"" + std::string(c.screen) + "\",\n"), std::string::npos)
      << json;
}

INSTANTIATE_TEST_SUITE_P(
    Screens, StateFileScreen,
    ::testing::Values(
        ScreenCase{"Script", GameMode::Script, OverlayScreen::None, ""},
        ScreenCase{"Idle", GameMode::Idle, OverlayScreen::None, ""},
        ScreenCase{"Blank", GameMode::Blank, OverlayScreen::None, ""},
        ScreenCase{"Choice", GameMode::Choice, OverlayScreen::None, "choice"},
        ScreenCase{"Gallery", GameMode::Gallery, OverlayScreen::None, "gallery"},
        ScreenCase{"OverlayFirst", GameMode::Choice, OverlayScreen::BacklogScreen, "backlog"},
        ScreenCase{"HiddenWindow", GameMode::Script, OverlayScreen::WindowHidden, "windowHidden"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace orvo
