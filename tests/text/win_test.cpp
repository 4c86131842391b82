// The message window: its types and pictures, the fade, the quick buttons,
// hiding the window, the panic picture and the 9-part frame.
#include "graphics/makescr.h"
#include "text/upcalls.h"
#include "text_fixture.h"

namespace orvo {
namespace {

using test::Pictures;
using test::SolidImage;

// Pixels are 0xAARRGGBB. These three are opaque, so a pixel drawn at full opacity reads back as
// the same value.
constexpr uint32_t kBlue = 0xFF0000FF, kRed = 0xFFFF0000, kGreen = 0xFF00FF00;

// The fixture leaves the window flagged as shown but does not set its fade value, so tests that
// need a hidden window or a full fade value set these first.
class Window : public test::TextTest {};

TEST_F(Window, OpeningFadesOverItsFramesOrAtOnce) {
  SystemFlags[S::messageWindowShown] = 0;
  OpenWindow(60);  // one frame is below two: at once
  EXPECT_EQ(SystemFlags[S::messageWindowShown], 1);
  EXPECT_EQ(WindowFade.value, 65535);
  EXPECT_EQ(MessageWindow.animating, 0);

  CloseWindow(0);
  EXPECT_EQ(SystemFlags[S::messageWindowShown], 0);
  EXPECT_EQ(WindowFade.value, 0);
  // 600 at 60 a frame gives 10 frames, so each step is 65535 / 10 = 6553.
  OpenWindow(600);
  EXPECT_EQ(WindowFade.framesLeft, 10);
  EXPECT_EQ(WindowFade.step, 65535 / 10);
  EXPECT_EQ(MessageWindow.animating, 1);
  std::vector<int> text;
  // The text opacity runs up to 255 whatever window opacity is passed, here 200. The first step
  // gives 6553 * 255 / 65535 = 25. Ten steps add up to 65530, which would round down to 254, so
  // the last frame must land on the target itself.
  for (int f = 0; f < 10; ++f) text.push_back(StepWindowFade(WindowFade, 200).text);
  EXPECT_EQ(text.front(), 25);
  EXPECT_EQ(text.back(), 255);
  EXPECT_EQ(SystemFlags[S::messageWindowShown], 1);
  OpenWindow(600);  // already shown
  EXPECT_EQ(WindowFade.framesLeft, 0);
}

TEST_F(Window, ClosingNeedsAWindowShownOrFading) {
  SystemFlags[S::messageWindowShown] = 0;
  // Neither shown nor part-way through a fade, so there is nothing to close and no fade may start.
  WindowFade = {};
  CloseWindow(600);
  EXPECT_EQ(WindowFade.framesLeft, 0);
  SystemFlags[S::messageWindowShown] = 1;
  WindowFade.value = 65535;
  CloseWindow(600);
  // The flag drops when the fade starts, not when it ends; the fade value alone tells how much of
  // the window is still visible.
  EXPECT_EQ(SystemFlags[S::messageWindowShown], 0);
  EXPECT_EQ(WindowFade.framesLeft, 10);
  EXPECT_EQ(WindowFade.step, -65535 / 10);
  EXPECT_EQ(WindowFade.target, 0);
  // Skipping closes at once.
  SystemFlags[S::messageWindowShown] = 1;
  MessageState.skip = 1;
  // Without skipping, 6000 would take 100 frames.
  CloseWindow(6000);
  EXPECT_EQ(WindowFade.framesLeft, 0);
  EXPECT_EQ(WindowFade.value, 0);
}

TEST_F(Window, TypesSetTheirGeometryAndPicture) {
  Pictures["sys_tw"] = SolidImage(500, 150, kBlue);
  Pictures["CUSTOM"] = SolidImage(300, 100, kRed);
  Config.namePlate.offsetX = 5;
  Config.namePlate.offsetY = -30;
  TextWindowLayout& full = Config.textWindow[1];
  full.charPitch = 30;
  full.linePitch = 40;
  full.charsPerLine = 18;
  full.rowsPerPage = 9;
  full.textOffsetX = 20;
  full.textOffsetY = 24;
  // -1 matches no window type, which makes the call for type 0 a real change of type.
  MessageWindow.type = -1;
  SetWindowType(0);
  // The size comes from the 500 x 150 picture, not from the 560 x 160 of the configured layout.
  EXPECT_EQ(MessageWindow.width, 500);
  EXPECT_EQ(MessageWindow.height, 150);
  EXPECT_EQ(SystemFlags[S::windowX], 40);
  EXPECT_EQ(SystemFlags[S::namePlateY], -30);
  EXPECT_EQ(SystemFlags[S::charsPerLine], 20);

  SetWindowType(1);
  EXPECT_EQ(SystemFlags[S::windowX], 0);
  EXPECT_EQ(SystemFlags[S::textOffsetX], 20);
  EXPECT_EQ(SystemFlags[S::charPitch], 30);
  EXPECT_EQ(SystemFlags[S::rowsPerPage], 9);
  // Type 1 has no base picture, even though sys_tw can still be loaded.
  EXPECT_FALSE(SystemParts.base.present());

  // The ten numbers are pairs: the window's place, the text offset, the size of the text area, the
  // name plate's place and the wait icon's place.
  ChangeWindowPicture("CUSTOM", {100, 200, 11, 12, 280, 80, 1, 2, 250, 70});
  EXPECT_EQ(MessageWindow.type, 2);
  EXPECT_EQ(MessageWindow.width, 300);
  EXPECT_EQ(SystemFlags[S::windowY], 200);
  EXPECT_EQ(SystemFlags[S::textAreaHeight], 80);
  EXPECT_EQ(SystemFlags[S::waitIconY], 70);
  EXPECT_EQ(SystemFlags[S::charPitch], 24);  // the pitches of type 0
  // A second picture while the type is already 2 is loaded too.
  Pictures["OTHER"] = SolidImage(320, 90, kRed);
  ChangeWindowPicture("OTHER", {100, 200, 11, 12, 280, 80, 1, 2, 250, 70});
  EXPECT_EQ(MessageWindow.width, 320);
}

// Full-screen text: the click-wait icon waits at the start of the row after
// the text, where that row's first glyph would stand.
TEST_F(Window, FullScreenTextKeepsItsClickWaitIconAtTheText) {
  TextWindowLayout& full = Config.textWindow[1];
  // Starting from the layout of type 0 keeps its 24 x 30 pitch; the text offset and the row count
  // are then made different, so the expected icon place can come only from this layout.
  full = Config.textWindow[0];
  full.textOffsetX = 100;
  full.textOffsetY = 60;
  full.rowsPerPage = 12;
  SetWindowType(1);
  // At speed 255 the text is instant, so a single frame draws both glyphs. The page is closed
  // afterwards so that the new one starts with this speed.
  Variables.g[G::textSpeed] = 255;
  CloseMessagePage();
  ShowMessage("a\\nb", 0xFFFFFF);
  // The composition draws the icon at the window (0, 0) plus this place.
  EXPECT_EQ(SystemFlags[S::waitIconX], 100);
  // Two rows are in use, so the icon stands at 60 + 60 + 12 = 132, one line pitch below the second
  // glyph.
  EXPECT_EQ(SystemFlags[S::waitIconY], 60 + 2 * 30 + 12);
  const auto draws = test::DrawFrame();
  ASSERT_EQ(draws.size(), 2u);
  // Glyph draws are in screen coordinates while the icon's place is relative to the window, so the
  // window's place is added before comparing.
  EXPECT_EQ(draws[0].x, SystemFlags[S::windowX] + SystemFlags[S::waitIconX]);
  EXPECT_EQ(draws[1].y + 30, SystemFlags[S::windowY] + SystemFlags[S::waitIconY]);
}

// The custom window keeps the icon where CHG_TW put it on its picture.
TEST_F(Window, CustomWindowKeepsItsClickWaitIconOverALineEnd) {
  Pictures["CUSTOM"] = SolidImage(300, 100, kRed);
  ChangeWindowPicture("CUSTOM", {100, 200, 11, 12, 280, 80, 1, 2, 250, 70});
  ShowMessage("a\\nb", 0xFFFFFF);
  EXPECT_EQ(SystemFlags[S::waitIconX], 250);
  EXPECT_EQ(SystemFlags[S::waitIconY], 70);
}

// Instant text shows the window with its fade value, so hiding it fades the
// window out over the 16 frames its buttons stay.
TEST_F(Window, AfterInstantTextHidingFadesTheWindowOut) {
  struct Case {
    const char* name;
    int speed, skip;
  };
  for (const Case c : {Case{"speed 255", 255, 0}, Case{"skipping", 100, 1}}) {
    // Clears the shown flag and the fade value together, so the second case does not inherit the
    // window opened by the first.
    SetWindowShown(false);
    Variables.g[G::textSpeed] = c.speed;
    MessageState.skip = c.skip;
    CloseMessagePage();
    ShowMessage("a", 0xFFFFFF);
    EXPECT_EQ(SystemFlags[S::messageWindowShown], 1) << c.name;
    EXPECT_EQ(WindowFade.value, 65535) << c.name;
    // With skip still set, CloseWindow would close at once and leave no frames to count.
    MessageState.skip = 0;
    CloseWindow(1000);
    EXPECT_EQ(WindowFade.framesLeft, 16) << c.name;
    // 1000 / 60 gives 16 frames with a step of 4095. One step leaves 61440, an opacity of 239; a
    // fade value left at 0 would fail here.
    EXPECT_GT(StepWindowFade(WindowFade, 255).window, 230) << c.name;
  }
}

TEST_F(Window, TextFittedToTheTextArea) {
  Config.fitTextToWindow = 1;
  Config.textWindow[0].textAreaWidth = 500;
  Config.textWindow[0].textAreaHeight = 130;
  MessageWindow.type = -1;
  SetWindowType(0);
  // The fitted line holds 20 - 1 = 19 characters instead of the configured 20, and the rows come
  // to 120 / 30 = 4.
  EXPECT_EQ(SystemFlags[S::charsPerLine], 500 / 24 - 1);
  EXPECT_EQ(SystemFlags[S::rowsPerPage], (130 - 10) / 30);
}

TEST_F(Window, PlayersColourFillsTheWindowPicture) {
  Pictures["sys_tw"] = SolidImage(4, 4, 0x80FFFFFFu);
  Variables.g[G::windowColourFill] = 1;
  Variables.g[G::windowRed] = 0x10;
  Variables.g[G::windowGreen] = 0x20;
  Variables.g[G::windowBlue] = 0x30;
  MessageWindow.type = -1;
  SetWindowType(0);
  const platform::SoftImage* base = platform::GetSoftImage(SystemParts.base.softImage);
  ASSERT_NE(base, nullptr);
  // The player's colour replaces the white, while the picture keeps its own alpha of 0x80.
  EXPECT_EQ(base->pixels[0], 0x80102030u);
}

TEST_F(Window, SystemPartsHaveTheirReplacements) {
  Config.clickWait.frameCount = 4;
  Pictures["sys_clickw"] = SolidImage(64, 16, kGreen);
  LoadSystemParts();
  // Pictures holds no win_parts and no choice picture, so these sizes are those of the built-in
  // replacements.
  EXPECT_EQ(SystemParts.frameParts.width, 48);  // grey replacement of win_parts
  EXPECT_EQ(SystemParts.choiceBase.width, 500);
  EXPECT_EQ(SystemParts.choiceBase.height, 40);
  EXPECT_GE(MessageWindow.clickWaitIcon, 0);
  EXPECT_EQ(MessageWindow.type, 0);
  // The icon's picture is still available; a frame count of zero is enough to leave the icon out.
  Config.clickWait.frameCount = 0;
  LoadSystemParts();
  EXPECT_EQ(MessageWindow.clickWaitIcon, -1);
}

TEST_F(Window, NinePartFrame) {
  // Thirds of a 24 x 24 picture: corners red, edges green, inside blue.
  platform::SoftImage parts = SolidImage(24, 24, kBlue);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) {
      const bool edgeX = x < 8 || x >= 16, edgeY = y < 8 || y >= 16;
      if (edgeX && edgeY)
        parts.at(x, y) = kRed;
      else if (edgeX || edgeY)
        parts.at(x, y) = kGreen;
    }
  // Between 8-pixel corners 34 columns and 14 rows remain, neither a multiple of 8, so the middle
  // parts cannot fill the frame with whole pieces.
  const platform::SoftImage frame = BuildNinePartFrame(parts, 50, 30);
  ASSERT_EQ(frame.width, 50);
  EXPECT_EQ(frame.at(0, 0), kRed);
  EXPECT_EQ(frame.at(49, 29), kRed);
  EXPECT_EQ(frame.at(45, 0), kRed);
  EXPECT_EQ(frame.at(20, 0), kGreen);   // top edge
  EXPECT_EQ(frame.at(0, 15), kGreen);   // left edge
  EXPECT_EQ(frame.at(20, 12), kBlue);   // inside
  EXPECT_EQ(frame.at(49, 15), kGreen);  // right edge
}

class Buttons : public test::TextTest {
 protected:
  // The pictures and button places must be in place before LoadSystemParts, and after the base
  // SetUp, which empties Pictures and resets Config.
  void SetUp() override {
    TextTest::SetUp();
    for (int n : {1, 2, 4, 5, 7})
      Pictures["SYS_QB0" + std::to_string(n) + "A"] = SolidImage(20, 10, kBlue);
    Pictures["SYS_QB01C"] = SolidImage(20, 10, kRed);
    // Buttons 1..8 side by side on the window; button 3 has no picture.
    for (int i = 0; i < 8; ++i) {
      Config.quickButtons.x[static_cast<size_t>(i)] = 10 + 30 * i;
      Config.quickButtons.y[static_cast<size_t>(i)] = 5;
    }
    LoadSystemParts();
    SystemFlags[S::messageWindowShown] = 1;
    SystemFlags[S::playContext] = PlayContext::Play;
  }
  // Puts the mouse 5 pixels inside a button, counted from 1, on the window at (40, 300). Button 2
  // gives (85, 310).
  static void MouseOver(int button) {
    InputState.mouseX = 40 + 10 + 30 * (button - 1) + 5;
    InputState.mouseY = 300 + 5 + 5;
  }
};

TEST_F(Buttons, HoverFindsTheButtonUnderTheMouse) {
  MouseOver(2);
  UpdateButtonHover();
  // The hovered number counts from 1, with 0 for none, while the array counts from 0: button 2 is
  // buttons[1].
  EXPECT_EQ(QuickButtons.hovered, 2);
  EXPECT_EQ(QuickButtons.buttons[1].state, QuickButtonState::Hover);
  MouseOver(3);  // no picture: absent
  UpdateButtonHover();
  EXPECT_EQ(QuickButtons.hovered, 0);
  EXPECT_EQ(QuickButtons.buttons[2].state, QuickButtonState::Absent);
}

TEST_F(Buttons, ZoomGrowsInFourFramesAndShrinksInEight) {
  Config.quickButtons.zoomMax = 40;
  MouseOver(2);
  UpdateButtonHover();
  std::vector<int> zoom;
  for (int f = 0; f < 4; ++f) {
    // The zoom moves on with each draw, not with the hover update: up by 40 / 4 = 10, then down by
    // 40 / 8 = 5.
    DrawQuickButtons();
    zoom.push_back(QuickButtons.buttons[1].zoom);
  }
  EXPECT_EQ(zoom, (std::vector<int>{10, 20, 30, 40}));
  InputState.mouseX = 0;
  UpdateButtonHover();
  int frames = 0;
  // The limit of 20 ends the loop even if the zoom never gets back to 0.
  while (QuickButtons.buttons[1].zoom > 0 && frames < 20) {
    DrawQuickButtons();
    ++frames;
  }
  EXPECT_EQ(frames, 8);
}

TEST_F(Buttons, ReplayDrawsSaveButtonsHalfTransparentAndKeepsThemFromHover) {
  Config.replayQuickButtons = 2;
  SystemFlags[S::playContext] = PlayContext::Replay;
  MouseOver(5);
  UpdateButtonHover();
  EXPECT_EQ(QuickButtons.hovered, 0);
  // The cleared frame is black, so half-opaque blue over it reads 128.
  platform::ClearFrame();
  DrawQuickButtons();
  const uint32_t px = platform::Frame().at(40 + 10 + 30 * 4 + 5, 310);
  EXPECT_EQ(px & 0xFF, 128u);  // blue at half
}

TEST_F(Buttons, DisabledButtonsDoNotHover) {
  SystemFlags[S::saveControl] = 2;
  MouseOver(5);
  UpdateButtonHover();
  EXPECT_EQ(QuickButtons.hovered, 0);
  // Lifted again so that the second check depends on the forced auto mode alone; the mouse is
  // still over button 5.
  SystemFlags[S::saveControl] = 0;
  SystemFlags[S::forcedAutoMode] = 1;
  UpdateButtonHover();
  EXPECT_EQ(QuickButtons.hovered, 0);
}

TEST_F(Buttons, ClickRunsTheAction) {
  Variables.g[G::autoSpeed] = 127;
  MouseOver(4);
  // No hover update comes first: the click finds the button from the mouse position and returns 1
  // when it ran one.
  EXPECT_EQ(ClickQuickButtons(), 1);
  EXPECT_EQ(MessageState.autoMode, (255 - 127) / 16 + 1);
  // Auto mode off again; a page still typing waits for a click.
  MessageState.typing = 1;
  QuickButtonAction(4);
  EXPECT_EQ(MessageState.autoMode, 0);
  EXPECT_EQ(MessageState.typing, 2);
  // While the script waits for a click the countdown starts for 10 bytes.
  GameState.waitState = WaitState::Click;
  QuickButtonAction(4);
  // Auto mode is back at 128 / 16 + 1 = 9 and 10 / 15 is 0, so the countdown is 5 * 10 = 50.
  EXPECT_EQ(MessageState.autoCountdown, (10 / 15 + 5) * (MessageState.autoMode + 1));
  MouseOver(3);
  EXPECT_EQ(ClickQuickButtons(), 0);
}

// One press of the skip button: the skip mode, whether the last line was read, and the skip state
// before and after. readSkipAfter is the expected quickSkipSwitch, which can be on while skip is
// off.
struct SkipCase {
  int mode;
  bool read;
  bool skipBefore;
  bool skipAfter;
  int readSkipAfter;
};

class SkipButton : public Buttons, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(SkipButton, FollowsTheSkipMode) {
  const SkipCase& c = GetParam();
  Variables.g[G::skipUnreadMode] = c.mode;
  SystemFlags[S::lastLineRead] = c.read ? 1 : 0;
  MessageState.skip = c.skipBefore ? 1 : 0;
  QuickButtonAction(1);
  EXPECT_EQ(MessageState.skip != 0, c.skipAfter);
  EXPECT_EQ(SystemFlags[S::skipHeld], c.skipAfter ? 1 : 0);
  EXPECT_EQ(MessageWindow.quickSkipSwitch, c.readSkipAfter);
}

// Mode 0 starts skipping only on a read line. Mode 1 also turns the switch on, and on an unread
// line it sets just the switch. Mode 2 starts on an unread line too. Pressing while skipping stops
// it in all three modes.
INSTANTIATE_TEST_SUITE_P(
    Modes, SkipButton,
    ::testing::Values(SkipCase{0, true, false, true, 0}, SkipCase{0, false, false, false, 0},
                      SkipCase{0, true, true, false, 0}, SkipCase{1, true, false, true, 1},
                      SkipCase{1, true, true, false, 0}, SkipCase{1, false, false, false, 1},
                      SkipCase{2, false, false, true, 0}, SkipCase{2, false, true, false, 0}));

TEST_F(Buttons, HidingTheWindowOpensTheHiddenOverlay) {
  // The fixture sets just the shown flag; the full value gives the fade-out something to start
  // from.
  WindowFade.value = 65535;
  QuickButtonAction(2);
  EXPECT_EQ(GameState.overlayScreen, OverlayScreen::WindowHidden);
  EXPECT_EQ(SystemFlags[S::messageWindowShown], 0);
  EXPECT_EQ(WindowFade.framesLeft, 16);
  PressWhileHidden(1);
  EXPECT_EQ(GameState.overlayScreen, OverlayScreen::None);
  // The window comes back in 8 frames, half the 16 it takes to go.
  EXPECT_EQ(WindowFade.framesLeft, 8);
  EXPECT_EQ(WindowFade.target, 65535);
}

TEST_F(Buttons, PanicPictureNeedsItsPicture) {
  QuickButtonAction(16);
  EXPECT_EQ(GameState.overlayScreen, OverlayScreen::None);
  Pictures["PANIC.BMP"] = SolidImage(640, 480, kGreen);
  // The picture was added after LoadSystemParts, so the action itself loads it; leaving the panic
  // screen releases it again.
  QuickButtonAction(16);
  EXPECT_EQ(GameState.overlayScreen, OverlayScreen::Panic);
  DrawPanicPicture();
  EXPECT_EQ(platform::Frame().at(100, 100), kGreen);
  PressDuringPanic(1);
  EXPECT_EQ(GameState.overlayScreen, OverlayScreen::None);
  EXPECT_FALSE(SystemParts.panic.present());
}

TEST_F(Buttons, ActionsWaitWhileAScreenOrAnEffectHoldsTheGame) {
  GameState.overlayScreen = OverlayScreen::Config;
  QuickButtonAction(4);
  EXPECT_EQ(MessageState.autoMode, 0);
  // Cleared so that manpuHold alone has to stop the action, which would otherwise turn auto mode
  // on.
  GameState.overlayScreen = OverlayScreen::None;
  GameState.manpuHold = 1;
  QuickButtonAction(4);
  EXPECT_EQ(MessageState.autoMode, 0);
}

TEST_F(Window, SpeakerNameOnItsPlate) {
  Pictures["sys_np"] = SolidImage(100, 30, kRed);
  LoadSystemParts();
  Config.namePlate.offsetX = 0;
  // Set after LoadSystemParts, because choosing a window type writes the plate's place from
  // Config.
  SystemFlags[S::namePlateX] = 10;
  SystemFlags[S::namePlateY] = -40;
  SetSpeakerName("a", 0xFFFFFF);
  platform::ClearFrame();
  DrawSpeakerName(255, 255);
  // The plate covers x 50 to 149 and y 260 to 289, and the point is (100, 265). The fake glyphs
  // are recorded, not painted, so the name cannot cover it.
  EXPECT_EQ(platform::Frame().at(40 + 10 + 50, 300 - 40 + 5), kRed);
  // Without a plate only the name is drawn.
  Config.plainSpeakerName = 1;
  platform::ClearFrame();
  DrawSpeakerName(255, 255);
  EXPECT_EQ(platform::Frame().at(40 + 10 + 50, 300 - 40 + 5), 0xFF000000u);
}

}  // namespace
}  // namespace orvo
