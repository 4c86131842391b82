// Frame composition: the order of what is drawn in each mode, the message
// window's fade and opacities, the click-wait icon, the bars, and the
// transition step drawn over everything else.
#include "graphics/makescr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "archive/file.h"
#include "graphics/image_store.h"
#include "graphics/layers.h"
#include "graphics/lifecycle.h"
#include "graphics/sprites.h"
#include "graphics/transition.h"
#include "graphics/upcalls.h"
#include "platform/files/files.h"
#include "platform/render/draw.h"
#include "script/script_error.h"
#include "script/variables.h"
#include "state/engine/global.h"
#include "state/engine/screens.h"
#include "state/engine/settings.h"
#include "state/text/text_state.h"
#include "support/test_support.h"

namespace orvo {
namespace {

// The hooks are lambdas without captures and can reach only globals. SetUp clears the list, and a
// test that counts calls in more than one frame must clear it in between.
std::vector<std::string> calls;

// Writes the pixels directly, without any blending, to give a test a known picture to start from.
void FillFrame(uint32_t colour) {
  auto& px = platform::Frame().pixels;
  std::fill(px.begin(), px.end(), colour);
}
uint32_t At(int x, int y) { return platform::Frame().at(x, y); }
// White drawn at opacity v over black reads back as Grey(v). v must lie in 0 to 255, or its bits
// spill into the next channel.
uint32_t Grey(int v) {
  const auto g = static_cast<uint32_t>(v);
  return 0xFF000000u | g << 16 | g << 8 | g;
}

// Hooks that record their call; the window hooks also paint a white square
// of their own, so the blend they were drawn with can be read back.
void Square(int slot) { platform::DrawFilledRect(slot * 4, 0, slot * 4 + 4, 4, 0xFFFFFFFFu); }
void Record(const char* name) { calls.push_back(name); }
// Replaces both tables as a whole, so nothing from an earlier test is still called. Four window
// hooks paint in slots 0 to 3, at x 0, 4, 8 and 12, without overlapping, so each blend can be read
// from its own pixel.
void RecordingHooks() {
  GraphicsUpcallTable& h = GraphicsUpcalls;
  h = {};
  h.drawFullScreenAnimation = [] {
    Record("animation");
    // False lets the rest of the frame be drawn; true would end it here.
    return false;
  };
  h.finishEndedMovie = [] { Record("movieEnd"); };
  h.drawManpuBack = [] { Record("manpuBack"); };
  h.drawManpuFront = [] { Record("manpuFront"); };
  h.drawWindowBase = [] {
    Record("base");
    Square(0);
  };
  // The opacity goes into the recorded name, so a wrong value fails the same comparison as a wrong
  // order.
  h.drawMessageText = [](int opacity) {
    calls.push_back("text" + std::to_string(opacity));
    Square(1);
  };
  h.drawFaceWindowOverlay = [] {
    Record("faceOverlay");
    Square(2);
  };
  h.drawSecondWindowOverlay = [] {
    Record("secondOverlay");
    Square(3);
  };
  h.drawSpeakerName = [](int plate, int text) {
    calls.push_back("name" + std::to_string(plate) + "/" + std::to_string(text));
  };
  h.drawWindowButtons = [] { Record("buttons"); };
  h.drawBattleWindowOverlay = [] { Record("battleOverlay"); };
  h.drawConfirmPanel = [] { Record("confirm"); };
  h.drawSideMenu = [] { Record("sideMenu"); };
  // The reset comes before the drivers are filled in, as it would otherwise wipe them.
  ResetScreenTable();
  OverlayScreenDriver(OverlayScreen::Panic).draw = [] { Record("panic"); };
  GameModeScreen(GameMode::ClickMap).draw = [] { Record("clickMap"); };
  GameModeScreen(GameMode::Battle).draw = [] { Record("battle"); };
  GameModeScreen(GameMode::Gallery).draw = [] { Record("gallery"); };
  GameModeScreen(GameMode::StaffRoll).draw = [] { Record("staffRoll"); };
  GameModeScreen(GameMode::SelectionTree).draw = [] { Record("tree"); };
  GameModeScreen(GameMode::TitleScreen).draw = [] { Record("title"); };
  // Choices use drawOverWindow instead of draw: they belong above the message window, not in its
  // place.
  GameModeScreen(GameMode::Choice).drawOverWindow = [] { Record("choices"); };
  OverlayScreenDriver(OverlayScreen::BacklogScreen).draw = [] { Record("backlog"); };
  OverlayScreenDriver(OverlayScreen::Config).draw = [] { Record("config"); };
  OverlayScreenDriver(OverlayScreen::SaveLoad).draw = [] { Record("saveLoad"); };
  OverlayScreenDriver(OverlayScreen::TitleOverlay).draw = [] { Record("titleOverlay"); };
}

class ComposeTest : public ::testing::Test {
 protected:
  // The hooks go in after the graphics reset so that it cannot undo them. Frame and game size are
  // equal here, with no offset, so a test that wants bars has to set its own sizes.
  void SetUp() override {
    ResetGraphicsAtStartup();
    Config = {};
    RecordingHooks();
    calls.clear();
    ScreenInfo.gameWidth = 64;
    ScreenInfo.gameHeight = 48;
    platform::SetFrameSize(64, 48);
    GameState.gameMode = GameMode::Script;
    SetScriptErrorEcho(false);
    ClearScriptErrors();
  }
  void TearDown() override {
    ResetGraphicsAtStartup();
    Config = {};
  }
};

using Calls = std::vector<std::string>;

// The window layer comes after the scene and before the choices, with the confirm panel and the
// side menu later still, so each covers what was drawn before it. The speaker name gets two
// opacities, 200 for its plate and 255 for its text.
TEST_F(ComposeTest, SceneAndWindowInOrder) {
  GameState.gameMode = GameMode::Choice;
  GameState.confirmKind = ConfirmKind::NameEntry;
  SystemFlags[S::messageWindowShown] = 1;
  Variables.g[G::windowOpacity] = 200;
  ComposeFrame();
  EXPECT_EQ(calls, (Calls{"animation", "manpuBack", "manpuFront", "base", "text255", "faceOverlay",
                          "secondOverlay", "name200/255", "buttons", "battleOverlay", "choices",
                          "confirm", "sideMenu", "movieEnd"}));
  // The window pictures at the window opacity, text and face at the text's.
  EXPECT_EQ(At(0, 0), Grey(200));
  EXPECT_EQ(At(4, 0), Grey(255));
  EXPECT_EQ(At(8, 0), Grey(255));
  EXPECT_EQ(At(12, 0), Grey(200));
}

// Type 1 leaves out the base and both overlays, while text, name and buttons are still drawn.
TEST_F(ComposeTest, FullScreenTextWindowHasNoWindowPictures) {
  SystemFlags[S::messageWindowShown] = 1;
  MessageWindow.type = 1;
  ComposeFrame();
  EXPECT_EQ(calls, (Calls{"animation", "manpuBack", "manpuFront", "text255", "name0/255", "buttons",
                          "battleOverlay", "sideMenu", "movieEnd"}));
}

// Opacity 0 drops the second overlay, but the base hook is still called once, so a base drawer
// must expect calls in which nothing of it will show.
TEST_F(ComposeTest, TransparentWindowSkipsTheSecondOverlay) {
  SystemFlags[S::messageWindowShown] = 1;
  Variables.g[G::windowOpacity] = 0;
  ComposeFrame();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "secondOverlay"), 0);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "base"), 1);
}

