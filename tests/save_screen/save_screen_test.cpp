// The save and load screens over a running game's save folder: saving into
// empty and used slots, the pages that refuse ordinary saves, loading,
// deleting, copying and moving with their questions, the page buttons, the
// pointer in the load view, unusable slots, and the caption's title lines.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "save/save.h"
#include "save/save_game_fixture.h"
#include "save/screen/save_screen.h"
#include "save/screen/upcalls.h"
#include "state/engine/global.h"
#include "state/engine/screens.h"
#include "state/save/save_state.h"
#include "system/system_settings.h"

namespace orvo {
namespace {

namespace fs = std::filesystem;
using test::SaveGameTest;

// The questions put to the panel; `answer` says whether a panel took them
// (false: none, the screen goes on as if answered yes).
struct Asked {
  // One entry for each question, parallel to texts: both callbacks' pushes happen together, so
  // kinds[i] and texts[i] belong to the same question.
  std::vector<int> kinds;
  std::vector<std::string> texts;
  // True means a panel is now open, and the action waits until the test calls ConfirmedSaveLoad.
  bool answer = true;
};
// Kept at namespace scope so that the callback in SetUp can reach it without a capture. It
// outlives a test, so SetUp empties it each time.
Asked asked;

// Drives the screen as a player would, through the global input state: a helper places the
// pointer, lets the screen hover, then presses. Results are read from SaveScreen, the records and
// the files on disk.
class SaveScreenTest : public SaveGameTest {
 protected:
  // The base class goes first; the settings and screen state set afterwards are then the ones the
  // test starts with.
  void SetUp() override {
    SaveGameTest::SetUp();
    SystemSettings = DefaultSystemSettings();
    ScreenInfo.gameWidth = 640;
    ScreenInfo.gameHeight = 480;
    GameState.overlayScreen = OverlayScreen::None;
    // Zero lets the save view open. The value 1 makes OpenSaveLoad refuse it.
    SystemFlags[S::saveControl] = 0;
    SaveScreen = {};
    asked = {};
    // Records the question and decides nothing about it. With the default answer the screen holds
    // the action back, so a test can look at the files both before and after the yes.
    SaveScreenUpcalls.askConfirm = [](std::string_view text, int kind) {
      asked.kinds.push_back(kind);
      asked.texts.emplace_back(text);
      return asked.answer;
    };
  }
  // Undoes SetUp in reverse: the screen closes while its callback is still installed, then the
  // callback goes, and the base class finishes last.
  void TearDown() override {
    CloseSaveLoad();
    SaveScreenUpcalls = {};
    SaveGameTest::TearDown();
  }
  // The pointer on position i of the page, then a click of `buttons`.
  static void ClickPosition(int i, int buttons = 1) {
    // Here i counts from 0 within the shown page, while slot numbers count from 1 over all pages.
    // Position 1 on page index 9 is therefore slot 92.
    const SlotRect& r = SaveScreen.layout.slots[static_cast<size_t>(i)];
    Point(r.x + r.w / 2, r.y + r.h / 2);
    PressSaveLoad(buttons);
  }
  // Aims one pixel inside the top left corner and presses the left button. The index is a
  // SaveButton value, used directly in the layout's button array.
  static void ClickButton(int button) {
    const SlotRect& r = SaveScreen.layout.buttons[button];
    Point(r.x + 1, r.y + 1);
    PressSaveLoad(1);
  }
  // PressSaveLoad receives no coordinates, so the pointer has to be placed and hovered before a
  // press means anything.
  static void Point(int x, int y) {
    InputState.mouseX = x;
    InputState.mouseY = y;
    HoverSaveLoad();
  }
  // Takes a slot number, not a position on the page: after ClickPosition(0) on the first page the
  // file to look for is Exists(1).
  static bool Exists(int slot) { return fs::exists(SlotPath(slot)); }
};

TEST_F(SaveScreenTest, AnEmptySlotIsSavedAtOnceAndAUsedOneAsksFirst) {
  OpenSaveLoad(ScreenOpen::Save);
  ASSERT_EQ(GameState.overlayScreen, OverlayScreen::SaveLoad);
  ClickPosition(0);
  EXPECT_TRUE(asked.kinds.empty());
  EXPECT_TRUE(Exists(1));
  EXPECT_TRUE(SaveScreen.slots[0].used);
  EXPECT_EQ(SaveRecords.latestSave, 1);

  // Changes the game so that the second save differs from the first, which stored 0. Without it
  // the checks before and after the yes would read the same number.
  Variables.v[0] = 7;
  ClickPosition(0);
  ASSERT_EQ(asked.kinds, std::vector<int>{ConfirmKind::Overwrite});
  EXPECT_EQ(asked.texts[0], SystemSettings.confirmTexts[ConfirmText::OverSave]);
  EXPECT_EQ(SavedV0(1), 0);  // nothing written before the yes
  ConfirmedSaveLoad(ConfirmKind::Overwrite);
  EXPECT_EQ(SavedV0(1), 7);
}

// The callback still records the question but returns false, so the deletion finishes inside the
// click and ConfirmedSaveLoad is not called. The screen also leaves Delete mode by itself.
TEST_F(SaveScreenTest, WithoutAPanelEveryQuestionIsAnsweredYes) {
  SaveWithV0(2, 5);
  asked.answer = false;
  OpenSaveLoad(ScreenOpen::Save);
  ClickButton(SaveButton::Delete);
  EXPECT_EQ(SaveScreen.mode, SaveMode::Delete);
  ClickPosition(1);
  EXPECT_EQ(asked.kinds, std::vector<int>{ConfirmKind::Delete});
  EXPECT_FALSE(Exists(2));
  EXPECT_FALSE(SaveScreen.slots[1].used);
  EXPECT_EQ(SaveScreen.mode, SaveMode::Normal);
}

TEST_F(SaveScreenTest, TheQuickSavePageRefusesSavesButLoadsFromIt) {
  SaveWithV0(91, 3);  // the first slot of page 10
  OpenSaveLoad(ScreenOpen::Save);
  ClickButton(SaveButton::PreviousPage);  // from page 1 round to page 10
  ASSERT_EQ(SaveScreen.page, 9);
  // Position 0 is the used slot 91 and position 1 the empty slot 92. Both give a notice, so the
  // refusal comes from the page and not from what the slot holds.
  ClickPosition(0);
  ClickPosition(1);
  EXPECT_EQ(asked.kinds, (std::vector<int>{ConfirmKind::Notice, ConfirmKind::Notice}));
  EXPECT_EQ(asked.texts[0], SystemSettings.confirmTexts[ConfirmText::CantSave]);
  // Closing a notice must not be taken as permission to save, which is why slot 92 is checked
  // afterwards.
  ConfirmedSaveLoad(ConfirmKind::Notice);
  EXPECT_FALSE(Exists(92));

  ClickButton(SaveButton::LoadView);
  ASSERT_EQ(SaveScreen.view, SaveView::Load);
  EXPECT_EQ(SaveScreen.page, 9);  // the load view opens on the page last shown
  // Clears the variable so that the 3 found after loading can only have come from the file.
  Variables.v[0] = 0;
  ClickPosition(0);
  // The two notices are still in the list, so only the newest entry is compared.
  EXPECT_EQ(asked.kinds.back(), ConfirmKind::Load);
  ConfirmedSaveLoad(ConfirmKind::Load);
  EXPECT_EQ(Variables.v[0], 3);
  EXPECT_EQ(GameState.overlayScreen, OverlayScreen::None);
}

// There are ten pages, indexed 0 to 9. Ten steps forward from 0 come back to 0, and eleven steps
// back go once round and one further, to 9.
TEST_F(SaveScreenTest, PageButtonsWrapAroundThePages) {
  struct Case {
    int button, presses, page;
  } cases[] = {
      {SaveButton::NextPage, 1, 1},
      {SaveButton::NextPage, 10, 0},
      {SaveButton::PreviousPage, 1, 9},
      {SaveButton::PreviousPage, 11, 9},
  };
  for (const Case& c : cases) {
    OpenSaveLoad(ScreenOpen::Load);
    const SlotRect& first = SaveScreen.layout.pageButtons[0];
    Point(first.x + 1, first.y + 1);
    PressSaveLoad(1);  // the page last shown is kept for the next opening
    ASSERT_EQ(SaveScreen.page, 0);
    for (int i = 0; i < c.presses; ++i) ClickButton(c.button);
    EXPECT_EQ(SaveScreen.page, c.page) << c.button << " x" << c.presses;
    // The shown slots must follow the page: index 9 starts at 9 x 10 + 1 = 91.
    EXPECT_EQ(SaveScreen.slots[0].slot, c.page * 10 + 1);
    CloseSaveLoad();
  }
}

TEST_F(SaveScreenTest, TheLoadViewLightsOnlyUsedSlotsUnlessAMoveTargetIsChosen) {
  SaveWithV0(1, 1);
  OpenSaveLoad(ScreenOpen::Load);
  const SlotRect& empty = SaveScreen.layout.slots[3];
  Point(empty.x + 2, empty.y + 2);
  // Zero means that nothing is lit. Slot ids start at kFirstSlotId, so position 3 is lit as
  // kFirstSlotId + 3.
  EXPECT_EQ(SaveScreen.hovered, 0);
  ClickPosition(0);  // asks to load
  EXPECT_EQ(asked.kinds, std::vector<int>{ConfirmKind::Load});
  ClickButton(SaveButton::Move);
  // The first click in Move mode picks the source and only changes the mode; the file stays where
  // it is until a target is pressed.
  ClickPosition(0);
  EXPECT_EQ(SaveScreen.mode, SaveMode::MoveTarget);
  Point(empty.x + 2, empty.y + 2);
  EXPECT_EQ(SaveScreen.hovered, kFirstSlotId + 3);
  // The target is empty, so the move is carried out by this press without a ConfirmedSaveLoad.
  PressSaveLoad(1);
  EXPECT_FALSE(Exists(1));
  EXPECT_EQ(SavedV0(4), 1);
  EXPECT_EQ(SaveRecords.latestSave, 4);  // the latest mark follows its file
}

// A swap loses neither file, so no question is put. The latest mark goes from slot 2 to slot 1
// together with the contents 22.
TEST_F(SaveScreenTest, MovingOntoAUsedSlotSwapsTheFiles) {
  SaveWithV0(1, 11);
  SaveWithV0(2, 22);  // the latest save
  OpenSaveLoad(ScreenOpen::Save);
  ClickButton(SaveButton::Move);
  ClickPosition(0);
  ClickPosition(1);
  EXPECT_TRUE(asked.kinds.empty());
  EXPECT_EQ(SavedV0(1), 22);
  EXPECT_EQ(SavedV0(2), 11);
  EXPECT_EQ(SaveRecords.latestSave, 1);
  EXPECT_EQ(SaveScreen.mode, SaveMode::Normal);
}

TEST_F(SaveScreenTest, CopyingOverAUsedSlotAsksAndAnEmptyOneDoesNot) {
  SaveWithV0(1, 11);
  SaveWithV0(2, 22);
  OpenSaveLoad(ScreenOpen::Save);
  ClickButton(SaveButton::Copy);
  ClickPosition(0);
  ClickPosition(2);
  EXPECT_EQ(SavedV0(3), 11);
  EXPECT_TRUE(asked.kinds.empty());
  // The mode has to be chosen again, since one finished copy ends it.
  ClickButton(SaveButton::Copy);
  ClickPosition(0);
  ClickPosition(1);
  EXPECT_EQ(asked.kinds, std::vector<int>{ConfirmKind::CopyOver});
  EXPECT_EQ(SavedV0(2), 22);
  ConfirmedSaveLoad(ConfirmKind::CopyOver);
  EXPECT_EQ(SavedV0(2), 11);
  EXPECT_EQ(SavedV0(1), 11);
}

// Button value 2 is the right button. The first press gives up the pending copy and keeps the
// screen open; only the second one closes it.
TEST_F(SaveScreenTest, TheRightButtonLeavesAModeThenClosesTheScreen) {
  SaveWithV0(1, 1);
  OpenSaveLoad(ScreenOpen::Save);
  ClickButton(SaveButton::Copy);
  ClickPosition(0);
  EXPECT_EQ(SaveScreen.mode, SaveMode::CopyTarget);
  PressSaveLoad(2);
  EXPECT_EQ(SaveScreen.mode, SaveMode::Normal);
  EXPECT_EQ(GameState.overlayScreen, OverlayScreen::SaveLoad);
  PressSaveLoad(2);
  EXPECT_EQ(GameState.overlayScreen, OverlayScreen::None);
}

TEST_F(SaveScreenTest, TheSaveViewDoesNotOpenWhileSavingIsRefused) {
  SystemFlags[S::saveControl] = 1;
  OpenSaveLoad(ScreenOpen::Save);
  EXPECT_EQ(GameState.overlayScreen, OverlayScreen::None);
  OpenSaveLoad(ScreenOpen::Load);
  EXPECT_EQ(GameState.overlayScreen, OverlayScreen::SaveLoad);
}

// Files the screen must show as unusable, with a reason, and still delete.
TEST_F(SaveScreenTest, UnusableSlotsShowTheirReasonAndCanBeDeleted) {
  // Each spoil function damages a freshly written slot 1, and reasonPart is text the shown reason
  // must contain.
  struct Case {
    const char* what;
    void (*spoil)(const fs::path& file);
    const char* reasonPart;
  } cases[] = {
      {"cut short", [](const fs::path& f) { fs::resize_file(f, 40000); }, "bytes"},
      {"a damaged bank",
       [](const fs::path& f) {
         // Opening for both reading and writing keeps the contents; writing alone would empty the
         // file. One byte changes and the length stays, so a size check cannot find this damage.
         std::fstream out(f, std::ios::in | std::ios::out | std::ios::binary);
         out.seekp(static_cast<std::streamoff>(test::kVOffset + 10));
         out.put('\x7f');
       },
       ""},
      {"garbage",
       [](const fs::path& f) {
         std::ofstream out(f, std::ios::binary | std::ios::trunc);
         out << "not a save";
       },
       "bytes"},
  };
  for (const Case& c : cases) {
    SaveWithV0(1, 1);
    c.spoil(SlotPath(1));
    OpenSaveLoad(ScreenOpen::Load);
    const ShownSlot& shown = SaveScreen.slots[0];
    EXPECT_TRUE(shown.used) << c.what;
    EXPECT_TRUE(shown.unusable) << c.what;
    EXPECT_FALSE(shown.reason.empty()) << c.what;
    EXPECT_NE(shown.reason.find(c.reasonPart), std::string::npos) << c.what << ": " << shown.reason;
    // Nothing is checked here directly; the call makes the drawing code run on an unusable slot.
    DrawSaveLoad();
    ClickPosition(0);
    EXPECT_TRUE(asked.kinds.empty()) << c.what << ": an unusable slot is never loaded";
    ClickButton(SaveButton::Delete);
    ClickPosition(0);
    ConfirmedSaveLoad(ConfirmKind::Delete);
    EXPECT_FALSE(Exists(1)) << c.what;
    // Empties the list for the next case, whose click on the slot must again find no question
    // asked.
    asked = {};
    CloseSaveLoad();
  }
}

// The file vanishes behind the screen's back. Opening notices this and sets the mark to 0, which
// is no slot since numbering starts at 1.
TEST_F(SaveScreenTest, AGoneLatestSaveLosesItsMark) {
  SaveWithV0(3, 1);
  ASSERT_EQ(SaveRecords.latestSave, 3);
  fs::remove(SlotPath(3));
  OpenSaveLoad(ScreenOpen::Load);
  EXPECT_EQ(SaveRecords.latestSave, 0);
}

// Width counts bytes, so a double-byte character takes two: three letters and one such character
// need 5 and do not fit in 4. At most ten lines come back; the case with eleven parts loses its k.
TEST(CaptionTitleLines, BreakAtTheMarkerAndTheWidthWithoutSplittingACharacter) {
  struct Case {
    std::string title;
    int width;
    std::vector<std::string> lines;
  } cases[] = {
      {"abc\\Ndef", 20, {"abc", "def"}},
      {"abcdef", 4, {"abcd", "ef"}},
      // A double-byte character that would be split moves to the next line.
      {"abc\x82\xa0", 4, {"abc", "\x82\xa0"}},
      // 0x5C as a trail byte followed by N is a character, not the marker.
      {"\x83\x5cN", 20, {"\x83\x5cN"}},
      {"", 20, {}},
      {"a\\Nb\\Nc\\Nd\\Ne\\Nf\\Ng\\Nh\\Ni\\Nj\\Nk",
       20,
       {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}},
  };
  for (const Case& c : cases) EXPECT_EQ(CaptionTitleLines(c.title, c.width), c.lines) << c.title;
}

}  // namespace
}  // namespace orvo
