// The confirmation panel: its layout, phases, buttons and answers.
#include "system/confirm_panel.h"

#include <gtest/gtest.h>

#include "platform/render/draw.h"
#include "state/engine/global.h"
#include "state/engine/settings.h"
#include "state/text/text_state.h"
#include "system/lifecycle.h"
#include "system/system_settings.h"
#include "text/lifecycle.h"
#include "text/text_fixture.h"

namespace orvo {
namespace {
using test::ConfigureText;
using test::Pictures;

// The colour is 0xAARRGGBB. Each picture gets its own flat colour, so a single pixel read back
// tells which one was drawn.
platform::SoftImage Picture(int w, int h, uint32_t colour) {
  platform::SoftImage image;
  image.width = w;
  image.height = h;
  image.hasAlpha = true;
  image.pixels.assign(static_cast<size_t>(w) * h, colour);
  return image;
}

// What a yes did.
struct Answers {
  // The first four count calls; saveQuestion instead keeps the kind passed to the upcall, so a
  // test can tell which question was answered. The object is global, which lets the lambdas in
  // SetUp reach it without a capture, and SetUp has to clear it for each test.
  int quit = 0, title = 0, titleAtOnce = 0, replayEnded = 0, saveQuestion = 0;
} Answered;

class ConfirmPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSystemAtStartup();
    ResetTextAtStartup();
    ConfigureText();
    Pictures["sys_panel"] = Picture(320, 120, 0xFF204060);
    Pictures["sys_panel_y1"] = Picture(80, 24, 0xFF00FF00);
    Pictures["sys_panel_y2"] = Picture(80, 24, 0xFF80FF80);
    Pictures["sys_panel_n1"] = Picture(80, 24, 0xFFFF0000);
    Pictures["sys_panel_n2"] = Picture(80, 24, 0xFFFF8080);
    Pictures["sys_panel_o1"] = Picture(80, 24, 0xFF0000FF);
    Pictures["sys_panel_o2"] = Picture(80, 24, 0xFF8080FF);
    Answered = {};
    ConfirmUpcalls.quitGame = [] { ++Answered.quit; };
    ConfirmUpcalls.returnToTitle = [] { ++Answered.title; };
    ConfirmUpcalls.titleAtOnce = [] { ++Answered.titleAtOnce; };
    ConfirmUpcalls.endReplay = [] { ++Answered.replayEnded; };
    ConfirmUpcalls.answerSaveQuestion = [](int kind) { Answered.saveQuestion = kind; };
  }
  void TearDown() override {
    CloseConfirm();
    ConfirmUpcalls = {};
    ResetTextAtStartup();
    SetScriptErrorEcho(true);
  }

  // DrawConfirm both paints the panel and moves its phase on, so calling it is how time passes in
  // these tests.
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) DrawConfirm();
  }
  // Setting the coordinates alone changes nothing in the panel until ConfirmHover looks at them.
  static void PointAt(int x, int y) {
    InputState.mouseX = x;
    InputState.mouseY = y;
    ConfirmHover();
  }
  // Reads the position from the open panel, so it must come after OpenConfirm. Two pixels in from
  // the corner is inside the 80 x 24 button.
  static void PointAtYes() { PointAt(ConfirmPanel.yesX + 2, ConfirmPanel.yesY + 2); }
  static void PointAtNo() { PointAt(ConfirmPanel.noX + 2, ConfirmPanel.noY + 2); }
  // The frame is stored row by row; x and y must lie inside it, as nothing is checked here.
  static uint32_t PixelAt(int x, int y) {
    const platform::SoftImage& f = platform::Frame();
    return f.pixels[static_cast<size_t>(y) * f.width + x];
  }
};

// With a 640 x 480 screen the 320 x 120 panel starts at 160, 180. The buttons are centred on its
// first and third quarters, 16 pixels above its lower edge, and the configured offsets are added
// last: yes at 205, 260 and no at 360, 257.
TEST_F(ConfirmPanelTest, LaysOutThePanelAndItsButtons) {
  Config.confirmPanel.yesX = 5;
  Config.confirmPanel.noY = -3;
  ASSERT_TRUE(OpenConfirm("Quit?", ConfirmKind::Quit));
  const ConfirmPanelRecord& c = ConfirmPanel;
  EXPECT_EQ(GameState.confirmKind, ConfirmKind::Quit);
  EXPECT_EQ(c.panelX, (640 - 320) / 2);
  EXPECT_EQ(c.panelY, (480 - 120) / 2);
  EXPECT_EQ(c.yesX, 160 + 80 - 40 + 5);
  EXPECT_EQ(c.noX, 160 + 240 - 40);
  EXPECT_EQ(c.yesY, 180 + 120 - 24 - 16);
  EXPECT_EQ(c.noY, 180 + 120 - 24 - 16 - 3);
  EXPECT_EQ(c.phase, ConfirmPhase::Opening);
  EXPECT_EQ(c.text, "Quit?");
}

