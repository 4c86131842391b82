// The right-button menu and the bar menu: the right button's setting, the
// items' enabling, hover, the actions and the placement.
#include "system/menus.h"

#include <gtest/gtest.h>

#include "platform/render/draw.h"
#include "script/variables.h"
#include "state/engine/global.h"
#include "state/engine/settings.h"
#include "state/text/text_state.h"
#include "system/confirm_panel.h"
#include "system/lifecycle.h"
#include "system/system_settings.h"
#include "text/lifecycle.h"
#include "text/text_fixture.h"
#include "text/upcalls.h"

namespace orvo {
namespace {
using test::ConfigureText;

// These are at namespace scope because the upcall lambdas capture nothing, so SetUp has to zero
// them before each test.
int QuickSaves = 0, QuickLoads = 0, SaveScreens = 0;

// Fixture shared by the plain menu tests and the side panel tests. It resets the global state,
// then replaces the game's upcalls with counters, so a test can tell whether an item really ran.
class MenusTestBase : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSystemAtStartup();
    ResetTextAtStartup();
    ConfigureText();
    // A game in play whose last line was already read is the state in which all six rows are
    // enabled. Each test then spoils one condition at a time.
    SystemFlags[S::playContext] = PlayContext::Play;
    SystemFlags[S::lastLineRead] = 1;
    // A non-zero page brings the quick rows into the menu; with 0 the list is four rows long
    // instead of six.
    Config.saveScreen.quickSavePage = 10;
    QuickSaves = QuickLoads = SaveScreens = 0;
    // The count is raised before the comparison, so the upcall reports success on every call,
    // which is what leads to the quick save notice.
    TextUpcalls.quickSave = [] { return ++QuickSaves > 0; };
    TextUpcalls.quickLoad = [] { ++QuickLoads; };
    MenuUpcalls.openSaveScreen = [] { ++SaveScreens; };
  }
  // The menu and the confirmation are global and would outlive the test, so both are closed before
  // the upcalls are emptied.
  void TearDown() override {
    CloseMenu();
    CloseConfirm();
    TextUpcalls = {};
    MenuUpcalls = {};
    ResetTextAtStartup();
    SetScriptErrorEcho(true);
  }
  // Button 2 is the right one and 1 the left. The result is 1 when the menu code takes the press
  // and 0 when it leaves it to others.
  static int RightClickAt(int x, int y) {
    InputState.mouseX = x;
    InputState.mouseY = y;
    return MenuPress(2);
  }
  // Moving the pointer does more than highlight: the same MenuHover call also opens and closes the
  // bar menu and the side panel.
  static void PointAt(int x, int y) {
    InputState.mouseX = x;
    InputState.mouseY = y;
    MenuHover();
  }
  static std::vector<bool> Enabled() {
    std::vector<bool> out;
    for (const MenuItemView& v : MenuItems()) out.push_back(v.enabled);
    return out;
  }
};

class MenusTest : public MenusTestBase {};

// The second click is too near the corner, so the menu is pushed back. Six rows of 20 make 120,
// and the bottom may pass 480 by 2, giving a top of 362. The left edge moves from 630 to 560.
TEST_F(MenusTest, RightClickOpensTheMenuAtThePointerKeptOnScreen) {
  struct Case {
    int x, y, left, top;
  };
  for (const Case c : {Case{100, 50, 100, 50}, Case{630, 470, 560, 480 + 2 - 120}}) {
    ASSERT_EQ(RightClickAt(c.x, c.y), 1);
    ASSERT_EQ(GameState.sideMenuState, SideMenu::RightButton);
    EXPECT_EQ(Menu.left, c.left);
    EXPECT_EQ(Menu.top, c.top);
    const std::vector<MenuItemView> items = MenuItems();
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[4].textUtf8, "Ｑセーブ");
    EXPECT_EQ(items[1].y, c.top + 20);
    CloseMenu();
  }
  Config.saveScreen.quickSavePage = 0;
  ASSERT_EQ(RightClickAt(10, 10), 1);
  EXPECT_EQ(MenuItems().size(), 4u);
}