struct ModeCase {
  const char* name;
  int gameMode;
  int overlay;
  bool clickMapShowsScene;
  Calls calls;
};
// Lets the test framework print a failing case by its name; without it the parameter would be
// shown as raw bytes.
std::ostream& operator<<(std::ostream& out, const ModeCase& c) { return out << c.name; }

class ComposeModes : public ComposeTest, public ::testing::WithParamInterface<ModeCase> {};

// The click map normally stands alone. When showsScene answers true the scene is drawn first and
// the map goes over it.
TEST_P(ComposeModes, DrawWhatTheModeShows) {
  const ModeCase& c = GetParam();
  GameState.gameMode = c.gameMode;
  GameState.overlayScreen = c.overlay;
  if (c.clickMapShowsScene) GameModeScreen(GameMode::ClickMap).showsScene = [] { return true; };
  ComposeFrame();
  EXPECT_EQ(calls, c.calls);
}

// Panic and Blank end the frame early, without even the side menu or the movie check. Battle,
// gallery, staff roll, tree and title take the place of the scene, so no manpu calls appear.
// Overlay screens come after the mode's own drawing, as with config over the gallery, and before
// the side menu.
INSTANTIATE_TEST_SUITE_P(
    Modes, ComposeModes,
    ::testing::Values(
        ModeCase{"Panic", GameMode::Script, OverlayScreen::Panic, false, {"animation", "panic"}},
        ModeCase{"Blank", GameMode::Blank, 0, false, {"animation"}},
        ModeCase{
            "Battle", GameMode::Battle, 0, false, {"animation", "battle", "sideMenu", "movieEnd"}},
        ModeCase{"Gallery",
                 GameMode::Gallery,
                 OverlayScreen::Config,
                 false,
                 {"animation", "gallery", "config", "sideMenu", "movieEnd"}},
        ModeCase{"StaffRoll",
                 GameMode::StaffRoll,
                 0,
                 false,
                 {"animation", "staffRoll", "sideMenu", "movieEnd"}},
        ModeCase{"Tree",
                 GameMode::SelectionTree,
                 0,
                 false,
                 {"animation", "tree", "sideMenu", "movieEnd"}},
        ModeCase{"Title",
                 GameMode::TitleScreen,
                 6,
                 false,
                 {"animation", "title", "titleOverlay", "sideMenu", "movieEnd"}},
        ModeCase{"ClickMap",
                 GameMode::ClickMap,
                 0,
                 false,
                 {"animation", "clickMap", "sideMenu", "movieEnd"}},
        ModeCase{"ClickMapOverScene",
                 GameMode::ClickMap,
                 0,
                 true,
                 {"animation", "manpuBack", "manpuFront", "clickMap", "sideMenu", "movieEnd"}},
        // The open backlog hides the whole message window layer.
        ModeCase{"Backlog",
                 GameMode::Choice,
                 OverlayScreen::BacklogScreen,
                 false,
                 {"animation", "manpuBack", "manpuFront", "backlog", "sideMenu", "movieEnd"}},
        ModeCase{"SaveScreen",
                 GameMode::Script,
                 OverlayScreen::SaveLoad,
                 false,
                 {"animation", "manpuBack", "manpuFront", "saveLoad", "sideMenu", "movieEnd"}},
        // The backlog's opening animation ends the frame before the choices.
        ModeCase{"BacklogOpening",
                 GameMode::Choice,
                 OverlayScreen::BacklogInWindow,
                 false,
                 {"animation", "manpuBack", "manpuFront"}}),
    [](const auto& i) { return std::string(i.param.name); });