TEST_F(ConfirmPanelTest, NoticeMovesItsButtonToTheMiddle) {
  ASSERT_TRUE(OpenConfirm("Saved", ConfirmKind::Notice));
  // With yes at 200 this gives (200 + 360) / 2 = 280, which centres an 80 wide button on the
  // screen.
  EXPECT_EQ(ConfirmPanel.noX, (ConfirmPanel.yesX + 160 + 240 - 40) / 2);
  // Only the one button answers the pointer.
  Frames(kConfirmOpeningFrames);
  PointAtYes();
  EXPECT_EQ(ConfirmPanel.hovered, ConfirmButton::None);
  PointAtNo();
  EXPECT_EQ(ConfirmPanel.hovered, ConfirmButton::No);
  ConfirmClick(1);
  EXPECT_EQ(GameState.confirmKind, ConfirmKind::None);
}

TEST_F(ConfirmPanelTest, OpensOverSevenFramesThenShowsItsButtons) {
  ASSERT_TRUE(OpenConfirm("Quit?", ConfirmKind::Quit));
  PointAtYes();  // no hover while opening
  EXPECT_EQ(ConfirmPanel.hovered, ConfirmButton::None);
  // Stops one frame short, so the next check pins the exact frame on which the phase changes.
  Frames(kConfirmOpeningFrames - 1);
  EXPECT_EQ(ConfirmPanel.phase, ConfirmPhase::Opening);
  Frames(1);
  EXPECT_EQ(ConfirmPanel.phase, ConfirmPhase::Steady);
  // The pointer resting on yes is seen as soon as the panel stands.
  EXPECT_EQ(ConfirmPanel.hovered, ConfirmButton::Yes);
  // Wipes what the opening frames painted, so the pixels below come from one steady frame.
  platform::ClearFrame();
  Frames(1);
  // The hovered yes shows its second picture and the idle no its first.
  EXPECT_EQ(PixelAt(ConfirmPanel.yesX + 1, ConfirmPanel.yesY + 1), 0xFF80FF80u);
  EXPECT_EQ(PixelAt(ConfirmPanel.noX + 1, ConfirmPanel.noY + 1), 0xFFFF0000u);
  EXPECT_EQ(PixelAt(ConfirmPanel.panelX + 1, ConfirmPanel.panelY + 1), 0xFF204060u);
}

TEST_F(ConfirmPanelTest, AClickWhileOpeningEndsTheOpeningAndCounts) {
  ASSERT_TRUE(OpenConfirm("Quit?", ConfirmKind::Quit));
  // The pointer is placed without ConfirmHover, so ConfirmClick has to end the opening and find
  // the button under the pointer itself.
  InputState.mouseX = ConfirmPanel.noX + 1;
  InputState.mouseY = ConfirmPanel.noY + 1;
  ConfirmClick(1);
  EXPECT_EQ(GameState.confirmKind, ConfirmKind::None);
  EXPECT_EQ(Answered.quit, 0);
}

// A right click dismisses every kind without an answer.
TEST_F(ConfirmPanelTest, RightClickDismissesAnyPanel) {
  for (int kind : {ConfirmKind::Quit, ConfirmKind::Title, ConfirmKind::Overwrite,
                   ConfirmKind::QuickSaveNotice, ConfirmKind::ReplayEnd, ConfirmKind::Notice}) {
    // No frame is drawn between opening and clicking. Each pass also relies on the one before
    // having closed its panel.
    ASSERT_TRUE(OpenConfirm("?", kind));
    ConfirmClick(2);
    EXPECT_EQ(GameState.confirmKind, ConfirmKind::None) << kind;
  }
  EXPECT_EQ(Answered.quit + Answered.title + Answered.replayEnded + Answered.saveQuestion, 0);
}

