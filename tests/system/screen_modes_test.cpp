/*
 * Checks how the game picture is fitted to a display and how the window moves between framed,
 * full-screen and maximised modes. The geometry and the choice of a display mode are plain
 * calculations, tested from tables of cases. The switching tests run SetScreenMode and its
 * start-up and reset relatives over the headless backend, then compare the registry, the stored
 * setting, the screen offsets, the frame and the window style, which must all agree. Upcalls
 * record image rebuilds and window menu builds. A failed switch has to end in the framed window,
 * with that mode stored.
 */
#include "system/screen_modes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backends/headless.h"
#include "platform/files/settings_store.h"
#include "platform/render/draw.h"
#include "state/engine/global.h"
#include "state/engine/settings.h"
#include "support/test_support.h"

namespace orvo {
namespace {

using platform::DisplayMode;

// The expected geometry holds the enlarged frame, the game's offset inside it and the factor from
// frame to desktop.
struct MaximisedCase {
  const char* name;
  int gameWidth, gameHeight, desktopWidth, desktopHeight;
  ScreenGeometry expected;
};

class Maximised : public ::testing::TestWithParam<MaximisedCase> {};

// The game's pixels are not stretched to fit: the frame grows in one direction until its shape
// matches the desktop, and the offsets centre the game in it.
TEST_P(Maximised, WidensOrHeightensToTheDesktopsProportions) {
  const MaximisedCase& c = GetParam();
  const ScreenGeometry g =
      MaximisedGeometry(c.gameWidth, c.gameHeight, c.desktopWidth, c.desktopHeight);
  EXPECT_EQ(g.displayWidth, c.expected.displayWidth);
  EXPECT_EQ(g.displayHeight, c.expected.displayHeight);
  EXPECT_EQ(g.originX, c.expected.originX);
  EXPECT_EQ(g.originY, c.expected.originY);
  EXPECT_DOUBLE_EQ(g.windowScale, c.expected.windowScale);
}

// For 640 x 480 on 1920 x 1080 the width becomes 480 * 1920 / 1080 = 853, the offset (853 - 640) /
// 2 = 106 after rounding down, and the scale 1920 / 853. A game wider than the desktop's shape
// gains height instead: 1920 * 1024 / 1280 = 1536, offset (1536 - 1080) / 2 = 228. In the case
// left as it is, the smaller ratio is used, 1300 / 800 = 1.625 rather than 1000 / 600, so the
// picture still fits.
INSTANTIATE_TEST_SUITE_P(
    Cases, Maximised,
    ::testing::Values(
        MaximisedCase{"FourByThreeOnWide", 640, 480, 1920, 1080, {853, 480, 106, 0, 1920.0 / 853}},
        MaximisedCase{"SameShape", 1280, 720, 1920, 1080, {1280, 720, 0, 0, 1.5}},
        // 1.6 against 1.5: 0.1 apart, so the sides are widened.
        MaximisedCase{
            "NearButNotWithinFourHundredths", 960, 640, 1920, 1200, {1024, 640, 32, 0, 1.875}},
        // 1.3333 against 1.3: within 0.04, left as it is.
        MaximisedCase{"WithinFourHundredths", 800, 600, 1300, 1000, {800, 600, 0, 0, 1.625}},
        MaximisedCase{"WideGameOnSquarerDesktop",
                      1920,
                      1080,
                      1280,
                      1024,
                      {1920, 1536, 0, 228, 1024.0 / 1536}}),
    [](const auto& p) { return std::string(p.param.name); });

// The order matters to the cases that expect the last wide mode of height 768. The list has no 853
// x 480, which forces a 640 x 480 game onto a larger mode.
const std::vector<DisplayMode> kUsualModes = {{640, 480, 32},  {800, 600, 32},  {1024, 768, 32},
                                              {1280, 720, 32}, {1280, 768, 32}, {1360, 768, 32},
                                              {1366, 768, 32}, {1600, 900, 32}, {1920, 1080, 32}};

// A settings size of 0 x 0 means that none is given and the choice falls to the game's size, the
// desktop and the list.
struct FullScreenCase {
  const char* name;
  int gameWidth, gameHeight, desktopWidth, desktopHeight, settingsWidth, settingsHeight;
  std::vector<DisplayMode> modes;
  FullScreenChoice expected;
};

class FullScreenMode : public ::testing::TestWithParam<FullScreenCase> {};

TEST_P(FullScreenMode, IsChosenFromTheList) {
  const FullScreenCase& c = GetParam();
  const FullScreenChoice choice =
      ChooseFullScreenMode(c.gameWidth, c.gameHeight, c.desktopWidth, c.desktopHeight,
                           c.settingsWidth, c.settingsHeight, c.modes);
  ASSERT_EQ(choice.found, c.expected.found);
  // The mode is compared only when one was found; otherwise the expected mode is just an empty
  // placeholder.
  if (choice.found) EXPECT_EQ(choice.mode, c.expected.mode);
}

// A 640 x 480 game aims at 480 * 16 / 9 = 853 wide. An exact 853 x 480 wins even when listed after
// 854 x 480; failing that, the smallest larger mode is taken, here 1024 x 768. Twice the target is
// 1706 x 960, so 1920 x 1080 is too big and nothing is found. A 2400 x 900 game is wider than 16:9
// and gains height instead, 2400 * 9 / 16 = 1350. The settings size and 800 x 600 are accepted
// without being in the list.
INSTANTIATE_TEST_SUITE_P(Cases, FullScreenMode,
                         ::testing::Values(FullScreenCase{"WideGameTakesItsOwnSize",
                                                          1280,
                                                          720,
                                                          1920,
                                                          1080,
                                                          0,
                                                          0,
                                                          kUsualModes,
                                                          {true, {1280, 720, 32}}},
                                           FullScreenCase{"SixteenBitsWhenNoThirtyTwo",
                                                          1280,
                                                          720,
                                                          1920,
                                                          1080,
                                                          0,
                                                          0,
                                                          {{1280, 720, 16}, {1920, 1080, 32}},
                                                          {true, {1280, 720, 16}}},
                                           FullScreenCase{
                                               "FourByThreeTargetsWideAndTakesTheSmallestAbove",
                                               640,
                                               480,
                                               1920,
                                               1080,
                                               0,
                                               0,
                                               kUsualModes,
                                               {true, {1024, 768, 32}}},
                                           FullScreenCase{"FourByThreeTakesTheWideTargetWhenListed",
                                                          640,
                                                          480,
                                                          1920,
                                                          1080,
                                                          0,
                                                          0,
                                                          {{854, 480, 32}, {853, 480, 32}},
                                                          {true, {853, 480, 32}}},
                                           FullScreenCase{"NothingUnderTwiceTheTarget",
                                                          640,
                                                          480,
                                                          1920,
                                                          1080,
                                                          0,
                                                          0,
                                                          {{1920, 1080, 32}},
                                                          {false, {}}},
                                           FullScreenCase{"SettingsSizeWins",
                                                          640,
                                                          480,
                                                          1920,
                                                          1080,
                                                          1024,
                                                          600,
                                                          kUsualModes,
                                                          {true, {1024, 600, 32}}},
                                           FullScreenCase{"EightHundredBySixHundredAlwaysItself",
                                                          800,
                                                          600,
                                                          1920,
                                                          1080,
                                                          0,
                                                          0,
                                                          {},
                                                          {true, {800, 600, 32}}},
                                           FullScreenCase{"XgaOnFullHdTakesTheLastWideOf768",
                                                          1024,
                                                          768,
                                                          1920,
                                                          1080,
                                                          0,
                                                          0,
                                                          kUsualModes,
                                                          {true, {1366, 768, 32}}},
                                           FullScreenCase{"XgaOnAnotherDesktopTargetsWide",
                                                          1024,
                                                          768,
                                                          1600,
                                                          900,
                                                          0,
                                                          0,
                                                          kUsualModes,
                                                          {true, {1366, 768, 32}}},
                                           FullScreenCase{"WiderThanWideHeightensTheTarget",
                                                          2400,
                                                          900,
                                                          1920,
                                                          1080,
                                                          0,
                                                          0,
                                                          {{2400, 1350, 32}},
                                                          {true, {2400, 1350, 32}}}),
                         [](const auto& p) { return std::string(p.param.name); });

// Each mode is compared only with its predecessor, so 640 x 480 at 32 bits is kept a second time
// once 800 x 600 has come between. A change of colour depth alone also counts as different.
TEST(DisplayModeList, KeepsEachModeThatDiffersFromTheOneBeforeUpToAThousand) {
  std::vector<DisplayMode> listed = {
      {640, 480, 32}, {640, 480, 32}, {800, 600, 32}, {640, 480, 32}, {640, 480, 16}};
  EXPECT_EQ(
      KeepDistinctModes(listed),
      (std::vector<DisplayMode>{{640, 480, 32}, {800, 600, 32}, {640, 480, 32}, {640, 480, 16}}));
  std::vector<DisplayMode> many;
  // Every width differs from the one before, so nothing is dropped as a repeat and the 1000 left
  // can only come from the limit.
  for (int i = 0; i < 1500; ++i) many.push_back({640 + i, 480, 32});
  EXPECT_EQ(KeepDistinctModes(many).size(), 1000u);
}

// The switches over the headless backend's virtual 1920 x 1080 display.
class ScreenModeSwitch : public ::testing::Test {
 protected:
  // Rebuilds every piece of global state the switches touch, then opens the headless window, so
  // each test starts as a framed 640 x 480 game with no stored mode.
  void SetUp() override {
    const auto dir = test::ScratchDir();
    // Settings go to a scratch directory, which keeps the tests away from the user's own
    // configuration. The store is reset after this, so nothing read earlier is carried over.
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    platform::SetSettingsFile({});
    platform::ResetSettingsStore();
    platform::ResetHeadless();
    ScreenInfo = {};
    ScreenInfo.gameWidth = 640;
    ScreenInfo.gameHeight = 480;
    ScreenInfo.displayWidth = 640;
    ScreenInfo.displayHeight = 480;
    Registry = {};
    // The key and section under which CFG_SCR is written; StoredMode reads it back through the
    // same two fields.
    Registry.titleKey = "Software\\Game";
    Registry.titleSection = "Window";
    Config = {};
    ScreenModes = {};
    platform::SetFrameSize(640, 480);
    platform::WindowSettings window;
    ASSERT_TRUE(platform::ActiveBackend().open(window));
    ScreenModeUpcalls = {};
    ScreenModeUpcalls.rebuildImages = [] { ++rebuilds; };
    ScreenModeUpcalls.buildWindowMenu = [](bool withItems) {
      menus += Registry.screenMode == 0 && withItems ? 'I' : 'E';
    };
    // The request is passed on to the backend, so the window sizes read by the tests reflect the
    // scale asked for.
    ScreenModeUpcalls.requestWindowScale = [](double s) {
      platform::ActiveBackend().setWindowScale(s);
    };
    rebuilds = 0;
    menus.clear();
  }
  void TearDown() override {
    platform::ResetHeadless();
    platform::ResetSettingsStore();
    ScreenModeUpcalls = {};
  }
  // The fallback of -1 is no valid mode, which lets a test tell a setting never written from a
  // stored 0.
  static int32_t StoredMode() {
    return platform::ReadSettingInt(Registry.titleKey, Registry.titleSection, "CFG_SCR", -1);
  }
  static void WindowSize(int* w, int* h) { platform::ActiveBackend().windowPixelSize(w, h); }

