// Saving and loading slots of a running game: the round trip, the latest
// save, rotation, files that must be refused, writes that fail, the global
// data's merge.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <climits>
#include <csignal>
#include <fstream>
#include <regex>

#include "platform/files/byte_order.h"
#include "platform/files/files.h"
#include "platform/files/save_folder.h"
#include "platform/files/settings_store.h"
#include "save/save.h"
#include "save/save_check.h"
#include "save/save_format.h"
#include "save/save_header.h"
#include "save_game_fixture.h"
#include "script/interpreter.h"
#include "script/interpreter_asm.h"
#include "state/engine/settings.h"
#include "state/save/save_state.h"
#include "state/sound/sound_state.h"
#include "support/test_support.h"
#include "text/lifecycle.h"
#include "text/message.h"

namespace orvo {
namespace {

namespace fs = std::filesystem;
using test::kSlotBytes;
using test::kSOffset;
using test::kVOffset;
using test::SaveGameTest;

// Runs saves and loads against the game state that SaveGameTest sets up, with slot files in a
// scratch folder. A test typically sets variables, saves, changes memory so that old values cannot
// pass for loaded ones, then loads or reads the bytes of the file. Slots count from 1 while the
// arrays in SaveRecords count from 0, and slot 0 stands for the global data. Tests that alter a
// slot file also remove its check file before loading, so that the values themselves are judged.
TEST_F(SaveGameTest, ASlotComesBackAsItWasSaved) {
  Variables.v[5] = 123;
  Variables.d[1] = -7;
  Variables.b[100] = 9;
  Variables.b[20005] = 1;
  SystemFlags[S::namesChanged] = 1;
  SystemFlags[S::lineUpPattern] = 3;
  ASSERT_TRUE(SaveGame(3));
  EXPECT_EQ(SlotBytes(3).size(), kSlotBytes);
  // Slot 3 has index 2 in the records.
  EXPECT_TRUE(SaveRecords.used[2]);
  // The caption starts with the date, so the character behind the four digits of the year is a
  // slash.
  EXPECT_EQ(SaveRecords.captions[2].substr(4, 1), "/");

  Variables.v[5] = 0;
  Variables.d[1] = 0;
  Variables.b[100] = 0;
  // The slot's B bank has room for this entry too, but B20000 and up belong to the global data.
  // Memory now differs from the saved 1, so a load that copied the whole bank would show.
  Variables.b[20005] = 2;
  SystemFlags[S::namesChanged] = 0;
  SystemFlags[S::lineUpPattern] = 0;
  ScriptSlots[0].pc = 0;
  ASSERT_TRUE(LoadGame(3));
  EXPECT_EQ(Variables.v[5], 123);
  EXPECT_EQ(Variables.d[1], -7);
  EXPECT_EQ(Variables.b[100], 9);
  EXPECT_EQ(Variables.b[20005], 2);  // the global entries stay as they are
  // Saved as 1 and cleared since: loading does not bring this flag back, unlike lineUpPattern
  // below.
  EXPECT_EQ(SystemFlags[S::namesChanged], 0);
  EXPECT_EQ(SystemFlags[S::lineUpPattern], 3);
  EXPECT_EQ(MainScriptName(), "MAIN");
  EXPECT_EQ(ScriptSlots[0].pc, 8u);
  EXPECT_EQ(GameState.gameMode, GameMode::Script);
  EXPECT_EQ(SaveState.justRestored, 1);
}

TEST_F(SaveGameTest, AMissingSlotLoadsNothing) {
  Variables.v[5] = 4;
  EXPECT_FALSE(LoadGame(7));
  EXPECT_EQ(Variables.v[5], 4);
  // An empty slot is no error, so no failure is reported, unlike for a damaged file.
  EXPECT_TRUE(SaveRecords.lastFailure.empty());
}

TEST_F(SaveGameTest, TheLatestSaveIsAnOrdinarySlot) {
  ASSERT_TRUE(SaveGame(12));
  EXPECT_EQ(SaveRecords.latestSave, 12);
  EXPECT_EQ(platform::ReadSettingInt(Registry.titleKey, Registry.titleSection, "LATEST_SAVE", 0),
            12);
  // With 10 slots a page, page 10 holds slots 91 to 100. A save there succeeds but leaves the
  // latest save at 12.
  ASSERT_TRUE(SaveGame(95));  // page 10, the quick-save page
  EXPECT_EQ(SaveRecords.latestSave, 12);
  // Read back, each value is kept only inside the slots and pages.
  Registry.latestSave = 250;
  // 10 pages of 10 slots end at slot 100, so 250 falls back to 0. The page is judged on its own
  // and 3 is kept.
  Registry.latestSavePage = 3;
  ReadLatest();
  EXPECT_EQ(SaveRecords.latestSave, 0);
  EXPECT_EQ(SaveRecords.latestPage, 3);
  // The stored page counts from 0, so 10 is already one past the last page, although the
  // configured quick-save page 10 counts from 1.
  Registry.latestSavePage = 10;
  ReadLatest();
  EXPECT_EQ(SaveRecords.latestPage, 0);
}

TEST_F(SaveGameTest, NothingIsSavedOutsidePlayOrWhileAManpuHolds) {
  SystemFlags[S::playContext] = PlayContext::NoGame;
  EXPECT_FALSE(SaveGame(2));
  SystemFlags[S::playContext] = PlayContext::Play;
  GameState.manpuHold = 1;
  EXPECT_FALSE(SaveGame(2));
  GameState.manpuHold = 0;
  // A refusal comes before any writing: neither the slot nor the global file may appear.
  EXPECT_FALSE(fs::exists(SlotPath(2)));
  EXPECT_FALSE(fs::exists(SlotPath(0)));
}

// The file size limit makes every write past it fail, as a full disk would.
class WriteLimit {
 public:
  explicit WriteLimit(rlim_t bytes) {
    // By default this signal ends the process; when it is ignored, the write returns an error that
    // the code under test can handle.
    std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit cut = old_;
    // Only the soft limit is lowered. The hard limit stays, so the destructor may raise the soft
    // one again without privileges.
    cut.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &cut);
  }
  ~WriteLimit() { setrlimit(RLIMIT_FSIZE, &old_); }