// The expected state of Answered after a yes. For the save questions the expected value is the
// kind itself.
struct YesCase {
  int kind;
  int quit, title, replayEnded, saveQuestion;
  bool closesAtOnce;
};

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class ConfirmYes : public ConfirmPanelTest, public ::testing::WithParamInterface<YesCase> {};

// The upcall has already run when ConfirmClick returns; the blinking that follows only delays the
// closing.
TEST_P(ConfirmYes, RunsItsAnswerAndBlinksBeforeClosing) {
  const YesCase& c = GetParam();
  ASSERT_TRUE(OpenConfirm("?", c.kind));
  Frames(kConfirmOpeningFrames);
  PointAtYes();
  ConfirmClick(1);
  EXPECT_EQ(Answered.quit, c.quit);
  EXPECT_EQ(Answered.title, c.title);
  EXPECT_EQ(Answered.replayEnded, c.replayEnded);
  EXPECT_EQ(Answered.saveQuestion, c.saveQuestion);
  // The title question leaves no panel behind, so there is no blink to check.
  if (c.closesAtOnce) {
    EXPECT_EQ(GameState.confirmKind, ConfirmKind::None);
    return;
  }
  EXPECT_EQ(ConfirmPanel.phase, ConfirmPhase::ClosingYes);
  ConfirmClick(2);  // ignored while closing
  EXPECT_EQ(GameState.confirmKind, c.kind);
  // The hovered yes button is hidden while counter AND 4 is set.
  platform::ClearFrame();
  Frames(5);  // counter 4 while drawing the fifth frame
  EXPECT_EQ(PixelAt(ConfirmPanel.yesX + 1, ConfirmPanel.yesY + 1), 0xFF204060u);
  // Five frames are already drawn, so this brings the total to one less than
  // kConfirmClosingFrames, and the panel must still be open. The single frame after it closes the
  // panel.
  Frames(kConfirmClosingFrames - 6);
  EXPECT_EQ(GameState.confirmKind, c.kind);
  Frames(1);
  EXPECT_EQ(GameState.confirmKind, ConfirmKind::None);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ConfirmYes,
    ::testing::Values(YesCase{ConfirmKind::Quit, 1, 0, 0, 0, false},
                      YesCase{ConfirmKind::Title, 0, 1, 0, 0, true},
                      YesCase{ConfirmKind::ReplayEnd, 0, 0, 1, 0, false},
                      YesCase{ConfirmKind::Overwrite, 0, 0, 0, ConfirmKind::Overwrite, false},
                      YesCase{ConfirmKind::Delete, 0, 0, 0, ConfirmKind::Delete, false},
                      YesCase{ConfirmKind::Load, 0, 0, 0, ConfirmKind::Load, false},
                      YesCase{ConfirmKind::CopyOver, 0, 0, 0, ConfirmKind::CopyOver, false}));

// A click at 0, 0 misses the panel and leaves the question standing. No then closes it without
// calling quitGame.
TEST_F(ConfirmPanelTest, LeftClickOffTheButtonsDoesNothing) {
  ASSERT_TRUE(OpenConfirm("?", ConfirmKind::Quit));
  Frames(kConfirmOpeningFrames);
  PointAt(0, 0);
  ConfirmClick(1);
  EXPECT_EQ(GameState.confirmKind, ConfirmKind::Quit);
  PointAtNo();
  ConfirmClick(1);
  EXPECT_EQ(GameState.confirmKind, ConfirmKind::None);
  EXPECT_EQ(Answered.quit, 0);
}

TEST(QuickSaveNotice, FadesInHoldsAndFadesOut) {
  struct Case {
    int counter, alpha;
  };
  // The alpha rises by 32 a frame and is capped: 7 * 32 = 224, then 8 * 32 = 256 becomes 255. It
  // holds through 24 and falls by 32 a frame: 255 - 32 = 223 at 25 and 255 - 224 = 31 at 31. At 32
  // the result would be -1 and is held at 0.
  for (const Case c : {Case{1, 32}, Case{7, 224}, Case{8, 255}, Case{23, 255}, Case{24, 255},
                       Case{25, 223}, Case{31, 31}, Case{32, 0}})
    EXPECT_EQ(QuickSaveNoticeAlpha(c.counter), c.alpha) << c.counter;
}