// True from the hook means that the animation has filled the frame. The transition keeps its full
// count and can run its whole length afterwards.
TEST_F(ComposeTest, FullScreenAnimationReplacesEverything) {
  GraphicsUpcalls.drawFullScreenAnimation = [] {
    calls.push_back("animation");
    return true;
  };
  FillFrame(0xFF102030u);
  StartTransition(2);
  ComposeFrame();
  EXPECT_EQ(calls, Calls{"animation"});
  EXPECT_EQ(Transition.counter, 255);  // not stepped behind the animation
}

TEST_F(ComposeTest, TransitionIsDrawnOverEverythingElse) {
  constexpr uint32_t before = 0xFF204060u;
  constexpr uint32_t after = 0xFFE0C0A0u;
  // The frame has to be filled before StartTransition, because the fade starts from the picture on
  // screen at that moment.
  FillFrame(before);
  StartTransition(2);
  // The side menu is one of the last things drawn and covers the whole frame. Finding the old
  // colour mixed into it shows that the transition comes later still.
  GraphicsUpcalls.drawSideMenu = [] { platform::DrawFilledRect(0, 0, 64, 48, 0xFFE0C0A0u); };
  // A skipped frame is made up within the same step: kind 2 loses 16 per frame, so one drawn and
  // one skipped frame take 32 and leave 223. The skip count is then used up.
  FrameTiming.framesToSkip = 1;
  ComposeFrame();
  EXPECT_EQ(Transition.counter, 255 - 32);
  EXPECT_EQ(FrameTiming.framesToSkip, 0);
  // Adding 127 before the division rounds to the nearest value. For red, (32 * 223 + 224 * 32 +
  // 127) / 255 = 56.
  auto mix = [](uint32_t s, uint32_t d, uint32_t a) {
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
      out |= ((s >> shift & 0xFF) * a + (d >> shift & 0xFF) * (255 - a) + 127) / 255 << shift;
    return out;
  };
  EXPECT_EQ(At(30, 30), mix(before, after, 223));
}

