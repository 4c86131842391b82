// The window menu: which items a build and each state enable, the strip's
// hit testing and picture, the commands the input poll runs from the chosen
// marks, the keyboard on the strip, and the tracking of the window's scale
// under the three sizing policies.
#include "engine/window_menu.h"
#include "system/confirm_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/init.h"
#include "engine/input.h"
#include "engine/lifecycle.h"
#include "engine/wiring.h"
#include "fake_backend.h"
#include "platform/backends/key_codes.h"
#include "platform/render/draw.h"
#include "state/engine/global.h"
#include "state/engine/screens.h"
#include "state/engine/settings.h"
#include "state/save/save_state.h"
#include "system/system_settings.h"
#include "text/upcalls.h"

namespace orvo {
namespace {

namespace I = WindowMenuItem;

// One letter an item, in item order: X exit, T title, S save, L load, C
// config, M maximise, Z standard size, E end, R end of replay; "-" for an
// item disabled or absent.
std::string Enabled() {
  static const char kLetters[] = "XTSLCMZER";
  std::string out;
  for (int i = 0; i < I::Count; ++i) {
    const WindowMenuEntry& e = WindowMenu.items[static_cast<size_t>(i)];
    out += e.present && e.enabled ? kLetters[i] : '-';
  }
  return out;
}

class WindowMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAtStartup();
    test::UseFakeBackend();
    Config = {};
    Registry = {};
    ScreenInfo.gameWidth = 640;
    ScreenInfo.gameHeight = 480;
    platform::SetFrameSize(640, 480);
    GameState.inGame = 1;
    GameState.gameMode = GameMode::Script;
    SystemFlags[S::playContext] = PlayContext::Play;
  }
  void TearDown() override { ResetAtStartup(); }
};

struct BuildCase {
  const char* name;
  int32_t saveControl, playContext, inGame, overlay, titleMode;
  const char* enabled;
};

class WindowMenuBuild : public WindowMenuTest, public ::testing::WithParamInterface<BuildCase> {};