// While skip or auto mode runs, the press is taken but spent on stopping it; a further click would
// be needed to open the menu.
TEST_F(MenusTest, RightClickDuringSkipOrAutoOnlyStopsIt) {
  MessageState.skip = 1;
  SystemFlags[S::skipHeld] = 1;
  EXPECT_EQ(RightClickAt(10, 10), 1);
  EXPECT_EQ(MessageState.skip, 0);
  EXPECT_EQ(SystemFlags[S::skipHeld], 0);
  EXPECT_EQ(GameState.sideMenuState, SideMenu::None);
  MessageState.autoMode = 3;
  EXPECT_EQ(RightClickAt(10, 10), 1);
  EXPECT_EQ(MessageState.autoMode, 0);
  EXPECT_EQ(GameState.sideMenuState, SideMenu::None);
}

// Here the press is not taken at all: the result is 0, unlike a click that stops a skip and
// returns 1. Save control 3 refuses the whole menu, where 1 and 2 only grey some rows.
TEST_F(MenusTest, RightClickIsLeftAloneOutsidePlay) {
  struct Case {
    const char* what;
    void (*set)();
  };
  const Case cases[] = {
      {"no game", [] { SystemFlags[S::playContext] = PlayContext::NoGame; }},
      {"overlay", [] { GameState.overlayScreen = OverlayScreen::BacklogScreen; }},
      {"battle", [] { GameState.gameMode = GameMode::Battle; }},
      {"save control 3", [] { SystemFlags[S::saveControl] = 3; }},
      {"confirmation", [] { GameState.confirmKind = ConfirmKind::Quit; }},
  };
  for (const Case& c : cases) {
    // The cases share one fixture, so the set-up is run again by hand before each of them.
    SetUp();
    c.set();
    EXPECT_EQ(RightClickAt(10, 10), 0) << c.what;
    EXPECT_EQ(GameState.sideMenuState, SideMenu::None) << c.what;
    // The whole record is wiped to undo whichever field the case changed. Script mode is then put
    // back explicitly, and save control separately, because it lives in SystemFlags.
    GameState = GameStateRecord{};
    GameState.gameMode = GameMode::Script;
    SystemFlags[S::saveControl] = 0;
  }
}

TEST_F(MenusTest, TheRightButtonSettingChoosesWhatAClickDoes) {
  Variables.g[G::rightButtonAction] = 2;  // skip
  EXPECT_EQ(RightClickAt(10, 10), 1);
  EXPECT_NE(MessageState.skip, 0);
  EXPECT_EQ(GameState.sideMenuState, SideMenu::None);
  // A skip left running would make the next click merely stop it, so it is cleared before the
  // second setting is tried.
  MessageState.skip = 0;
  // Setting 3 hands the decision to Config.rightButtonChoice. The two use different numbering: 2
  // is skip in the first and auto in the second.
  Variables.g[G::rightButtonAction] = 3;
  Config.rightButtonChoice = 2;  // auto
  EXPECT_EQ(RightClickAt(10, 10), 1);
  EXPECT_NE(MessageState.autoMode, 0);
}

// Save control 1 greys the fifth row and 2 the sixth as well. Unread text greys the second row
// unless the skip mode is 2, and the title screen greys that row even with read text and mode 2.
TEST_F(MenusTest, ItemsFollowSaveControlReadTextAndTitleMode) {
  struct Case {
    int saveControl, lastLineRead, skipMode, titleMode;
    std::vector<bool> enabled;
  };
  const Case cases[] = {
      {0, 1, 0, TitleModeValue::PlayStarted, {true, true, true, true, true, true}},
      {1, 1, 0, TitleModeValue::PlayStarted, {true, true, true, true, false, true}},
      {2, 1, 0, TitleModeValue::PlayStarted, {true, true, true, true, false, false}},
      {0, 0, 0, TitleModeValue::PlayStarted, {true, false, true, true, true, true}},
      {0, 0, 2, TitleModeValue::PlayStarted, {true, true, true, true, true, true}},
      {0, 1, 2, TitleModeValue::TitleScreen, {true, false, true, true, true, true}},
  };
  for (const Case& c : cases) {
    SystemFlags[S::saveControl] = c.saveControl;
    SystemFlags[S::lastLineRead] = c.lastLineRead;
    Variables.g[G::skipUnreadMode] = c.skipMode;
    GameState.titleMode = c.titleMode;
    ASSERT_EQ(RightClickAt(10, 10), 1);
    EXPECT_EQ(Enabled(), c.enabled) << c.saveControl << c.lastLineRead << c.skipMode;
    CloseMenu();
  }
}

