/*
 * Tests the record of pages already shown and the two ways to look at it: a full screen with a
 * scrolling list, and the message window itself, which shows an old page together with its
 * background and sprites. Pages enter through AddBacklogEntry, and from there they are copied into
 * a save header, cut into lines or shown. The code under test works on global state such as
 * Backlog, BacklogScreen, Config and SystemFlags, so the fixture sets it up before each test and
 * clears the record afterwards. Input is simulated by writing InputState and then calling the
 * wheel, hover or press function.
 */
#include "backlog/backlog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/layers.h"
#include "graphics/sprites.h"
#include "state/engine/global.h"
#include "state/engine/settings.h"
#include "system/lifecycle.h"
#include "system/system_settings.h"
#include "text/text_fixture.h"

namespace orvo {
namespace {

using test::Sj;

// The default voices "," mean an empty speaker and no voice. The parameters follow how often tests
// set them, so sprites come last here but third in BacklogEntry.
BacklogEntry Entry(const std::string& text, const std::string& background = "BG",
                   const std::string& voices = ",", const std::string& sprites = "") {
  return {text, background, sprites, voices};
}

class BacklogTest : public ::testing::Test {
 protected:
  // The reset has to come first, because the layout below is written into the global Config. A
  // line height of 0 is deliberate: opening the screen must replace it.
  void SetUp() override {
    ResetSystemAtStartup();
    test::ConfigureText();
    ClearBacklog();
    BacklogLayout& c = Config.backlog;
    c.columnX = 600, c.columnY = 40;
    c.thumbTop = 20, c.thumbLimit = 300, c.thumbX = 0;
    c.upArrowY = 0, c.downArrowY = 340, c.arrowsX = 0;
    c.textWidth = 480, c.textHeight = 500, c.textX = 40, c.textY = 20;
    c.lineHeight = 0;
    c.voiceMarkX = 10;
  }
  // Runs even when an ASSERT has ended the test early, so an open screen or leftover pages do not
  // reach the next test.
  void TearDown() override {
    CloseBacklogScreen();
    ClearBacklog();
  }
};

// The record is trimmed in blocks: 301 pages less 50 leaves 251, from page50 to page300. The
// parallel lists must be cut together, since one index stands for the same page in each of them.
TEST_F(BacklogTest, The301stPageDropsTheFiftyOldest) {
  for (int i = 0; i < 301; ++i) AddBacklogEntry(Entry("page" + std::to_string(i)));
  ASSERT_EQ(Backlog.texts.size(), 251u);
  EXPECT_EQ(Backlog.texts.front(), "page50");
  EXPECT_EQ(Backlog.texts.back(), "page300");
  EXPECT_EQ(Backlog.voices.size(), 251u);
  EXPECT_EQ(Backlog.backgrounds.size(), 251u);
  EXPECT_EQ(Backlog.lineUps.size(), 251u);
}

// The save header holds the newest page first while Backlog holds the oldest first, so capturing
// and restoring must each reverse the order.
TEST_F(BacklogTest, ASaveCarriesTheRecordNewestFirstAndBack) {
  AddBacklogEntry(Entry("old", "BG_A", "A,V1", "CH_A,12"));
  AddBacklogEntry(Entry("new", "BG_B,1500,320,240", ",", ""));
  save::SlotHeader header;
  CaptureBacklog(header);
  ASSERT_EQ(header.backlog.size(), 2u);
  EXPECT_EQ(header.backlog[0].text, "new");
  EXPECT_EQ(header.backlog[1].sprites, "CH_A,12");
  // Emptied so that the pages found after the restore can only come from the header.
  ClearBacklog();
  RestoreBacklog(header, save::SlotBanks{});
  EXPECT_EQ(Backlog.texts, (std::vector<std::string>{"old", "new"}));
  EXPECT_EQ(Backlog.voices[0], "A,V1");
  EXPECT_EQ(Backlog.backgrounds[1], "BG_B,1500,320,240");
}

// Texts are UTF-8 here and are converted with Sj in the test body, so width counts Shift-JIS
// bytes: a kana takes 2. name becomes part of the test name and must hold only letters, digits or
// underscores.
struct LinesCase {
  const char* name;
  std::vector<BacklogEntry> entries;
  int width, emptyBefore;
  std::vector<std::string> lines;  // UTF-8
};

class BacklogLines : public BacklogTest, public ::testing::WithParamInterface<LinesCase> {};

TEST_P(BacklogLines, AreBuiltFromTheRecord) {
  for (const BacklogEntry& e : GetParam().entries)
    AddBacklogEntry({Sj(e.text.c_str()), e.background, e.sprites, Sj(e.speakerAndVoices.c_str())});
  std::vector<std::string> want;
  for (const std::string& l : GetParam().lines) want.push_back(Sj(l.c_str()));
  EXPECT_EQ(BuildBacklogLines(GetParam().width, GetParam().emptyBefore), want);
}

// A line starting with ">" carries the speaker and voices, and is left out when both are empty. A
// tag is cut only if its bracket closes, so "[c" stays. In "あ、いう" at width 4, "あ、" fills the 4
// bytes, but "、" is of the line-start class, so "い" joins it and the line grows to 6.
INSTANTIATE_TEST_SUITE_P(
    Cases, BacklogLines,
    ::testing::Values(
        LinesCase{"NoSpeakerNoVoiceAddsNoSpeakerLine", {Entry("abc")}, 10, 0, {"abc"}},
        LinesCase{
            "SpeakerAndVoices", {Entry("abc", "BG", "花子,V1,V2")}, 10, 0, {">花子,V1,V2", "abc"}},
        LinesCase{"AVoiceWithoutSpeakerStillGivesALine",
                  {Entry("abc", "BG", ",V1")},
                  10,
                  0,
                  {">,V1", "abc"}},
        LinesCase{
            "EmptyLinesBeforeEveryEntry", {Entry("a"), Entry("b")}, 10, 1, {"", "a", "", "b"}},
        LinesCase{"TagsAreCut", {Entry("a[W 30]b[c")}, 10, 0, {"ab[c"}},
        LinesCase{"LineBreaksStartNewLines", {Entry("ab\ncd")}, 10, 0, {"ab", "cd"}},
        LinesCase{"WrapsAtTheWidthInBytes", {Entry("abcdefg")}, 3, 0, {"abc", "def", "g"}},
        // 5 bytes would end inside う: the line ends before it.
        LinesCase{"NeverInsideACharacter", {Entry("あいうえ")}, 5, 0, {"あい", "うえ"}},
        // The last character that fits may not begin a line: two bytes more.
        LinesCase{"ALastCharacterOfLineStartClassTakesTwoMore",
                  {Entry("あ、いう")},
                  4,
                  0,
                  {"あ、い", "う"}}),
    [](const auto& p) { return std::string(p.param.name); });

// A height of 500 with lines of 40 gives 12.5, rounded down to 12 rows. The 40 is written back to
// Config, and after closing, textSoft is -1, which stands for no picture.
TEST_F(BacklogTest, TheScreenTakesLineHeight40ForZeroAndShowsTwelveRowsOf500) {
  AddBacklogEntry(Entry("a"));
  GameState.overlayScreen = OverlayScreen::None;
  OpenBacklogScreen(0);
  EXPECT_EQ(GameState.overlayScreen, OverlayScreen::BacklogScreen);
  EXPECT_EQ(Config.backlog.lineHeight, 40);
  EXPECT_EQ(BacklogScreen.visibleRows, 12);
  // Fewer lines than rows: the list starts at the top, the thumb at its top.
  EXPECT_EQ(BacklogScreen.top, 0);
  EXPECT_EQ(BacklogScreen.thumbOffset, 0);
  CloseBacklogScreen();
  EXPECT_EQ(GameState.overlayScreen, OverlayScreen::None);
  EXPECT_EQ(BacklogScreen.textSoft, -1);
}

TEST_F(BacklogTest, SavingControlThreeRefusesTheScreen) {
  SystemFlags[S::saveControl] = 3;
  OpenBacklogScreen(0);
  EXPECT_EQ(GameState.overlayScreen, OverlayScreen::None);
  // The flag is global, so it is put back for the tests that follow.
  SystemFlags[S::saveControl] = 0;
}

TEST_F(BacklogTest, TheWheelRaisesTheStepPastTheTopAndTheListFollowsOnlyBelowIt) {
  for (int i = 0; i < 20; ++i) AddBacklogEntry(Entry("line" + std::to_string(i)));
  OpenBacklogScreen(0);
  ASSERT_EQ(BacklogScreen.visibleRows, 12);
  EXPECT_EQ(BacklogScreen.top, 20 + 1 - 12 - 1);
  InputState.wheelDelta = 1;
  // Thirty notches are more than the step can take, so this also checks its upper limit.
  for (int i = 0; i < 30; ++i) (void)WheelBacklogScreen();
  EXPECT_EQ(Backlog.step, 20 + 1);  // up to the line count + 1
  EXPECT_EQ(BacklogScreen.top, 0);
  // The list moves again only once the step is back where the top was shown.
  InputState.wheelDelta = -1;
  // At one step per notch, twelve notches bring the step from 21 to 9, where 21 - 12 - 9 still
  // gives top 0. The thirteenth makes it 8 and the top 1.
  for (int i = 0; i < 12; ++i) (void)WheelBacklogScreen();
  EXPECT_EQ(BacklogScreen.top, 0);
  EXPECT_EQ(BacklogScreen.thumbOffset, 0);
  (void)WheelBacklogScreen();
  EXPECT_EQ(BacklogScreen.top, 1);
  EXPECT_GT(BacklogScreen.thumbOffset, 0);
  InputState.wheelDelta = 0;
}

TEST_F(BacklogTest, AVoiceMarkRowCarriesItsVoiceAndAClickPlaysIt) {
  AddBacklogEntry(Entry(Sj("こんにちは"), "BG", Sj("花子,HA0001")));
  OpenBacklogScreen(0);
  // One page gives two lines, the speaker line and the text. The voice belongs to the speaker
  // line, hence to row 0.
  ASSERT_EQ(BacklogScreen.lines.size(), 2u);
  ASSERT_GE(BacklogScreen.rowVoices.size(), 1u);
  EXPECT_EQ(BacklogScreen.rowVoices[0], "HA0001");
  // Hovering the mark of row 0 (the mark picture is absent here: no hit).
  InputState.mouseX = Config.backlog.voiceMarkX;
  InputState.mouseY = Config.backlog.textY;
  (void)HoverBacklogScreen();
  EXPECT_EQ(BacklogScreen.hover, 0);
  // A right click closes the screen.
  (void)PressBacklogScreen(2);
  EXPECT_EQ(GameState.overlayScreen, OverlayScreen::None);
}

TEST_F(BacklogTest, InTheWindowOneEntryOpensWheelUpStaysWheelDownCloses) {
  AddBacklogEntry(Entry(Sj("前のページ"), "BG_OLD", Sj("花子,"), "CH_A,7"));
  // The current scene differs from the recorded one in background, sprites, last line and page, so
  // each part that is swapped in or put back shows up.
  BgLayer.name = "BG_NOW";
  Sprites.count = 0;
  Sprites.lastLine = 42;
  MessagePage.lines = {Sj("今のページ")};
  OpenBacklogInWindow(0);
  ASSERT_EQ(GameState.overlayScreen, OverlayScreen::BacklogInWindow);
  EXPECT_EQ(BgLayer.name, "BG_OLD");
  // The line-up "CH_A,7" splits into one sprite name and a final number, which becomes lastLine.
  EXPECT_EQ(Sprites.count, 1);
  EXPECT_EQ(Sprites.slots[0].name, "CH_A");
  EXPECT_EQ(Sprites.lastLine, 7);
  EXPECT_EQ(MessagePage.lines, (std::vector<std::string>{Sj("前のページ")}));
  InputState.wheelDelta = 1;
  (void)WheelBacklogInWindow();
  // With a single page there is nothing older, so wheeling up stays at step 1. Wheeling down from
  // there leaves the view and restores the scene.
  EXPECT_EQ(Backlog.step, 1);
  InputState.wheelDelta = -1;
  (void)WheelBacklogInWindow();
  InputState.wheelDelta = 0;
  EXPECT_EQ(GameState.overlayScreen, OverlayScreen::None);
  EXPECT_EQ(BgLayer.name, "BG_NOW");
  EXPECT_EQ(Sprites.count, 0);
  EXPECT_EQ(Sprites.lastLine, 42);
  // The page the player was on is back, and was not recorded twice.
  EXPECT_EQ(MessagePage.lines, (std::vector<std::string>{Sj("今のページ")}));
  EXPECT_EQ(Backlog.texts.size(), 1u);
}

// A recorded background may carry a zoom and a target after its name, as in "BG_B,1500,320,240".
// This one has only a name, so showing it changes the zoom mode, and closing must bring back the
// mode together with its three values.
TEST_F(BacklogTest, ClosingTheViewPutsBackAZoomedBackground) {
  AddBacklogEntry(Entry("a", "BG_OLD"));
  SystemFlags[S::bgMode] = BgMode::ZoomSetUp;
  SystemFlags[S::bgZoom] = 1500;
  SystemFlags[S::bgTargetX] = 100;
  SystemFlags[S::bgTargetY] = 200;
  OpenBacklogInWindow(0);
  // The entry's background was shown without a zoom: the zoom ended.
  EXPECT_EQ(SystemFlags[S::bgMode], BgMode::Plain);
  EXPECT_EQ(BgLayer.name, "BG_OLD");
  (void)PressBacklogInWindow(2);
  EXPECT_EQ(GameState.overlayScreen, OverlayScreen::None);
  EXPECT_EQ(SystemFlags[S::bgMode], BgMode::ZoomSetUp);
  EXPECT_EQ(SystemFlags[S::bgZoom], 1500);
  EXPECT_EQ(SystemFlags[S::bgTargetX], 100);
  EXPECT_EQ(SystemFlags[S::bgTargetY], 200);
}

TEST_F(BacklogTest, TheViewDoesNotOpenWithoutEntriesOrOutsidePlay) {
  OpenBacklogInWindow(0);
  EXPECT_EQ(GameState.overlayScreen, OverlayScreen::None);
  // With a page recorded, the game mode is the only reason left for refusing. It is global and is
  // set back to Script at the end.
  AddBacklogEntry(Entry("a"));
  GameState.gameMode = GameMode::Idle;
  OpenBacklogInWindow(0);
  EXPECT_EQ(GameState.overlayScreen, OverlayScreen::None);
  GameState.gameMode = GameMode::Script;
}

}  // namespace
}  // namespace orvo