// This kind skips the opening and stands at once. It needs no click: drawing alone counts it down
// to its end. OpenConfirmOfKind takes the text from the system settings, where OpenConfirm is
// handed one.
TEST_F(ConfirmPanelTest, QuickSaveNoticeClosesAtItsThirtySecondFrame) {
  OpenConfirmOfKind(ConfirmKind::QuickSaveNotice);
  EXPECT_EQ(ConfirmPanel.text, SystemSettings.confirmTexts[ConfirmText::QuickSaved]);
  EXPECT_EQ(ConfirmPanel.phase, ConfirmPhase::Steady);
  Frames(kQuickSaveNoticeFrames - 1);
  EXPECT_EQ(GameState.confirmKind, ConfirmKind::QuickSaveNotice);
  Frames(1);
  EXPECT_EQ(GameState.confirmKind, ConfirmKind::None);
}

// Skipping is kept in two places, the message state and a system flag, and opening a panel has to
// clear both.
TEST_F(ConfirmPanelTest, OpeningStopsSkippingAndTyping) {
  MessageState.skip = 1;
  SystemFlags[S::skipHeld] = 1;
  OpenConfirmOfKind(ConfirmKind::Quit);
  EXPECT_EQ(MessageState.skip, 0);
  EXPECT_EQ(SystemFlags[S::skipHeld], 0);
  EXPECT_EQ(ConfirmPanel.text, SystemSettings.confirmTexts[ConfirmText::Exit]);
}

// OpenConfirm returns true here although no panel opens, so its result does not tell whether a
// question is on screen. Title goes to titleAtOnce instead of returnToTitle, while the replay uses
// the same upcall as an answered yes. Quitting still asks.
TEST_F(ConfirmPanelTest, WithoutAGameTheTitleAndReplayQuestionsActAtOnce) {
  GameState.titleMode = TitleModeValue::NoGame;
  EXPECT_TRUE(OpenConfirm("?", ConfirmKind::Title));
  EXPECT_TRUE(OpenConfirm("?", ConfirmKind::ReplayEnd));
  EXPECT_EQ(GameState.confirmKind, ConfirmKind::None);
  EXPECT_EQ(Answered.titleAtOnce, 1);
  EXPECT_EQ(Answered.replayEnded, 1);
  EXPECT_TRUE(OpenConfirm("?", ConfirmKind::Quit));
  EXPECT_EQ(GameState.confirmKind, ConfirmKind::Quit);
  // GameState is global and outlives the test, so the mode is not left at NoGame.
  GameState.titleMode = TitleModeValue::PlayStarted;
}

// Missing yes pictures fall back to the single button's; a game without
// any panel picture still shows the text and answers.
TEST_F(ConfirmPanelTest, MissingPicturesFallBack) {
  Pictures.erase("sys_panel_y1");
  Pictures.erase("sys_panel_y2");
  Pictures.erase("sys_panel");
  ASSERT_TRUE(OpenConfirm("?", ConfirmKind::Quit));
  EXPECT_EQ(ConfirmPanel.yes[0].width, 80);
  EXPECT_GT(ConfirmPanel.panelWidth, 0);
  EXPECT_TRUE(ConfirmPanel.message.present());
  // The extra frame draws the steady panel once without its background picture before the click.
  Frames(kConfirmOpeningFrames + 1);
  PointAtYes();
  ConfirmClick(1);
  EXPECT_EQ(Answered.quit, 1);
}

// A leading > makes the rest of the text the name of a picture. The x offset marks the picture's
// centre here: 160 + 10 - 50 = 120, half of its 100 pixels to the left, and the top is at 180 + 30
// = 210. The pixels at 121 and 119 lie on either side of its left edge.
TEST_F(ConfirmPanelTest, APictureMessageIsPlacedByItsOffsets) {
  Pictures["msg_pic"] = Picture(100, 20, 0xFFFFFF00);
  SystemSettings.confirmPicture = {10, 30, 1};
  ASSERT_TRUE(OpenConfirm(">msg_pic", ConfirmKind::Quit));
  EXPECT_TRUE(ConfirmPanel.imageMessage);
  Frames(kConfirmOpeningFrames);
  platform::ClearFrame();
  Frames(1);
  const int x = ConfirmPanel.panelX + 10 - 50, y = ConfirmPanel.panelY + 30;
  EXPECT_EQ(PixelAt(x + 1, y + 1), 0xFFFFFF00u);
  EXPECT_NE(PixelAt(x - 1, y + 1), 0xFFFFFF00u);
}

}  // namespace
}  // namespace orvo
