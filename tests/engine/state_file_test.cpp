// The state file's `screen`: the open overlay screen's name, else the game
// mode's screen, "" in the modes that are no screen.
#include "engine/state_file.h"

#include <gtest/gtest.h>

#include <string>

#include "config/config_screen.h"
#include "engine/lifecycle.h"
#include "fake_backend.h"
#include "script/variables.h"
#include "state/engine/global.h"
#include "state/engine/screens.h"
#include "state/engine/settings.h"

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

// The save screen's key: its view, page and slots while it is open, null
// once it is closed.
TEST(StateFileSaveScreen, ListsThePagesSlotsWhileOpen) {
  ResetAtStartup();
  test::UseFakeBackend();
  EXPECT_NE(EngineStateJson(0).find("\"saveScreen\": null"), std::string::npos);
  OverlayScreenDriver(OverlayScreen::SaveLoad).open(ScreenOpen::Load);
  ASSERT_EQ(GameState.overlayScreen, OverlayScreen::SaveLoad);
  const std::string json = EngineStateJson(1);
  EXPECT_NE(json.find("\"saveScreen\": {\"view\": \"load\", \"page\": 0"), std::string::npos)
      << json;
  EXPECT_NE(json.find("{\"slot\": 10, \"used\": false"), std::string::npos) << json;
  OverlayScreenDriver(OverlayScreen::SaveLoad).close();
  EXPECT_NE(EngineStateJson(2).find("\"saveScreen\": null"), std::string::npos);
  ResetAtStartup();
}

// While the configuration screen is open the state lists its page and every
// element that exists, with the value it shows; closed, the key is absent.
TEST_F(StateFileScreen, ListsTheOpenConfigurationScreensElements) {
  GameState.overlayScreen = OverlayScreen::None;
  Config.screenElements[4] = {30, 40, 70, 60, true};
  Config.screenElements[29] = {100, 200, 356, 210, true};
  Config.screenElements[5] = {1, 1, 2, 2, false};
  Variables.g[61] = 1;
  Variables.g[G::windowOpacity] = 200;
  EXPECT_EQ(EngineStateJson(1).find("configScreen"), std::string::npos);
  OpenConfig(1);
  const std::string json = EngineStateJson(1);
  CloseConfig(false);
  EXPECT_NE(
      json.find("\"configScreen\": {\"page\": 0, \"elements\": [{\"id\": 4, \"kind\": 1, "
                "\"value\": 1, \"x\": 30, \"y\": 40, \"w\": 40, \"h\": 20}, {\"id\": 29, "
                "\"kind\": 1, \"value\": 200, \"x\": 100, \"y\": 200, \"w\": 256, \"h\": 10}]}"),
      std::string::npos)
      << json;
}

}  // namespace
}  // namespace orvo