 private:
  rlimit old_{};
};

TEST_F(SaveGameTest, AFailedWriteKeepsTheOldSaveAndIsReported) {
  SaveWithV0(4, 1);
  const std::vector<uint8_t> before = SlotBytes(4);
  Variables.v[0] = 2;
  {
    // A slot file here has 100018 + 48 = 100066 bytes, so the write breaks off about halfway. The
    // scope ends the limit before the checks and the load below.
    WriteLimit limit(50000);
    EXPECT_FALSE(SaveGame(4));
    EXPECT_FALSE(SaveGame(5));
    EXPECT_FALSE(QuickSave());
  }
  EXPECT_FALSE(SaveRecords.lastFailure.empty());
  EXPECT_EQ(SlotBytes(4), before);
  EXPECT_FALSE(fs::exists(SlotPath(5)));
  // Index 4 is slot 5, whose first save failed: it must not be shown as used.
  EXPECT_FALSE(SaveRecords.used[4]);
  EXPECT_FALSE(fs::exists(SlotPath(91)));
  // Names that do not start with "save" would be leftovers of the broken-off writes.
  for (const auto& entry : fs::directory_iterator(platform::SaveFolder()))
    EXPECT_EQ(entry.path().filename().string().rfind("save", 0), 0u) << entry.path();
  // Neither the saved 1 nor the 2 of the failed save, so the 1 read below can only come from the
  // old file.
  Variables.v[0] = 3;
  ASSERT_TRUE(LoadGame(4));
  EXPECT_EQ(Variables.v[0], 1);
}

struct DamageCase {
  const char* name;
  void (*damage)(std::vector<uint8_t>& bytes);
};

// Overwrites one entry of the S bank in the file's bytes, as four little-endian bytes; negative
// values go in as two's complement.
void PutS(std::vector<uint8_t>& b, int index, int32_t v) {
  PutLe32(&b[kSOffset + 4 * static_cast<size_t>(index)], static_cast<uint32_t>(v));
}

class DamagedSlot : public SaveGameTest, public ::testing::WithParamInterface<DamageCase> {};

// Judged without the check file (a save of the game's own engine): the
// values themselves are checked.
TEST_P(DamagedSlot, IsRefusedAndChangesNothing) {
  // A good save comes first, so the one change made by the case is the only reason for a refusal.
  SaveWithV0(6, 11);
  std::vector<uint8_t> bytes = SlotBytes(6);
  GetParam().damage(bytes);
  test::WriteFile(SlotPath(6), bytes);
  save::RemoveCheck(SlotPath(6));
  Variables.v[0] = 22;
  // 4 is a valid instruction start but not the saved 8, so a load that set the position before
  // refusing would show.
  ScriptSlots[0].pc = 4;
  EXPECT_FALSE(LoadGame(6));
  EXPECT_EQ(Variables.v[0], 22);
  EXPECT_EQ(ScriptSlots[0].pc, 4u);
  EXPECT_TRUE(SaveRecords.unusable[5]);
  // The message must name the file, so the player can tell which slot is meant.
  EXPECT_NE(SaveRecords.lastFailure.find("save06.sav"), std::string::npos)
      << SaveRecords.lastFailure;
}

// Each case spoils one thing in a good file: its length, the header's texts or count, or values of
// the S bank. HeaderWithoutEnd fills bytes 2 to 32767, which leaves no NUL to end any text. The
// values at the ends of the int range must be refused like those just slightly off.
INSTANTIATE_TEST_SUITE_P(
    Save, DamagedSlot,
    ::testing::Values(
        DamageCase{"CutShort", [](auto& b) { b.resize(b.size() - 1); }},
        DamageCase{"OneByte", [](auto& b) { b.resize(1); }},
        DamageCase{"HeaderWithoutEnd", [](auto& b) { std::fill_n(b.begin() + 2, 32766, 'x'); }},
        DamageCase{"BacklogCountTooLarge", [](auto& b) { PutLe16(b.data(), 60000); }},
        DamageCase{"CallDepth11", [](auto& b) { PutS(b, S::callDepth, 11); }},
        DamageCase{"BlockDepthNegative", [](auto& b) { PutS(b, S::blockDepth, -1); }},
        DamageCase{"LineUpCount6", [](auto& b) { PutS(b, S::savedLineUpCount, 6); }},
        DamageCase{"TransitionSpeed5", [](auto& b) { PutS(b, S::transitionSpeed, 5); }},
        DamageCase{"WindowType3", [](auto& b) { PutS(b, S::messageWindowType, 3); }},
        DamageCase{"WaitState6", [](auto& b) { PutS(b, S::savedWaitState, 6); }},
        DamageCase{"ReturnPcPastCode",
                   [](auto& b) {
                     // The depth of 1 makes the first return position count; 70000 is far past the
                     // script's six instructions of 4 bytes.
                     PutS(b, S::callDepth, 1);
                     PutS(b, S::savedReturnPcs, 70000);
                   }},
        DamageCase{"PcInsideAnInstructionWithoutLine",
                   [](auto& b) {
                     // Byte 5 lies inside the second instruction, bytes 4 to 7. With a resume line
                     // of 0 there is nothing to fall back on, so the load is refused.
                     PutS(b, S::currentPc, 5);
                     PutS(b, S::savedResumeLine, 0);
                   }},
        DamageCase{"LinePastTheScript",
                   [](auto& b) {
                     // The same bad position, now with a line to fall back on that the
                     // six-instruction script does not have.
                     PutS(b, S::currentPc, 5);
                     PutS(b, S::savedResumeLine, 400);
                   }},
        DamageCase{"WindowXAtIntMax", [](auto& b) { PutS(b, S::windowX, INT32_MAX); }},
        DamageCase{"CharPitchAtIntMax", [](auto& b) { PutS(b, S::charPitch, INT32_MAX); }},
        DamageCase{"CharsPerLineAtIntMax", [](auto& b) { PutS(b, S::charsPerLine, INT32_MAX); }},
        DamageCase{"LinePitchNegative", [](auto& b) { PutS(b, S::linePitch, -1); }},
        DamageCase{"NamePlateAtIntMin", [](auto& b) { PutS(b, S::namePlateY, INT32_MIN); }},
        DamageCase{"EveryBankZero",
                   [](auto& b) { std::fill(b.begin() + kVOffset, b.end(), uint8_t{0}); }},
        DamageCase{"UnknownScript",
                   [](auto& b) {
                     const auto at = std::search(b.begin() + 2, b.begin() + 32768,
                                                 std::begin("MAIN"), std::end("MAIN") - 1);
                     *at = 'Z';
                   }}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(SaveGameTest, AMovedInstructionResumesAtItsLine) {
  ASSERT_TRUE(SaveGame(8));
  std::vector<uint8_t> bytes = SlotBytes(8);
  PutS(bytes, S::currentPc, 5);  // not an instruction start; line 2 is still there
  test::WriteFile(SlotPath(8), bytes);
  save::RemoveCheck(SlotPath(8));
  ASSERT_TRUE(LoadGame(8));
  // The saved resume line still names the third instruction, so the script goes on at 8 and not at
  // the nearer start 4.
  EXPECT_EQ(ScriptSlots[0].pc, 8u);
}

TEST_F(SaveGameTest, QuickSavesRotateThroughTheirPage) {
  for (int16_t v = 1; v <= 11; ++v) {
    Variables.v[0] = v;
    ASSERT_TRUE(QuickSave());
  }
  // The newest save is in the page's first slot and older ones move up by one: slot 91 holds 11,
  // slot 100 holds 2, and the save with 1 has dropped out.
  for (int k = 0; k < 10; ++k) EXPECT_EQ(SavedV0(91 + k), 11 - k) << "slot " << 91 + k;
  // Quick saves do not count as the latest ordinary save.
  EXPECT_EQ(SaveRecords.latestSave, 0);
  Variables.v[0] = 0;
  QuickLoad();
  EXPECT_EQ(Variables.v[0], 11);
}

TEST_F(SaveGameTest, RotationStaysInsideAShortPage) {
  Config.saveScreen.rows = 2;  // 4 slots a page: quick-save page 3 is slots 9..12
  Config.saveScreen.quickSavePage = 3;
  // Called after the layout changed and before the first save, so that the slots are counted with
  // the new rows.
  ComputeSlotGeometry();
  SaveWithV0(13, 99);  // the next page's first slot
  for (int16_t v = 1; v <= 5; ++v) {
    Variables.v[0] = v;
    ASSERT_TRUE(QuickSave());
  }
  EXPECT_EQ(SavedV0(9), 5);
  // Of five saves four fit: 5, 4, 3, 2 in slots 9 to 12. The 1 must drop out and not move on into
  // slot 13.
  EXPECT_EQ(SavedV0(12), 2);
  EXPECT_EQ(SavedV0(13), 99);
}

TEST_F(SaveGameTest, QuickSaveIsRefusedWhileSavingIsNot) {
  SystemFlags[S::saveControl] = 1;
  EXPECT_FALSE(QuickSave());
  // Allowed again, so the next refusal can only come from the page number 0, which means no
  // quick-save page.
  SystemFlags[S::saveControl] = 0;
  Config.saveScreen.quickSavePage = 0;
  EXPECT_FALSE(QuickSave());
  EXPECT_FALSE(fs::exists(SlotPath(91)));
}

TEST_F(SaveGameTest, AutomaticSavesRotateInTheirPage) {
  Variables.v[0] = 1;
  AutoSave();
  Variables.v[0] = 2;
  AutoSave();
  // The automatic-save page 9 holds slots 81 to 90, again with the newest first.
  EXPECT_EQ(SavedV0(81), 2);
  EXPECT_EQ(SavedV0(82), 1);
  SystemFlags[S::saveControl] = 1;
  Variables.v[0] = 3;
  AutoSave();
  EXPECT_EQ(SavedV0(81), 2);
}

TEST_F(SaveGameTest, SlotsAreCopiedMovedAndDeleted) {
  SaveWithV0(1, 1);
  SaveWithV0(2, 2);
  ASSERT_TRUE(MoveSlot(1, 2));  // onto a used slot: the two exchange
  EXPECT_EQ(SavedV0(1), 2);
  EXPECT_EQ(SavedV0(2), 1);
  ASSERT_TRUE(CopySlot(2, 3));
  EXPECT_EQ(SavedV0(3), 1);
  // Set by hand to the slot about to move, so the record has to follow the file to slot 4 and go
  // back to 0 when that slot is deleted.
  SaveRecords.latestSave = 3;
  ASSERT_TRUE(MoveSlot(3, 4));  // onto an empty slot: renamed
  EXPECT_FALSE(fs::exists(SlotPath(3)));
  EXPECT_EQ(SaveRecords.latestSave, 4);
  ASSERT_TRUE(DeleteSlot(4));
  EXPECT_EQ(SaveRecords.latestSave, 0);
  EXPECT_FALSE(fs::exists(SlotPath(4)));
  // Called for its effect on the flag. Slots 1 and 2 are still in use here; the flag turns to 1
  // only once both are gone.
  AnySaveExists();
  EXPECT_EQ(SystemFlags[S::noSaveExists], 0);
  ASSERT_TRUE(DeleteSlot(1));
  ASSERT_TRUE(DeleteSlot(2));
  AnySaveExists();
  EXPECT_EQ(SystemFlags[S::noSaveExists], 1);
}

TEST_F(SaveGameTest, TheCaptionCacheMarksUnloadableFiles) {
  SaveWithV0(1, 1);
  test::WriteFile(SlotPath(2), {1, 2, 3});
  ReadCaptions(4);
  EXPECT_EQ(SaveRecords.currentPage, 4);
  // Page 4 was asked for, yet slots of the first page are filled in too.
  EXPECT_TRUE(SaveRecords.used[0]);
  EXPECT_FALSE(SaveRecords.unusable[0]);
  // A file that cannot be loaded still occupies its slot, so it is both used and unusable; a slot
  // without a file is neither.
  EXPECT_TRUE(SaveRecords.used[1]);
  EXPECT_TRUE(SaveRecords.unusable[1]);
  EXPECT_FALSE(SaveRecords.used[2]);
}

// The header texts of slot `slot` as written.
save::SlotHeader SavedHeader(int slot) {
  const std::vector<uint8_t> bytes = test::ReadFile(SlotPath(slot));
  // EXPECT and not ASSERT, because ASSERT can only be used in functions that return nothing.
  EXPECT_EQ(bytes.size(), kSlotBytes);
  std::array<uint8_t, save::kHeaderBytes> block{};
  std::copy_n(bytes.begin(), block.size(), block.begin());
  // A block that does not decode gives empty texts, which then fail the caller's comparisons.
  return save::DecodeHeader(block).value_or(save::SlotHeader{});
}

TEST_F(SaveGameTest, TheHeaderHoldsTheRunningGamesTexts) {
  SaveState.chapterTitle = "Chapter";
  SoundState.loopNames = {"rain", "", "", "wind", "", "", "", ""};
  MessagePage.lines = {"first", "second"};
  ASSERT_TRUE(SaveGame(2));
  save::SlotHeader h = SavedHeader(2);
  EXPECT_TRUE(std::regex_match(
      h.caption, std::regex("[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\nChapter")))
      << h.caption;
  EXPECT_EQ(h.caption, SaveRecords.captions[1]);
  EXPECT_EQ(h.script, "MAIN");
  EXPECT_EQ(h.names[5], "Chapter");
  // Each of the eight loop names is followed by a dot, empty ones too: "rain." + "." + "." +
  // "wind." + four dots. The position of a name tells its channel.
  EXPECT_EQ(h.loops, "rain...wind.....");
  EXPECT_EQ(h.message, "first\nsecond");

  // The title "0" is no title in the caption; the name entry keeps it.
  SaveState.chapterTitle = "0";
  SoundState.loopNames = {};
  ASSERT_TRUE(SaveGame(2));
  h = SavedHeader(2);
  // 19 characters of date and time and the line break; no title follows.
  EXPECT_EQ(h.caption.size(), 20u);
  EXPECT_EQ(h.caption.back(), '\n');
  EXPECT_EQ(h.names[5], "0");
  EXPECT_EQ(h.loops, "........");
  SaveState.chapterTitle.clear();
}

TEST_F(SaveGameTest, TheBlockDepthIsSavedOneLessWhileAChoiceIsOpen) {
  Interpreter.blockDepth = 2;
  GameState.gameMode = GameMode::Choice;
  ASSERT_TRUE(SaveGame(4));
  const std::vector<uint8_t> bytes = SlotBytes(4);
  // The running depth is 2, but while a choice is open 1 goes into the file. Below, the same depth
  // in script mode is stored as 2.
  EXPECT_EQ(static_cast<int32_t>(Le32(&bytes[kSOffset + 4 * S::blockDepth])), 1);
  EXPECT_EQ(static_cast<int32_t>(Le32(&bytes[kSOffset + 4 * S::savedGameMode])), GameMode::Choice);
  GameState.gameMode = GameMode::Script;
  ASSERT_TRUE(SaveGame(4));
  // The bytes returned by SlotBytes live until the end of the full expression, long enough for
  // Le32 to read them.
  EXPECT_EQ(static_cast<int32_t>(Le32(&SlotBytes(4)[kSOffset + 4 * S::blockDepth])), 2);
  // The interpreter's state is global, so the depth is put back for the tests that follow.
  Interpreter.blockDepth = 0;
}

struct MessageCase {
  const char* name;
  std::vector<std::string> lines;
};
class SavedMessage : public SaveGameTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(SavedMessage, ComesBackAsItsLines) {
  MessagePage.lines = GetParam().lines;
  ASSERT_TRUE(SaveGame(5));
  // Different text on the page shows that the load replaces the lines and does not add to them.
  MessagePage.lines = {"other"};
  ASSERT_TRUE(LoadGame(5));
  EXPECT_EQ(MessagePage.lines, GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Save, SavedMessage,
                         ::testing::Values(MessageCase{"OneLine", {"alone"}},
                                           MessageCase{"TwoLines", {"one", "two"}}),
                         [](const auto& p) { return std::string(p.param.name); });

fs::path GlobalPath() { return platform::SaveFolder() / "save00.sav"; }

TEST_F(SaveGameTest, GlobalBitsOnceSetStaySetUntilWrittenFromMemory) {
  ReadMessageBits()[3] = 0x10;
  SetBit(Variables.e.data(), 7, true);
  Variables.g[5] = 42;
  ASSERT_TRUE(SaveGame(0));
  // Cleared in memory only; the file written above still has both bits.
  ReadMessageBits()[3] = 0;
  SetBit(Variables.e.data(), 7, false);
  ASSERT_TRUE(SaveGame(0));  // merged: the file keeps the bits
  save::GlobalData disk;
  ASSERT_TRUE(save::DecodeGlobal(test::ReadFile(GlobalPath()), &disk));
  EXPECT_EQ(disk.readBits[3], 0x10);
  EXPECT_TRUE(TestBit(disk.eBits.data(), 7));
  ASSERT_TRUE(WriteGlobal());  // from memory: cleared bits are cleared
  ASSERT_TRUE(save::DecodeGlobal(test::ReadFile(GlobalPath()), &disk));
  EXPECT_EQ(disk.readBits[3], 0);
  EXPECT_FALSE(TestBit(disk.eBits.data(), 7));
  EXPECT_EQ(disk.g[5], 42);

  // Bits are merged with the file, numbers are not: this 0 replaces the 42 on disk.
  Variables.g[5] = 0;
  ReadMessageBits()[9] = 1;
  ASSERT_TRUE(SaveGame(0));
  // Emptied, so the bit found below must have come from the file.
  ReadMessageBits().fill(0);
  LoadGlobalData();
  EXPECT_EQ(ReadMessageBits()[9], 1);
  EXPECT_EQ(Variables.g[5], 0);
}

TEST_F(SaveGameTest, ADamagedGlobalFileIsNeitherTrustedNorMergedFrom) {
  save::GlobalData bad;
  bad.readBits.fill(0xFF);
  bad.g[3] = 9;
  std::vector<uint8_t> bytes = save::EncodeGlobal(bad);
  // Byte 10 is readBits[6]. It changes after the checksum was made, so the size stays right and
  // only the checksum fails.
  bytes[10] ^= 0x01;  // the checksum no longer holds
  test::WriteFile(GlobalPath(), bytes);
  Variables.g[3] = 5;
  ReadMessageBits()[0] = 0x02;
  LoadGlobalData();
  EXPECT_EQ(Variables.g[3], 5);  // the settings held stay, as for a missing file
  EXPECT_EQ(ReadMessageBits()[0], 0x02);
  // The damaged file has 0xFF here; 0 shows that none of its bits were taken over.
  EXPECT_EQ(ReadMessageBits()[1], 0);
  EXPECT_FALSE(SaveRecords.lastFailure.empty());
  // Written again, so the save below meets the damaged file whatever the load did with it.
  test::WriteFile(GlobalPath(), bytes);
  ReadMessageBits()[0] = 0x02;
  ASSERT_TRUE(SaveGame(0));
  const std::vector<uint8_t> written = test::ReadFile(GlobalPath());
  EXPECT_TRUE(save::GlobalChecksumMatches(written));
  save::GlobalData disk;
  ASSERT_TRUE(save::DecodeGlobal(written, &disk));
  EXPECT_EQ(disk.readBits[0], 0x02);
  EXPECT_EQ(disk.readBits[1], 0);  // nothing of the damaged file
}

}  // namespace
}  // namespace orvo