TEST_F(ComposeTest, WindowFadeInSteps) {
  // The values are the current level, the step per frame, the number of frames and the target, on
  // a scale where 65535 is fully shown. 65535 / 10 is 6553.
  WindowFade = {0, 65535 / 10, 10, 65535};
  std::vector<int> text, window;
  for (int i = 0; i < 10; ++i) {
    const WindowOpacity o = StepWindowFade(WindowFade, 200);
    EXPECT_TRUE(o.fading);
    text.push_back(o.text);
    window.push_back(o.window);
    // The shown flag rises with the tenth and last step. Until then the fade alone makes the
    // window visible.
    EXPECT_EQ(SystemFlags[S::messageWindowShown], i == 9 ? 1 : 0);
  }
  // The text opacity is the level divided by 256, rounded down: 6553 gives 25, 13106 gives 51 and
  // 19659 gives 76.
  EXPECT_EQ(text, (std::vector<int>{25, 51, 76, 102, 127, 153, 179, 204, 230, 255}));
  for (size_t i = 1; i < window.size(); ++i) {
    EXPECT_GE(window[i] - window[i - 1], 19);
    EXPECT_LE(window[i] - window[i - 1], 21);
  }
  // The window opacity is the same fraction of 200. On the last step that fraction is still just
  // under one, so it rounds down to 199; the first call after the fade returns 200 itself.
  EXPECT_EQ(window.back(), 199);
  const WindowOpacity after = StepWindowFade(WindowFade, 200);
  EXPECT_FALSE(after.fading);
  EXPECT_EQ(after.window, 200);
  EXPECT_EQ(after.text, 255);
}

// This test never raises the shown flag, so the base is drawn because of the fade, its last step
// included. -65535 / 4 is -16383, and four such steps would leave 3; the 0 at the end shows that
// the last step takes the target itself.
TEST_F(ComposeTest, WindowFadeOutEndsAtZeroAndDrawsWhileFading) {
  WindowFade = {65535, -65535 / 4, 4, 0};
  Variables.g[G::windowOpacity] = 255;
  for (int i = 0; i < 4; ++i) {
    calls.clear();
    ComposeFrame();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "base"), 1) << i;
  }
  EXPECT_EQ(WindowFade.value, 0);
  EXPECT_EQ(SystemFlags[S::messageWindowShown], 0);
  calls.clear();
  ComposeFrame();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "base"), 0);
}

// The frames are the results of successive calls starting from a fresh state, so the first one is
// what shows after one call and not the starting frame.
struct IconCase {
  const char* name;
  int pingPong, frameCount, interval;
  std::vector<int> frames;
};
std::ostream& operator<<(std::ostream& out, const IconCase& c) { return out << c.name; }

class ClickWaitIconFrames : public ::testing::TestWithParam<IconCase> {};