  // Static because the upcall lambdas capture nothing. The values survive from one test to the
  // next, so SetUp clears them.
  static inline int rebuilds = 0;
  static inline std::string menus;
};

// The frame becomes 853 x 480 while the window covers 1920 x 1080; the difference is made up by
// the scale. Only the side bars are flagged, as the offset is 106 across and 0 down.
TEST_F(ScreenModeSwitch, MaximisedWidensTheFrameAndCoversTheDesktop) {
  ASSERT_EQ(SetScreenMode(ScreenMode::Maximised), ScreenModeResult::Done);
  EXPECT_EQ(Registry.screenMode, ScreenMode::Maximised);
  EXPECT_EQ(StoredMode(), 2);
  EXPECT_EQ(platform::HeadlessWindowStyle(), platform::WindowStyle::Borderless);
  EXPECT_EQ(ScreenInfo.originX, 106);
  EXPECT_EQ(ScreenInfo.barFlags, BarFlag::Sides);
  EXPECT_EQ(platform::Frame().width, 853);
  EXPECT_EQ(platform::Frame().height, 480);
  int w = 0, h = 0;
  WindowSize(&w, &h);
  EXPECT_EQ(w, 1920);
  EXPECT_EQ(h, 1080);
  EXPECT_EQ(rebuilds, 1);
  EXPECT_EQ(menus, "E");

  // Going back must undo everything the maximised mode changed: offsets, bar flags, scale, frame
  // and window size. The images are rebuilt once more because the frame changed again.
  ASSERT_EQ(SetScreenMode(ScreenMode::Window), ScreenModeResult::Done);
  EXPECT_EQ(StoredMode(), 0);
  EXPECT_EQ(platform::HeadlessWindowStyle(), platform::WindowStyle::Framed);
  EXPECT_EQ(ScreenInfo.originX, 0);
  EXPECT_EQ(ScreenInfo.barFlags, 0);
  EXPECT_DOUBLE_EQ(ScreenInfo.windowScale, 1.0);
  EXPECT_EQ(platform::Frame().width, 640);
  WindowSize(&w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  EXPECT_EQ(menus, "EI");
  EXPECT_EQ(rebuilds, 2);
}

// The offsets are (1024 - 640) / 2 = 192 and (768 - 480) / 2 = 144, so bars are needed on all four
// sides, unlike in the maximised mode.
TEST_F(ScreenModeSwitch, FullScreenCentresTheGameInTheChosenSizeAndGivesTheScaleBack) {
  ScreenInfo.windowScale = 1.5;
  platform::ActiveBackend().setWindowScale(1.5);
  ASSERT_EQ(SetScreenMode(ScreenMode::FullScreen), ScreenModeResult::Done);
  EXPECT_EQ(StoredMode(), 1);
  EXPECT_EQ(platform::HeadlessWindowStyle(), platform::WindowStyle::FullScreen);
  // 853 x 480 is not listed: the smallest above it is 1024 x 768.
  EXPECT_EQ(platform::Frame().width, 1024);
  EXPECT_EQ(platform::Frame().height, 768);
  EXPECT_EQ(ScreenInfo.originX, 192);
  EXPECT_EQ(ScreenInfo.originY, 144);
  EXPECT_EQ(ScreenInfo.barFlags, BarFlag::Sides | BarFlag::TopAndBottom);
  int w = 0, h = 0;
  // The window still measures the whole 1920 x 1080 display, although the frame drawn into it is
  // only 1024 x 768.
  WindowSize(&w, &h);
  EXPECT_EQ(w, 1920);
  EXPECT_EQ(h, 1080);

  // Switches straight from full screen to maximised. The offsets must be worked out afresh from
  // the game's size; a leftover 144 would push the picture down.
  ASSERT_EQ(SetScreenMode(ScreenMode::Maximised), ScreenModeResult::Done);
  EXPECT_EQ(ScreenInfo.originY, 0);
  EXPECT_EQ(ScreenInfo.originX, 106);
  ASSERT_EQ(SetScreenMode(ScreenMode::FullScreen), ScreenModeResult::Done);
  ASSERT_EQ(SetScreenMode(ScreenMode::Window), ScreenModeResult::Done);
  EXPECT_DOUBLE_EQ(ScreenInfo.windowScale, 1.0);  // the maximised mode's leaving sets 1
  EXPECT_EQ(platform::Frame().width, 640);
}

// Asking for the mode already in force reports success but writes nothing, so the stored value
// stays at the -1 fallback and no images are rebuilt.
TEST_F(ScreenModeSwitch, TheCurrentModeIsDoneWithoutAnything) {
  ASSERT_EQ(SetScreenMode(ScreenMode::Window), ScreenModeResult::Done);
  EXPECT_EQ(rebuilds, 0);
  EXPECT_EQ(StoredMode(), -1);
}

// A switch can fail in two ways: the backend refuses the window style, or the display's list holds
// no mode that fits.
struct FailureCase {
  const char* name;
  int mode;
  bool refuseStyles;
  std::vector<DisplayMode> modes;
};

// The base is already a gtest fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class ScreenModeFailure : public ScreenModeSwitch,
                          public ::testing::WithParamInterface<FailureCase> {};

// The mode about to fail is stored first, so finding 0 afterwards proves that the failure
// overwrote it. Otherwise the next start would try the same mode again.
TEST_P(ScreenModeFailure, EndsInTheWindowStoredAsZero) {
  const FailureCase& c = GetParam();
  (void)platform::WriteSettingInt(Registry.titleKey, Registry.titleSection, "CFG_SCR", c.mode);
  platform::RefuseHeadlessWindowStyles(c.refuseStyles);
  platform::SetHeadlessDisplay({1920, 1080, 32}, c.modes);
  EXPECT_EQ(SetScreenMode(c.mode), ScreenModeResult::Failed);
  EXPECT_EQ(Registry.screenMode, ScreenMode::Window);
  EXPECT_EQ(StoredMode(), 0);
  EXPECT_EQ(platform::HeadlessWindowStyle(), platform::WindowStyle::Framed);
  EXPECT_EQ(ScreenInfo.originX, 0);
  EXPECT_EQ(ScreenInfo.barFlags, 0);
  EXPECT_EQ(platform::Frame().width, 640);
  // Only the last letter is checked: whatever menus were built on the way, the final one must be
  // the window's, with its items.
  EXPECT_EQ(menus.back(), 'I');
}

// In the last case the styles are accepted and the choice itself fails: 1920 x 1080 is beyond
// twice the 853 x 480 target, as in the table for choosing a mode.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenModeFailure,
    ::testing::Values(FailureCase{"FullScreenRefused", 1, true, kUsualModes},
                      FailureCase{"MaximisedRefused", 2, true, kUsualModes},
                      FailureCase{"NoFullScreenModeFits", 1, false, {{1920, 1080, 32}}}),
    [](const auto& p) { return std::string(p.param.name); });

// The registry already names the maximised mode while the window is still framed. SetScreenMode
// would take that mode as current and do nothing, so start-up has to force the switch through.
TEST_F(ScreenModeSwitch, TheStoredModeIsEnteredAtStartUp) {
  Registry.screenMode = ScreenMode::Maximised;
  EnterStoredScreenMode();
  EXPECT_EQ(Registry.screenMode, ScreenMode::Maximised);
  EXPECT_EQ(platform::HeadlessWindowStyle(), platform::WindowStyle::Borderless);
  EXPECT_EQ(platform::Frame().width, 853);
}

// The platform lost its images: the mode is taken again, with the same
// geometry.
TEST_F(ScreenModeSwitch, AResetTakesTheCurrentModeAgain) {
  ASSERT_EQ(SetScreenMode(ScreenMode::FullScreen), ScreenModeResult::Done);
  // Cleared so that the single rebuild counted below belongs to the reset and not to the switch
  // before it.
  rebuilds = 0;
  // Asking SetScreenMode for the same mode would return early without rebuilding the images, which
  // is why the reset needs a path of its own.
  ResetScreenMode();
  EXPECT_EQ(Registry.screenMode, ScreenMode::FullScreen);
  EXPECT_EQ(ScreenInfo.originX, 192);
  EXPECT_EQ(platform::Frame().width, 1024);
  EXPECT_EQ(rebuilds, 1);
}

}  // namespace
}  // namespace orvo