// Rows are 20 high and hovered counts from 1, with 0 for none. With the top at 100, y 145 falls in
// the third row, so hovered is 3.
TEST_F(MenusTest, HoverTakesOnlyEnabledRows) {
  SystemFlags[S::saveControl] = 1;
  ASSERT_EQ(RightClickAt(100, 100), 1);
  PointAt(110, 100 + 20 * 2 + 5);
  EXPECT_EQ(Menu.hovered, 3);
  PointAt(110, 100 + 20 * 4 + 5);  // Ｑセーブ, greyed
  EXPECT_EQ(Menu.hovered, 0);
  PointAt(300, 300);
  EXPECT_EQ(Menu.hovered, 0);
}

TEST_F(MenusTest, ClickingAGreyItemClosesTheMenuAndDoesNothing) {
  SystemFlags[S::saveControl] = 1;
  ASSERT_EQ(RightClickAt(100, 100), 1);
  PointAt(110, 100 + 20 * 4 + 5);
  // The press is taken although no row is hovered, and it closes the menu. The bar menu differs:
  // there a left press with nothing hovered returns 0.
  EXPECT_EQ(MenuPress(1), 1);
  EXPECT_EQ(GameState.sideMenuState, SideMenu::None);
  EXPECT_EQ(QuickSaves, 0);
}

TEST_F(MenusTest, QuickSaveFromTheMenuShowsItsNotice) {
  ASSERT_EQ(RightClickAt(100, 100), 1);
  PointAt(110, 100 + 20 * 4 + 5);
  EXPECT_EQ(MenuPress(1), 1);
  EXPECT_EQ(QuickSaves, 1);
  EXPECT_EQ(GameState.confirmKind, ConfirmKind::QuickSaveNotice);
}

TEST_F(MenusTest, ARightPressClosesTheMenuWithoutActing) {
  ASSERT_EQ(RightClickAt(100, 100), 1);
  // The pointer rests on the enabled sixth row, so the unchanged count shows that the right button
  // cancels even over a valid choice.
  PointAt(110, 100 + 20 * 5 + 5);
  EXPECT_EQ(MenuPress(2), 1);
  EXPECT_EQ(GameState.sideMenuState, SideMenu::None);
  EXPECT_EQ(QuickLoads, 0);
}

TEST_F(MenusTest, BarMenuOpensInFullScreenModesAndClosesBelowTheBar) {
  PointAt(200, 10);
  EXPECT_EQ(GameState.sideMenuState, SideMenu::None);  // windowed
  for (int mode : {ScreenMode::FullScreen, ScreenMode::Maximised}) {
    Registry.screenMode = mode;
    PointAt(200, 10);
    ASSERT_EQ(GameState.sideMenuState, SideMenu::Bar);
    EXPECT_EQ(MenuItems().size(), 6u);
    // Bar items lie side by side, 120 wide from x 16. The pointer is at 16 + 240 + 5 = 261, inside
    // the third column, which starts at 256.
    PointAt(16 + 120 * 2 + 5, 10);
    EXPECT_EQ(Menu.hovered, 3);
    // Leaving downwards closes the bar. The next mode in the loop needs this, as it expects to
    // open the bar afresh.
    PointAt(200, 24);
    EXPECT_EQ(GameState.sideMenuState, SideMenu::None);
  }
}