TEST_P(ClickWaitIconFrames, RunInTheirOrder) {
  const IconCase& c = GetParam();
  ClickWaitIcon icon;
  icon.pingPong = c.pingPong;
  icon.frameCount = c.frameCount;
  icon.frameInterval = c.interval;
  ClickWaitIconState state;
  std::vector<int> shown;
  for (size_t i = 0; i < c.frames.size(); ++i) shown.push_back(AdvanceClickWaitIcon(state, icon));
  EXPECT_EQ(shown, c.frames);
}

// Ping-pong over N frames repeats after 2N - 2 positions: with N = 4 the positions run from 0 to
// 5, and 4 and 5 show frames 2 and 1. With interval 2 the first call only counts and the second
// one moves on. Interval 0 moves on with each call, just like 1.
INSTANTIATE_TEST_SUITE_P(
    Icons, ClickWaitIconFrames,
    ::testing::Values(IconCase{"PingPong4", 1, 4, 1, {1, 2, 3, 2, 1, 0, 1, 2, 3, 2, 1, 0}},
                      IconCase{"PingPong4Slow", 1, 4, 2, {0, 1, 1, 2, 2, 3, 3, 2, 2, 1, 1, 0}},
                      IconCase{"PingPong2", 1, 2, 1, {1, 0, 1, 0}},
                      IconCase{"Plain3", 0, 3, 2, {0, 1, 1, 2, 2, 0, 0, 1}},
                      IconCase{"EveryFrameWithoutInterval", 0, 3, 0, {1, 2, 0, 1}},
                      // One frame: never "reaches 2N - 2", so it stays put.
                      IconCase{"PingPongOneFrame", 1, 1, 1, {0, 0, 0, 0}},
                      IconCase{"PlainOneFrame", 0, 1, 1, {0, 0, 0}}),
    [](const auto& i) { return std::string(i.param.name); });

// The icon strip: four frames 2 x 2, frame f grey 60 + 60 f.
int iconImage = -1;

// Puts frame 2 of a plain strip on screen, in the state in which the icon shows. The tests then
// change one condition at a time.
class ClickWaitIconDraw : public ComposeTest {
 protected:
  void SetUp() override {
    // The base comes first, because it clears the configuration and graphics state that the lines
    // below fill in.
    ComposeTest::SetUp();
    platform::SoftImage strip;
    strip.width = 8;
    strip.height = 2;
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 8; ++x) strip.pixels.push_back(Grey(60 + 60 * (x / 2)));
    iconImage = platform::MakeImageHandleFrom(strip);
    MessageWindow.clickWaitIcon = iconImage;
    // No ping-pong, four frames, an interval of 100 and the offset (5, 6) from the window. The
    // long interval keeps frame 2 in place for the few frames a test composes.
    Config.clickWait = {0, 4, 100, 5, 6};
    ClickWaitIconCounters.index = 2;
    SystemFlags[S::windowX] = 10;
    SystemFlags[S::windowY] = 20;
    SystemFlags[S::waitIconX] = 30;
    SystemFlags[S::waitIconY] = 1;
    GameState.waitState = WaitState::MessageClick;
  }
  // The strip is released while the graphics state is still up, before the base resets it.
  void TearDown() override {
    platform::DeleteImageHandle(iconImage);
    ComposeTest::TearDown();
  }
};

// Window (10, 20) plus offset (5, 6) puts the 2 x 2 frame at x 15 to 16 and y 26 to 27. Frame 2
// has grey 60 + 60 * 2 = 180, and the pixels just left and right of it stay black.
TEST_F(ClickWaitIconDraw, ShowsItsFrameAtTheWindowOffset) {
  ComposeFrame();
  EXPECT_EQ(At(14, 26), Grey(0));
  EXPECT_EQ(At(15, 26), Grey(180));
  EXPECT_EQ(At(16, 27), Grey(180));
  EXPECT_EQ(At(17, 26), Grey(0));
}