TEST_P(WindowMenuBuild, EnablesTheItemsOfTheRules) {
  const BuildCase& c = GetParam();
  SystemFlags[S::saveControl] = c.saveControl;
  SystemFlags[S::playContext] = c.playContext;
  GameState.inGame = c.inGame;
  GameState.overlayScreen = c.overlay;
  GameState.titleMode = c.titleMode;
  BuildWindowMenu(true);
  EXPECT_EQ(Enabled(), c.enabled);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, WindowMenuBuild,
    ::testing::Values(BuildCase{"PlayAllowsAll", 0, 1, 1, 0, 0, "XTSLCM---"},
                      BuildCase{"SavingRefused", 1, 1, 1, 0, 0, "XT-LCM---"},
                      BuildCase{"SavingAndLoadingRefused", 2, 1, 1, 0, 0, "XT--CM---"},
                      BuildCase{"EverythingRefused", 3, 1, 1, 0, 0, "XT-------"},
                      BuildCase{"TitleScreenMode", 0, 1, 1, 0, 1, "X-SLCM---"},
                      BuildCase{"OutsideAGame", 0, 1, 0, 0, 0, "---------"},
                      BuildCase{"ConfigScreenOpen", 0, 1, 1, OverlayScreen::Config, 0, "X--------"},
                      BuildCase{"TitleLoadsButNeverSaves", 0, 0, 1, 0, 0, "XT-LCM---"},
                      BuildCase{"TitleWithLoadingRefused", 2, 0, 1, 0, 0, "XT--CM---"},
                      BuildCase{"ReplayOffersItsEnd", 0, 2, 1, 0, 0, "XT-LCM-ER"},
                      BuildCase{"ReplayWithEverythingRefused", 3, 2, 1, 0, 0, "XT--CM-ER"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(WindowMenuTest, NoItemsWithoutThemOrInOtherScreenModes) {
  BuildWindowMenu(false);
  EXPECT_EQ(Enabled(), "---------");
  EXPECT_EQ(test::Fake.stripBarHeight, 0);
  Registry.screenMode = ScreenMode::FullScreen;
  BuildWindowMenu(true);
  EXPECT_EQ(Enabled(), "---------");
  Registry.screenMode = ScreenMode::Window;
  BuildWindowMenu(true);
  EXPECT_EQ(test::Fake.stripBarHeight, kMenuStripHeight);
  EXPECT_EQ(WindowMenu.strip.width, 640);
  EXPECT_EQ(WindowMenu.strip.height, kMenuStripHeight);
}

// The window is built before the start-up knows that a stored full-screen
// or maximised mode cannot be shown; the window it falls back to gets the
// window's menu.
class StoredScreenMode : public WindowMenuTest, public ::testing::WithParamInterface<int> {};

TEST_P(StoredScreenMode, ThatCannotBeShownLeavesTheWindowWithItsMenu) {
  Registry.screenMode = GetParam();
  BuildWindowMenu(true);
  ASSERT_EQ(Enabled(), "---------");
  ApplyStoredScreenMode();
  EXPECT_EQ(Registry.screenMode, 0);
  EXPECT_EQ(Enabled(), "XTSLCM---");
  EXPECT_EQ(test::Fake.stripBarHeight, kMenuStripHeight);
}

INSTANTIATE_TEST_SUITE_P(Modes, StoredScreenMode, ::testing::Values(1, 2));

// A game with a side menu has no window menu items: the side menu offers
// them. Switching it off gives them back.
TEST_F(WindowMenuTest, ASideMenuReplacesTheWindowMenusItems) {
  ASSERT_TRUE(IsBuilt("menus"));
  SystemSettings.sideMenuOn = true;
  BuildWindowMenu(true);
  EXPECT_EQ(Enabled(), "---------");
  SystemSettings.sideMenuOn = false;
  BuildWindowMenu(true);
  EXPECT_EQ(Enabled(), "XTSLCM---");
}

struct StateCase {
  const char* name;
  int state;
  int32_t saveControl, overlay, inGame, titleMode;
  const char* enabled;
  int32_t quickSaveRefused;
};

class WindowMenuStateTest : public WindowMenuTest,
                            public ::testing::WithParamInterface<StateCase> {};

TEST_P(WindowMenuStateTest, EnablesTheItemsOfTheState) {
  const StateCase& c = GetParam();
  SystemFlags[S::playContext] = PlayContext::Replay;  // every item present
  ScreenInfo.windowScale = 1.5;
  BuildWindowMenu(true);
  SystemFlags[S::saveControl] = c.saveControl;
  GameState.overlayScreen = c.overlay;
  GameState.inGame = c.inGame;
  GameState.titleMode = c.titleMode;
  SetWindowMenuState(c.state);
  EXPECT_EQ(Enabled(), c.enabled);
  EXPECT_EQ(SaveState.quickSaveRefused, c.quickSaveRefused);
}

INSTANTIATE_TEST_SUITE_P(
    States, WindowMenuStateTest,
    ::testing::Values(
        StateCase{"Normal", 0, 0, 0, 1, 0, "XTSLCMZER", 0},
        StateCase{"SaveLoadScreen", 2, 0, 0, 1, 0, "XT--CMZER", 1},
        StateCase{"Dialog", 3, 0, 0, 1, 0, "X--------", 1},
        StateCase{"SavingRefused", 0, 1, 0, 1, 0, "XT-LCMZER", 1},
        StateCase{"LoadingRefused", 0, 2, 0, 1, 0, "XT--CMZER", 1},
        StateCase{"SettingsRefused", 0, 3, 0, 1, 0, "X--------", 1},
        StateCase{"OutsideAGame", 0, 0, 0, 0, 0, "-TSLCMZER", 0},
        StateCase{"TitleScreenMode", 0, 0, 0, 1, 1, "X-SLCMZER", 0},
        StateCase{"HiddenWindowOverlay", 0, 0, OverlayScreen::WindowHidden, 1, 0, "XTSLCMZER", 0},
        StateCase{"BacklogOpen", 0, 0, OverlayScreen::BacklogScreen, 1, 0, "X--------", 1},
        StateCase{"ConfigOpen", 0, 0, OverlayScreen::Config, 1, 0, "---------", 1},
        StateCase{"SaveScreenKeepsTitle", 2, 0, OverlayScreen::SaveLoad, 1, 0, "XT-------", 1}),
    [](const auto& p) { return std::string(p.param.name); });

// Labels are 8 pixels a half-width character with 8 pixels each side, from x
// 4: ゲーム終了 4..100, タイトルへ戻る 100..228, セーブ 228..292.
struct HitCase {
  const char* name;
  int x, y;
  int item;
};

class WindowMenuHit : public WindowMenuTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(WindowMenuHit, FindsTheItemUnderThePointer) {
  SystemFlags[S::playContext] = PlayContext::Replay;
  BuildWindowMenu(true);
  InputState.mouseX = 0;
  InputState.mouseY = 0;
  WindowMenu.dropDownOpen = true;  // the drop-down of 終了, below the strip
  const HitCase& c = GetParam();
  EXPECT_EQ(WindowMenuItemAt(c.x, c.y), c.item);
}

INSTANTIATE_TEST_SUITE_P(Strip, WindowMenuHit,
                         ::testing::Values(HitCase{"FirstItemLeftEdge", 4, -1, I::Exit},
                                           HitCase{"LeftOfTheFirstItem", 3, -10, -1},
                                           HitCase{"FirstItemRightEdge", 99, -22, I::Exit},
                                           HitCase{"SecondItem", 100, -10, I::Title},
                                           HitCase{"ThirdItem", 291, -10, I::Save},
                                           HitCase{"AboveTheStrip", 50, -23, -1},
                                           HitCase{"GameScreenBelowTheFirstItem", 50, 0, -1},
                                           // 設定 356..404, 最大化 404..468, 終了 468..516
                                           HitCase{"EndItem", 470, -5, I::End},
                                           HitCase{"PastTheLastItem", 516, -5, -1},
                                           HitCase{"DropDownEntry", 470, 5, I::EndReplay},
                                           HitCase{"BelowTheDropDown", 470, 22, -1}),
                         [](const auto& p) { return std::string(p.param.name); });

// The items of parts still stood in stay greyed, whatever the rules say.
TEST_F(WindowMenuTest, ItemsOfPartsNotBuiltCannotBeChosen) {
  BuildWindowMenu(true);
  ASSERT_EQ(Enabled(), "XTSLCM---");
  EXPECT_TRUE(IsBuilt("config"));
  std::string usable;
  for (int i = 0; i < I::Count; ++i) usable += WindowMenuItemUsable(i) ? '1' : '0';
  EXPECT_EQ(usable, "111111000");  // every item present: the save and load screens, the
  // configuration and the screen modes are built
}

TEST_F(WindowMenuTest, GreyedItemsAreDrawnLighterThanUsableOnes) {
  SystemFlags[S::saveControl] = 1;  // セーブ disabled, ロード enabled
  BuildWindowMenu(true);
  // The darkest pixel inside an item: black text for ゲーム終了, grey for セーブ.
  auto darkest = [](int x1, int x2) {
    int best = 255;
    for (int y = 0; y < kMenuStripHeight; ++y)
      for (int x = x1; x < x2; ++x) best = std::min(best, int(WindowMenu.strip.at(x, y) & 0xFF));
    return best;
  };
  const int exit = darkest(4, 100), save = darkest(228, 292);
  if (exit == 255) GTEST_SKIP() << "no Japanese font installed";
  EXPECT_LT(exit, 0x40);
  EXPECT_GT(save, 0x80);
  // The hovered item is drawn on its highlight.
  InputState.mouseX = 50;
  InputState.mouseY = -10;
  HoverOnWindowMenu();
  EXPECT_EQ(WindowMenu.hovered, I::Exit);
  EXPECT_EQ(WindowMenu.strip.at(6, 4), 0xFF3030C0u);
}

class WindowMenuCommands : public WindowMenuTest {
 protected:
  void Choose(int item) { WindowMenu.items[static_cast<size_t>(item)].chosen = true; }
};

TEST_F(WindowMenuCommands, AClickOnTheStripRunsItsItemAtTheNextPoll) {
  BuildWindowMenu(true);
  InputState.mouseX = 50;
  InputState.mouseY = -10;
  EXPECT_EQ(HandleMousePress(1), 0);  // above the game screen: not taken
  EXPECT_TRUE(WindowMenu.items[I::Exit].chosen);
  EXPECT_EQ(FrameTiming.quitRequested, 0);
  EXPECT_EQ(PollInput(), 1);
  EXPECT_EQ(GameState.confirmKind, ConfirmKind::Quit);  // asked first
  EXPECT_EQ(FrameTiming.quitRequested, 0);
  EXPECT_FALSE(WindowMenu.items[I::Exit].chosen);
}

// Enter and Esc stand for the buttons, but the pointer resting over the
// strip does not make them choose its item: Enter over ゲーム終了 must not
// quit, Esc over 終了 must not open its drop-down.
struct KeyOverStripCase {
  const char* name;
  int key;
  int x;  // over the strip, y -10
};

class KeysOverTheStrip : public WindowMenuCommands,
                         public ::testing::WithParamInterface<KeyOverStripCase> {};

TEST_P(KeysOverTheStrip, NeverChooseTheItemUnderThePointer) {
  SystemFlags[S::playContext] = 2;  // 終了 present
  BuildWindowMenu(true);
  InputState.mouseX = GetParam().x;
  InputState.mouseY = -10;
  (void)HandleKeyDown(GetParam().key);
  for (int i = 0; i < I::Count; ++i) EXPECT_FALSE(WindowMenu.items[static_cast<size_t>(i)].chosen);
  EXPECT_FALSE(WindowMenuModal());
  EXPECT_EQ(PollInput(), 0);
  EXPECT_EQ(FrameTiming.quitRequested, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeysOverTheStrip,
    ::testing::Values(KeyOverStripCase{"ReturnOverExit", platform::kKeyReturn, 50},
                      KeyOverStripCase{"NumpadEnterOverExit", platform::kKeyNumpadEnter, 50},
                      KeyOverStripCase{"EscapeOverExit", platform::kKeyEscape, 50},
                      KeyOverStripCase{"ReturnOverTitle", platform::kKeyReturn, 150},
                      KeyOverStripCase{"EscapeOverEnd", platform::kKeyEscape, 470}),
    [](const auto& p) { return std::string(p.param.name); });

// With the pointer still on the strip after choosing ゲーム終了, Esc
// dismisses the question it put up.
TEST_F(WindowMenuCommands, EscapeOverTheStripDismissesThePanel) {
  BuildWindowMenu(true);
  Choose(I::Exit);
  EXPECT_TRUE(RunChosenWindowMenuCommand());
  ASSERT_EQ(GameState.confirmKind, ConfirmKind::Quit);
  InputState.mouseX = 50;
  InputState.mouseY = -10;
  EXPECT_EQ(HandleKeyDown(platform::kKeyEscape), 1);
  EXPECT_EQ(GameState.confirmKind, ConfirmKind::None);
  EXPECT_EQ(FrameTiming.quitRequested, 0);
}

// A command's own frame loop polls too; a restart or a menu command there
// would pull the script from under the running instruction.
TEST_F(WindowMenuCommands, ACommandsFrameLoopLeavesChoicesAndDropsForTheTick) {
  BuildWindowMenu(true);
  Choose(I::Exit);
  test::Fake.droppedFiles = {"/tmp/OTHER.S"};
  PollInputInline();
  EXPECT_EQ(FrameTiming.quitRequested, 0);
  EXPECT_TRUE(WindowMenu.items[I::Exit].chosen);
  EXPECT_EQ(test::Fake.droppedFiles.size(), 1u);
}

TEST_F(WindowMenuCommands, GreyedItemsCannotBeChosen) {
  BuildWindowMenu(true);
  SetWindowMenuState(WindowMenuState::Dialog);  // 最大化 greyed while a dialog is open
  InputState.mouseX = -1;
  for (int x = 0; x < 1000 && InputState.mouseX < 0; ++x)
    if (WindowMenuItemAt(x, -10) == I::Maximise) InputState.mouseX = x;
  ASSERT_GE(InputState.mouseX, 0);
  InputState.mouseY = -10;
  (void)HandleMousePress(1);
  EXPECT_FALSE(WindowMenu.items[I::Maximise].chosen);
  EXPECT_EQ(PollInput(), 0);
}

TEST_F(WindowMenuCommands, TheFirstChosenItemInThePollOrderRuns) {
  BuildWindowMenu(true);
  Choose(I::Title);
  Choose(I::Exit);
  EXPECT_TRUE(RunChosenWindowMenuCommand());
  EXPECT_EQ(GameState.confirmKind, ConfirmKind::Quit);
  EXPECT_TRUE(WindowMenu.items[I::Title].chosen);  // read at a later poll
}

TEST_F(WindowMenuCommands, BackToTheTitle) {
  BuildWindowMenu(true);
  Choose(I::Title);
  EXPECT_TRUE(RunChosenWindowMenuCommand());
  EXPECT_EQ(GameState.confirmKind, ConfirmKind::Title);  // asked first
  EXPECT_EQ(GameState.titleMode, TitleModeValue::PlayStarted);
  CloseConfirm();
  ConfirmUpcalls.returnToTitle();  // the answer yes
  EXPECT_EQ(GameState.titleMode, 1);
  EXPECT_EQ(SystemFlags[S::saveControl], 2);
  EXPECT_EQ(SystemFlags[S::playContext], 0);
  // The staff roll goes back at once and keeps the title mode.
  GameState.titleMode = TitleModeValue::PlayStarted;
  GameState.gameMode = GameMode::StaffRoll;
  SystemFlags[S::playContext] = PlayContext::Play;
  Choose(I::Title);
  EXPECT_TRUE(RunChosenWindowMenuCommand());
  EXPECT_EQ(GameState.titleMode, 0);
  EXPECT_EQ(SystemFlags[S::playContext], 0);
}

TEST_F(WindowMenuCommands, MarksAreDroppedWhileAnEffectBlocks) {
  BuildWindowMenu(true);
  Choose(I::Exit);
  GameState.manpuHold = 1;
  EXPECT_FALSE(RunChosenWindowMenuCommand());
  GameState.manpuHold = 0;
  EXPECT_FALSE(RunChosenWindowMenuCommand());
  EXPECT_EQ(FrameTiming.quitRequested, 0);
}

TEST_F(WindowMenuCommands, TheKeyboardChoosesOnTheStripAndNoGameKeyFires) {
  int backlogOpened = 0;
  static int* opened = nullptr;
  opened = &backlogOpened;
  OverlayScreenDriver(OverlayScreen::BacklogScreen).open = [](int) { ++*opened; };
  BuildWindowMenu(true);
  using namespace platform;
  EXPECT_EQ(HandleKeyDown(kKeyF10), 1);
  EXPECT_TRUE(WindowMenu.focused);
  EXPECT_EQ(WindowMenu.hovered, I::Exit);
  EXPECT_EQ(HandleKeyDown(kKeyBackspace), 1);  // taken by the strip
  EXPECT_EQ(backlogOpened, 0);
  EXPECT_EQ(HandleKeyDown(kKeyRight), 1);
  EXPECT_EQ(WindowMenu.hovered, I::Title);
  EXPECT_EQ(HandleKeyDown(kKeyLeft), 1);
  EXPECT_EQ(HandleKeyDown(kKeyLeft), 1);  // wraps to the last item
  EXPECT_EQ(WindowMenu.hovered, I::Maximise);
  EXPECT_EQ(HandleKeyDown(kKeyEscape), 1);
  EXPECT_FALSE(WindowMenu.focused);
  EXPECT_EQ(HandleKeyDown(kKeyBackspace), 1);  // a game key again
  EXPECT_EQ(backlogOpened, 1);
  EXPECT_EQ(HandleKeyDown(kKeyF10), 1);
  EXPECT_EQ(HandleKeyDown(kKeyReturn), 1);
  EXPECT_TRUE(WindowMenu.items[I::Exit].chosen);
  EXPECT_FALSE(WindowMenu.focused);
}

TEST_F(WindowMenuCommands, TheEndDropDownOpensByKeyOrClick) {
  SystemFlags[S::playContext] = PlayContext::Replay;
  BuildWindowMenu(true);
  using namespace platform;
  WindowMenu.focused = true;
  WindowMenu.hovered = I::End;
  EXPECT_EQ(HandleKeyDown(kKeyDown), 1);
  EXPECT_TRUE(WindowMenu.dropDownOpen);
  EXPECT_EQ(WindowMenu.hovered, I::EndReplay);
  EXPECT_EQ(WindowMenu.strip.height, kMenuStripHeight + kMenuDropDownRowHeight + 2);
  EXPECT_EQ(HandleKeyDown(kKeyUp), 1);
  EXPECT_FALSE(WindowMenu.dropDownOpen);
  EXPECT_EQ(HandleKeyDown(kKeyEscape), 1);
  // By the pointer: a press on 終了 opens it, a press on 回想終了 chooses it.
  InputState.mouseX = 470;
  InputState.mouseY = -5;
  EXPECT_EQ(HandleMousePress(1), 0);
  EXPECT_TRUE(WindowMenu.dropDownOpen);
  InputState.mouseY = 5;  // over the game screen, inside the drop-down
  EXPECT_EQ(HandleMousePress(1), 1);
  EXPECT_TRUE(WindowMenu.items[I::EndReplay].chosen);
  EXPECT_FALSE(WindowMenuModal());
  // A press outside an open drop-down closes it and goes no further.
  InputState.mouseY = -5;
  (void)HandleMousePress(1);
  GameState.waitState = WaitState::Click;
  InputState.mouseX = 300;
  InputState.mouseY = 300;
  EXPECT_EQ(HandleMousePress(1), 1);
  EXPECT_FALSE(WindowMenu.dropDownOpen);
  EXPECT_EQ(GameState.waitState, WaitState::Click);
}

struct ScaleCase {
  const char* name;
  int32_t policy;
  double playerScale;
  double kept;    // ScreenInfo.windowScale afterwards
  double window;  // the window's scale afterwards
  bool offered;   // 標準サイズ shown
};

class WindowScaleTracking : public WindowMenuTest,
                            public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(WindowScaleTracking, FollowsTheSizingPolicy) {
  const ScaleCase& c = GetParam();
  Config.windowSizingPolicy = c.policy;
  BuildWindowMenu(true);
  test::Fake.windowScale = c.playerScale;
  TrackWindowScale();
  EXPECT_DOUBLE_EQ(ScreenInfo.windowScale, c.kept);
  EXPECT_DOUBLE_EQ(test::Fake.windowScale, c.window);
  EXPECT_EQ(WindowMenu.items[I::StandardSize].present, c.offered);
}

INSTANTIATE_TEST_SUITE_P(Policies, WindowScaleTracking,
                         ::testing::Values(ScaleCase{"FreeLarger", 0, 1.25, 1.25, 1.25, true},
                                           ScaleCase{"FreeSmaller", 0, 0.5, 0.5, 0.5, true},
                                           ScaleCase{"FixedSetBack", 1, 1.25, 1.0, 1.0, false},
                                           ScaleCase{"NotBelowLarger", 2, 1.5, 1.5, 1.5, true},
                                           ScaleCase{"NotBelowSmaller", 2, 0.8, 1.0, 1.0, false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(WindowMenuCommands, StandardSizeIsOfferedOnceAndRestoresTheScale) {
  BuildWindowMenu(true);
  test::Fake.windowScale = 1.25;
  TrackWindowScale();
  ASSERT_TRUE(WindowMenu.items[I::StandardSize].present);
  test::Fake.windowScale = 1.5;
  TrackWindowScale();
  EXPECT_DOUBLE_EQ(ScreenInfo.windowScale, 1.5);
  int offered = 0;
  for (int x = 0; x < 640; ++x) offered += WindowMenuItemAt(x, -10) == I::StandardSize;
  EXPECT_EQ(offered, 96);  // one item of 標準サイズ's width
  Choose(I::StandardSize);
  EXPECT_TRUE(RunChosenWindowMenuCommand());
  EXPECT_DOUBLE_EQ(ScreenInfo.windowScale, 1.0);
  EXPECT_DOUBLE_EQ(test::Fake.windowScale, 1.0);
  EXPECT_FALSE(WindowMenu.items[I::StandardSize].present);
}

TEST_F(WindowMenuCommands, TheOldSizeIsNotTakenWhileTheWindowCatchesUp) {
  BuildWindowMenu(true);
  test::Fake.windowScale = 1.25;
  TrackWindowScale();
  Choose(I::StandardSize);
  EXPECT_TRUE(RunChosenWindowMenuCommand());
  test::Fake.windowScale = 1.25;  // the window system has not resized yet
  TrackWindowScale();
  EXPECT_DOUBLE_EQ(ScreenInfo.windowScale, 1.0);
  EXPECT_FALSE(WindowMenu.items[I::StandardSize].present);
  test::Fake.windowScale = 1.0;
  TrackWindowScale();
  test::Fake.windowScale = 2.0;  // the player again
  TrackWindowScale();
  EXPECT_DOUBLE_EQ(ScreenInfo.windowScale, 2.0);
}

}  // namespace
}  // namespace orvo