TEST_F(MenusTest, BarMenuItemsAndTheirEnabling) {
  Registry.screenMode = ScreenMode::FullScreen;
  // Save control 3 keeps the right-button menu shut, but the bar still opens and only greys its
  // third to fifth items.
  SystemFlags[S::saveControl] = 3;
  PointAt(5, 5);
  EXPECT_EQ(Enabled(), (std::vector<bool>{true, true, false, false, false, true}));
  CloseMenu();
  // Save control goes back to 0 so that the greyed items below come from the overlay and the
  // replay alone. The list also grows to seven items here.
  SystemFlags[S::saveControl] = 0;
  GameState.overlayScreen = OverlayScreen::Config;
  SystemFlags[S::playContext] = PlayContext::Replay;
  PointAt(5, 5);
  EXPECT_EQ(Enabled(), (std::vector<bool>{true, true, false, false, false, false, false}));
  GameState.overlayScreen = OverlayScreen::None;
}

TEST_F(MenusTest, BarMenuRunsTheHoveredItemOnALeftPress) {
  Registry.screenMode = ScreenMode::FullScreen;
  // This opens the bar, but x 5 is left of the first column at 16, so no item is hovered.
  PointAt(5, 5);
  EXPECT_EQ(MenuPress(1), 0);  // nothing hovered: not taken
  PointAt(16 + 120 * 2 + 5, 5);
  EXPECT_EQ(MenuPress(1), 1);
  EXPECT_EQ(SaveScreens, 1);
  EXPECT_EQ(GameState.sideMenuState, SideMenu::None);
  PointAt(16 + 5, 5);
  EXPECT_EQ(MenuPress(1), 1);
  EXPECT_EQ(GameState.confirmKind, ConfirmKind::Quit);
}

}  // namespace
}  // namespace orvo