// Type 2 adds waitIconX and waitIconY to the window position in place of the configured offset: x
// = 3 + 10 + 30 = 43, y = 20 + 1 = 21. The pixel at (18, 26) is where the usual place would be
// with this origin. Type 3 no longer uses the special place.
TEST_F(ClickWaitIconDraw, WindowTypesOneAndTwoUseTheirOwnPlace) {
  MessageWindow.type = 2;
  ScreenInfo.originX = 3;
  ComposeFrame();
  EXPECT_EQ(At(43, 21), Grey(180));
  EXPECT_EQ(At(18, 26), Grey(0));
  MessageWindow.type = 3;
  ComposeFrame();
  EXPECT_EQ(At(43, 21), Grey(0));
}

// Each case breaks one of the conditions for showing the icon. The index stays at 2, so hiding the
// icon does not send it back to its first frame.
TEST_F(ClickWaitIconDraw, HiddenUnlessWaitingAfterTheMessage) {
  struct Case {
    const char* name;
    void (*set)();
  };
  const Case cases[] = {
      {"skipping", [] { SystemFlags[S::skipHeld] = 1; }},
      {"click wait", [] { GameState.waitState = WaitState::Click; }},
      {"overlay", [] { GameState.overlayScreen = OverlayScreen::WindowHidden; }},
      {"choice", [] { GameState.gameMode = GameMode::Choice; }},
      {"typing", [] { MessageState.typing = 1; }},
      {"no icon", [] { Config.clickWait.frameCount = 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.set();
    ComposeFrame();
    EXPECT_EQ(At(15, 26), Grey(0));
    EXPECT_EQ(ClickWaitIconCounters.index, 2);
    // A full teardown and setup between cases, so that one case's change cannot hide the icon in
    // the next. The framework's own TearDown then matches the last SetUp.
    TearDown();
    SetUp();
  }
}

// The bars take the origin's width from both sides: x 10 to 89 and y 8 to 51 stay visible in a
// frame of 100 x 60. The side menu hook paints everything white, so black at the edges means that
// the bars are drawn after it.
TEST_F(ComposeTest, BarsCoverWhatLiesOutsideTheScreen) {
  platform::SetFrameSize(100, 60);
  ScreenInfo.displayWidth = 100;
  ScreenInfo.displayHeight = 60;
  ScreenInfo.originX = 10;
  ScreenInfo.originY = 8;
  GraphicsUpcalls.drawSideMenu = [] { platform::DrawFilledRect(0, 0, 100, 60, 0xFFFFFFFFu); };
  ComposeFrame();
  EXPECT_EQ(At(9, 30), Grey(0));
  EXPECT_EQ(At(10, 30), Grey(255));
  EXPECT_EQ(At(89, 30), Grey(255));
  EXPECT_EQ(At(90, 30), Grey(0));
  EXPECT_EQ(At(50, 7), Grey(0));
  EXPECT_EQ(At(50, 8), Grey(255));
  EXPECT_EQ(At(50, 51), Grey(255));
  EXPECT_EQ(At(50, 52), Grey(0));
  // With a menu open the top strip is left to it.
  GameState.sideMenuState = SideMenu::Bar;
  ComposeFrame();
  EXPECT_EQ(At(50, 3), Grey(255));
  // The bottom bar still covers its strip.
  EXPECT_EQ(At(50, 55), Grey(0));
}

// With the origin at 0 the white reaches both corners, so the bars have no width at all.
TEST_F(ComposeTest, NoBarsWithoutAnOffset) {
  GraphicsUpcalls.drawSideMenu = [] { platform::DrawFilledRect(0, 0, 64, 48, 0xFFFFFFFFu); };
  ComposeFrame();
  EXPECT_EQ(At(0, 0), Grey(255));
  EXPECT_EQ(At(63, 47), Grey(255));
}

// The capture is the 64 x 48 game area cut out at the origin, not the whole 80 x 60 frame. The
// lighter rectangle fills exactly that area, so a cut one pixel off would bring Grey(10) into a
// corner.
TEST_F(ComposeTest, CaptureScreenKeepsTheLastFrame) {
  platform::SetFrameSize(80, 60);
  ScreenInfo.originX = 8;
  ScreenInfo.originY = 6;
  FillFrame(Grey(10));
  platform::DrawFilledRect(8, 6, 72, 54, Grey(99));
  CaptureScreen();
  const int first = ScreenCaptureSoftImage();
  const platform::SoftImage* image = platform::GetSoftImage(first);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width, 64);
  EXPECT_EQ(image->height, 48);
  EXPECT_EQ(image->at(0, 0), Grey(99));
  EXPECT_EQ(image->at(63, 47), Grey(99));
  // A new capture frees the one before it. A handle kept from an earlier call is dead afterwards,
  // so users must ask ScreenCaptureSoftImage again.
  CaptureScreen();
  EXPECT_EQ(platform::GetSoftImage(first), nullptr);
  EXPECT_NE(ScreenCaptureSoftImage(), -1);
}

// Global for the same reason as the call list: the hook that counts has no captures.
int soundTicks = 0;

// The call does not return before the effect is over, so sound has to be served from inside its
// loop, once per frame. Kind 1 takes 8 frames, half as many as kind 2 in the scene test below.
TEST_F(ComposeTest, EffectWaitRunsFramesUntilTheTransitionEnds) {
  soundTicks = 0;
  GraphicsUpcalls.updateSound = [] { ++soundTicks; };
  StartTransition(1);
  RunFramesUntilEffectEnds();
  EXPECT_EQ(GameState.effectBusy, 0);
  EXPECT_EQ(soundTicks, 8);
  EXPECT_EQ(FrameTiming.frameCounter, 8);
}

// A whole scene through the layer modules: pictures served as loose
// pictures of a scratch game folder.
class ComposeSceneTest : public ComposeTest {
 protected:
  void SetUp() override {
    ComposeTest::SetUp();
    // The recording hooks and their screen drivers are dropped again, since their painted squares
    // would mix with the pictures these tests read back.
    GraphicsUpcalls = {};
    ResetScreenTable();
    folder = test::ScratchDir();
    std::filesystem::create_directories(folder / "ov_pg");
    platform::SetGameFolder(folder);
    Archives = ArchiveSet{};
    Archives.loosePictures[0].present = true;
    // The prefix must name the folder that Add writes to, or the pictures are not found by their
    // bare names.
    Archives.loosePictures[0].prefix = "ov_pg\\";
    Add("BG", 64, 48, kBackground);
    Add("BG2", 64, 48, kBackground2);
    Add("OBJ1", 8, 8, kObject1);
    Add("OBJ2", 8, 8, kObject2);
    Add("C0", 8, 8, kSprite);
    Add("OV", 4, 4, kOverlay);
  }
  void TearDown() override {
    Archives = ArchiveSet{};
    ComposeTest::TearDown();
  }
  // A fatal assertion leaves only this function, so after a failed write SetUp goes on and the
  // test itself fails later on a missing picture.
  void Add(const std::string& name, int w, int h, uint32_t colour) {
    platform::SoftImage image;
    image.width = w;
    image.height = h;
    image.pixels.assign(static_cast<size_t>(w) * h, colour);
    ASSERT_TRUE(platform::WritePng(image, folder / "ov_pg" / (name + ".png")));
  }
  // Background, object 1 (layer 1) at (30, 4), a sprite at (28, 0), the
  // overlay at depth 0, object 2 (layer 2) at (34, 0).
  void BuildScene() {
    // With -1 the command starts no fade, so the very next frame shows the scene in its plain
    // colours. Passing 2, as the fade test does, starts a transition.
    ShowBackground("BG", -1);
    SetObject(1, "OBJ1", 30, 4);
    SystemFlags[S::Object(1, ObjectField::layer)] = 1;
    SetObject(2, "OBJ2", 34, 0);
    SystemFlags[S::Object(2, ObjectField::layer)] = 2;
    Config.lineUp.layoutMode = 1;  // sprite tops at y 0
    // The tables are reset before the position is set, so that the reset cannot remove it.
    ResetSpriteTables();
    // The table holds the sprite's centre: 32 less half of the width 8 gives the left edge 28.
    SetPositionTable(TableForm::X, std::vector<int32_t>{32});
    LineUp(std::vector<std::string>{"C0"}, -1);
    ShowOverlay("OV", -1);
  }

  // Flat, opaque and all different, so a single pixel tells which layer lies on top.
  static constexpr uint32_t kBackground = 0xFF802010u;
  static constexpr uint32_t kBackground2 = 0xFF1080F0u;
  static constexpr uint32_t kObject1 = 0xFF00FF00u;
  static constexpr uint32_t kObject2 = 0xFFFFFFFFu;
  static constexpr uint32_t kSprite = 0xFF0000FFu;
  static constexpr uint32_t kOverlay = 0xFFFFFF00u;
  std::filesystem::path folder;
};

// The sprite covers x 28 to 35 and y 0 to 7, object 1 x 30 to 37 and y 4 to 11, object 2 x 34 to
// 41 and y 0 to 7. At (35, 5) all three overlap and object 2 wins. At (31, 10) the sprite has
// already ended, so object 1 shows.
TEST_F(ComposeSceneTest, LayersStackBackToFront) {
  BuildScene();
  ComposeFrame();
  EXPECT_EQ(At(60, 40), kBackground);
  EXPECT_EQ(At(1, 1), kOverlay);
  EXPECT_EQ(At(29, 1), kSprite);
  EXPECT_EQ(At(31, 5), kSprite);  // the sprite lies over object 1
  EXPECT_EQ(At(31, 10), kObject1);
  EXPECT_EQ(At(35, 5), kObject2);  // object 2 over the sprite
  EXPECT_EQ(At(39, 5), kObject2);
}

TEST_F(ComposeSceneTest, ShakeMovesTheSceneButNotTheWindow) {
  BuildScene();
  SystemFlags[S::messageWindowShown] = 1;
  // Full opacity, so that the window's colour can be compared exactly.
  Variables.g[G::windowOpacity] = 255;
  GraphicsUpcalls.drawWindowBase = [] { platform::DrawFilledRect(50, 40, 54, 44, 0xFF123456u); };
  StartShake(0, 4, 1000);
  ComposeFrame();
  // The offset is chosen while the frame is composed, so it can be read only afterwards. An offset
  // of 0 would let the checks below pass without any movement, hence the assertion.
  const int dx = SceneOffsets.shakeX;
  ASSERT_NE(dx, 0);
  EXPECT_EQ(At(29 + dx, 1), kSprite);
  EXPECT_EQ(At(31 + dx, 10), kObject1);
  EXPECT_EQ(At(36 + dx, 1), kObject2);
  EXPECT_EQ(At(50, 40), 0xFF123456u);
  EXPECT_EQ(At(53, 43), 0xFF123456u);
}

TEST_F(ComposeSceneTest, SceneCommandFadesFromTheLastComposedFrame) {
  BuildScene();
  // This frame is what the fade starts from; without it there would be no composed scene to fade
  // out of.
  ComposeFrame();
  ShowBackground("BG2", 2);
  EXPECT_EQ(GameState.effectBusy, EffectBusy::Cuttable);
  ComposeFrame();
  // The first step leaves the old picture at 255 - 16 = 239. For red that is (128 * 239 + 16 * 16
  // + 127) / 255 = 121.
  auto mix = [](uint32_t a, uint32_t b, uint32_t p) {
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
      out |= ((a >> shift & 0xFF) * p + (b >> shift & 0xFF) * (255 - p) + 127) / 255 << shift;
    return out;
  };
  EXPECT_EQ(At(60, 40), mix(kBackground, kBackground2, 239));
  EXPECT_EQ(At(29, 1), kSprite);  // the same before and after
  // Fifteen more frames make 16 in all. After 15 steps the count is still 255 - 240 = 15, so the
  // sixteenth is the one that ends the transition.
  for (int i = 1; i < 16; ++i) ComposeFrame();
  EXPECT_EQ(Transition.kind, 0);
  EXPECT_EQ(At(60, 40), kBackground2);
}

}  // namespace
}  // namespace orvo