namespace orvo {
namespace {

using test::Pictures;

// A side panel of 100 x 60 at (500, 40) with three buttons; the trigger is
// the right edge of the screen.
class SideMenuTest : public MenusTestBase {
 protected:
  void SetUp() override {
    MenusTestBase::SetUp();
    SystemSettings.sideMenuOn = true;
    // The first rectangle is where the pointer opens the panel; the position below it is the
    // panel's own top left corner on the screen.
    SystemSettings.sideMenu = {620, 0, 640, 480};
    SystemSettings.sidePosition = {500, 40};
    // Buttons are numbered from 1 but stored from 0, and their corners are relative to the panel.
    // Button 2 starts at y 20, so on the screen it covers y 60 to 80.
    auto place = [](int button, int x1, int y1, int x2, int y2) {
      SystemSettings.sideMenuButtons[static_cast<size_t>(button - 1)] = {
          static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
          static_cast<int16_t>(y2), true};
    };
    place(1, 0, 0, 100, 20);   // SDB_CLOSE
    place(2, 0, 20, 100, 40);  // SDB_END
    place(6, 0, 40, 100, 60);  // SDB_SAVE
    // Each picture is one flat colour, so a single pixel tells which of them a button was cut
    // from.
    Pictures["SIDEM_BASE"] = Solid(0xFF101010);
    Pictures["SIDEM_OFF"] = Solid(0xFF00A000);
    Pictures["SIDEM_NONE"] = Solid(0xFF505050);
    Pictures["SIDEM_ON"] = Solid(0xFF00FFFF);
    Pictures["SIDEM_CLICK"] = Solid(0xFFFF00FF);
  }
  static platform::SoftImage Solid(uint32_t colour) {
    platform::SoftImage image;
    image.width = 100;
    image.height = 60;
    image.hasAlpha = true;
    image.pixels.assign(100 * 60, colour);
    return image;
  }
  // Draws as many frames as the slide lasts, since the panel advances when drawn and ignores
  // hovering until it has arrived.
  static void Slide() {
    for (int i = 0; i < kSideSlideFrames; ++i) DrawMenu();
  }
  static uint32_t PixelAt(int x, int y) { return platform::Frame().at(x, y); }
};

TEST_F(SideMenuTest, OpensAtTheTriggerSlidesInAndClosesLeftOfThePanel) {
  GameState.inGame = 1;
  PointAt(630, 100);
  ASSERT_EQ(GameState.sideMenuState, SideMenu::Side);
  EXPECT_EQ(Menu.slide, kSideSlideFrames);
  PointAt(510, 65);  // no hover while sliding
  EXPECT_EQ(Menu.hovered, 0);
  Slide();
  PointAt(510, 65);
  EXPECT_EQ(Menu.hovered, 2);
  platform::ClearFrame();
  DrawMenu();
  EXPECT_EQ(PixelAt(510, 65), 0xFF00FFFFu);  // hovered: cut from SIDEM_ON
  EXPECT_EQ(PixelAt(510, 45), 0xFF00A000u);  // available: SIDEM_OFF
  // The panel begins at x 500, so one pixel further left is already outside and closes it.
  PointAt(499, 65);
  EXPECT_EQ(GameState.sideMenuState, SideMenu::None);
}

TEST_F(SideMenuTest, FastEffectsSkipTheSlide) {
  Variables.g[G::fastEffects] = 1;
  PointAt(630, 100);
  EXPECT_EQ(Menu.slide, 0);
}

TEST_F(SideMenuTest, RefusedOverScreensInTitleModeAndDuringEffects) {
  struct Case {
    const char* what;
    void (*set)();
  };
  const Case cases[] = {
      {"title mode", [] { GameState.titleMode = TitleModeValue::TitleScreen; }},
      {"backlog", [] { GameState.overlayScreen = OverlayScreen::BacklogScreen; }},
      {"save screen", [] { GameState.overlayScreen = OverlayScreen::SaveLoad; }},
      {"effect", [] { GameState.effectBusy = EffectBusy::Cuttable; }},
  };
  for (const Case& c : cases) {
    c.set();
    PointAt(630, 100);
    EXPECT_EQ(GameState.sideMenuState, SideMenu::None) << c.what;
    // Some cases set an overlay and others a title mode or an effect, so the whole record is reset
    // to keep one refusal from hiding the next.
    GameState = GameStateRecord{};
    GameState.gameMode = GameMode::Script;
  }
}

TEST_F(SideMenuTest, AvailabilityFollowsSaveControlAndPlay) {
  SystemFlags[S::saveControl] = 1;
  GameState.inGame = 1;
  PointAt(630, 100);
  Slide();
  platform::ClearFrame();
  DrawMenu();
  EXPECT_EQ(PixelAt(510, 45), 0xFF00A000u);  // SDB_END available in a game
  EXPECT_EQ(PixelAt(510, 85), 0xFF505050u);  // SDB_SAVE refused: SIDEM_NONE
  // The panel starts at y 40, so y 85 is 45 inside it, within SDB_SAVE's 40 to 60. A refused
  // button cannot be hovered.
  PointAt(510, 85);
  EXPECT_EQ(Menu.hovered, 0);
  CloseMenu();
  SystemFlags[S::playContext] = PlayContext::NoGame;
  PointAt(630, 100);
  const std::vector<MenuItemView> items = MenuItems();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].textUtf8, "SDB_CLOSE");
  EXPECT_FALSE(items[0].enabled);  // outside play buttons 1-4 are off
  EXPECT_FALSE(items[1].enabled);
}

// The left press only marks the button; the save screen opens on MenuRelease, by which time the
// panel is closed too. The second round checks the same path for SDB_END, which asks for
// confirmation to quit.
TEST_F(SideMenuTest, AButtonActsOnItsReleaseAfterTheMenuCloses) {
  GameState.inGame = 1;
  PointAt(630, 100);
  Slide();
  PointAt(510, 85);
  EXPECT_EQ(MenuPress(1), 1);
  EXPECT_EQ(Menu.pressed, 3 + 3);
  EXPECT_EQ(SaveScreens, 0);
  MenuRelease();
  EXPECT_EQ(GameState.sideMenuState, SideMenu::None);
  EXPECT_EQ(SaveScreens, 1);
  PointAt(630, 100);
  Slide();
  PointAt(510, 65);
  EXPECT_EQ(MenuPress(1), 1);
  MenuRelease();
  EXPECT_EQ(GameState.confirmKind, ConfirmKind::Quit);
}

}  // namespace
}  // namespace orvo
