// What a crash or damage leaves in the save folder, and what the next start
// makes of it: an interrupted quick-save rotation laid out file by file at
// each of its steps, left-over temporary files, damaged slot files (found
// by their check files), saves of another game, a damaged global file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>

#include "platform/files/byte_order.h"
#include "platform/files/files.h"
#include "platform/render/draw.h"
#include "save/save.h"
#include "save/save_check.h"
#include "save/save_format.h"
#include "save/save_internal.h"
#include "save/save_notice.h"
#include "save_game_fixture.h"
#include "script/interpreter.h"
#include "script/variables.h"
#include "state/engine/global.h"
#include "state/save/save_state.h"
#include "support/test_support.h"

namespace orvo {
namespace {

namespace fs = std::filesystem;
using test::kSlotBytes;
using test::kVOffset;
using test::SaveGameTest;

// A file of the folder as a crash leaves it: its name and the V0 of the
// save it holds (cut short when `whole` is false).
struct LaidFile {
  std::string name;
  int16_t v0;
  bool whole = true;
};

struct CrashCase {
  const char* name;
  std::vector<LaidFile> files;
  std::vector<int16_t> expected;  // V0 of slots 91.. after the start
};

class InterruptedRotation : public SaveGameTest, public ::testing::WithParamInterface<CrashCase> {
 protected:
  // The bytes of a save with V0 = value, made by the engine itself.
  std::vector<uint8_t> SaveBytes(int16_t value) {
    Variables.v[0] = value;
    EXPECT_TRUE(SaveGame(1));
    std::vector<uint8_t> bytes = SlotBytes(1);
    EXPECT_TRUE(DeleteSlot(1));
    return bytes;
  }
  // Each file written as the rotation leaves it: a slot file with the check
  // file that travels with it, the ".new" and parked files without one.
  void LayOut(const std::vector<LaidFile>& files) {
    for (const LaidFile& f : files) {
      std::vector<uint8_t> bytes = SaveBytes(f.v0);
      if (!f.whole) bytes.resize(bytes.size() / 3);
      const fs::path path = platform::SaveFolder() / f.name;
      test::WriteFile(path, bytes);
      if (path.extension() == ".sav") {
        ASSERT_TRUE(save::WriteCheck(path, save::SlotCheck(bytes, test::kThumbW, test::kThumbH)));
      }
    }
  }
  static std::vector<std::string> FolderFiles() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(platform::SaveFolder()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// Ten quick saves V0 = 10 (newest, slot 91) .. 1 (slot 100), and the new
// save V0 = 11, at each step of the rotation.
std::vector<LaidFile> FullPage(int skipFrom, int skipTo, int shift) {
  std::vector<LaidFile> files;
  for (int slot = 91; slot <= 100; ++slot) {
    if (slot >= skipFrom && slot <= skipTo) continue;
    const int holds = slot > skipTo ? slot - shift : slot;  // the save now there
    files.push_back({"save" + std::to_string(slot) + ".sav", static_cast<int16_t>(101 - holds)});
  }
  return files;
}

std::vector<LaidFile> Plus(std::vector<LaidFile> files, std::initializer_list<LaidFile> more) {
  files.insert(files.end(), more);
  return files;
}

const std::vector<int16_t> kFinished = {11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
const std::vector<int16_t> kUntouched = {10, 9, 8, 7, 6, 5, 4, 3, 2, 1};

std::vector<CrashCase> CrashCases() {
  return {
      {"TemporaryFileCutShort", Plus(FullPage(0, -1, 0), {{".save91.sav.new.x3Yz9Q", 11, false}}),
       kUntouched},
      {"NewSaveWritten", Plus(FullPage(0, -1, 0), {{"save91.sav.new", 11}}), kFinished},
      {"OldestParked",
       Plus(FullPage(100, 100, 0), {{"save100.sav.rotating", 1}, {"save91.sav.new", 11}}),
       kFinished},
      {"HalfShifted",
       Plus(FullPage(96, 96, 1), {{"save100.sav.rotating", 1}, {"save91.sav.new", 11}}), kFinished},
      {"AllShifted",
       Plus(FullPage(91, 91, 1), {{"save100.sav.rotating", 1}, {"save91.sav.new", 11}}), kFinished},
      {"NewSaveInPlace",
       Plus(FullPage(91, 91, 1), {{"save91.sav", 11}, {"save100.sav.rotating", 1}}), kFinished},
      // An older engine wrote the new save under its temporary name and
      // renamed it last.
      {"OlderEngineLeftItsTemporaryFile",
       Plus(FullPage(91, 91, 1), {{"save100.sav.rotating", 1}, {".save91.sav.Ab12Cd", 11}}),
       kFinished},
      {"OlderEngineStoppedBeforeShifting",
       Plus(FullPage(100, 100, 0), {{"save100.sav.rotating", 1}}), kUntouched},
      // A page of three saves: the first free slot takes the shift.
      {"ShortPageHalfShifted",
       {{"save91.sav", 3}, {"save93.sav", 2}, {"save94.sav", 1}, {"save91.sav.new", 4}},
       {4, 3, 2, 1}},
  };
}

TEST_P(InterruptedRotation, IsFinishedAtTheNextStart) {
  LayOut(GetParam().files);
  RecoverSaveFolder();
  const std::vector<int16_t>& expected = GetParam().expected;
  for (size_t k = 0; k < expected.size(); ++k)
    EXPECT_EQ(SavedV0(91 + static_cast<int>(k)), expected[k]) << "slot " << 91 + k;
  if (expected.size() < 10)
    EXPECT_FALSE(fs::exists(SlotPath(91 + static_cast<int>(expected.size()))));
  // Nothing but the slots and their check files is left.
  for (const std::string& name : FolderFiles()) {
    const bool slot = name.size() >= 10 && name.rfind("save", 0) == 0 &&
                      (name.ends_with(".sav") || name.ends_with(".sav.check"));
    EXPECT_TRUE(slot) << name;
  }
  // Every slot loads, and quick load takes the newest.
  for (size_t k = 0; k < expected.size(); ++k)
    EXPECT_TRUE(LoadGame(91 + static_cast<int>(k))) << SaveRecords.lastFailure;
  Variables.v[0] = 0;
  QuickLoad();
  EXPECT_EQ(Variables.v[0], expected.front());
}

INSTANTIATE_TEST_SUITE_P(Save, InterruptedRotation, ::testing::ValuesIn(CrashCases()),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(InterruptedRotation, IsFinishedBeforeTheNextQuickSave) {
  LayOut(Plus(FullPage(91, 91, 1), {{"save100.sav.rotating", 1}, {"save91.sav.new", 11}}));
  Variables.v[0] = 12;
  ASSERT_TRUE(QuickSave());
  for (int k = 0; k < 10; ++k) EXPECT_EQ(SavedV0(91 + k), 12 - k) << "slot " << 91 + k;
  EXPECT_FALSE(fs::exists(SlotPath(100).string() + ".rotating"));
  EXPECT_FALSE(fs::exists(SlotPath(91).string() + ".new"));
}

TEST_F(SaveGameTest, QuickLoadTakesTheNewestQuickSaveThatExists) {
  for (int16_t v = 1; v <= 3; ++v) {
    Variables.v[0] = v;
    ASSERT_TRUE(QuickSave());
  }
  ASSERT_TRUE(DeleteSlot(91));
  Variables.v[0] = 0;
  QuickLoad();
  EXPECT_EQ(Variables.v[0], 2);
}

// Damage of one byte or more in a slot file with its check file.
struct SlotDamage {
  const char* name;
  size_t offset;
  uint8_t mask;
  const char* part;
};

class DamagedCheckedSlot : public SaveGameTest, public ::testing::WithParamInterface<SlotDamage> {};

TEST_P(DamagedCheckedSlot, IsRefusedNamingThePart) {
  SaveWithV0(6, 11);
  std::vector<uint8_t> bytes = SlotBytes(6);
  bytes[GetParam().offset] ^= GetParam().mask;
  test::WriteFile(SlotPath(6), bytes);
  Variables.v[0] = 22;
  EXPECT_FALSE(LoadGame(6));
  EXPECT_EQ(Variables.v[0], 22);
  EXPECT_NE(SaveRecords.lastFailure.find(std::string("damaged (") + GetParam().part),
            std::string::npos)
      << SaveRecords.lastFailure;
  EXPECT_NE(SaveNotice.text.find("save06.sav"), std::string::npos);
  EXPECT_GT(SaveNotice.stepsLeft, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Save, DamagedCheckedSlot,
    ::testing::Values(SlotDamage{"CaptionByte", 3, 0x01, "header"},
                      SlotDamage{"ScriptName", 22, 0x20, "header"},
                      SlotDamage{"ThumbnailPixel", 32768 + 5, 0x80, "thumbnail"},
                      SlotDamage{"V0", kVOffset, 0x01, "variables"},
                      SlotDamage{"LastSByte", kSlotBytes - 1, 0x40, "variables"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(SaveGameTest, ASaveWithoutItsCheckOrWithAnotherSavesCheckLoads) {
  SaveWithV0(6, 11);
  const std::optional<save::SaveCheck> check = save::ReadCheck(SlotPath(6));
  ASSERT_TRUE(check);
  // The game's own engine wrote another save over it and kept no check.
  std::vector<uint8_t> bytes = SlotBytes(6);
  const std::string other = "1999/01/01 00:00:00\n";
  std::copy(other.begin(), other.end(), bytes.begin() + 2);
  bytes[kVOffset] ^= 1;
  test::WriteFile(SlotPath(6), bytes);
  EXPECT_TRUE(LoadGame(6)) << SaveRecords.lastFailure;
  EXPECT_EQ(Variables.v[0], 10);
  save::RemoveCheck(SlotPath(6));
  EXPECT_TRUE(LoadGame(6)) << SaveRecords.lastFailure;
}

TEST_F(SaveGameTest, ASaveOfAnotherGameIsRefused) {
  SaveWithV0(6, 11);
  Config.registryKeyName = "OtherGame";
  Variables.v[0] = 22;
  EXPECT_FALSE(LoadGame(6));
  EXPECT_EQ(Variables.v[0], 22);
  EXPECT_NE(SaveRecords.lastFailure.find("made by another game (SaveTest)"), std::string::npos)
      << SaveRecords.lastFailure;
}

TEST_F(SaveGameTest, CopiesAndMovesKeepEachSavesCheck) {
  SaveWithV0(1, 1);
  SaveWithV0(2, 2);
  std::vector<uint8_t> bytes = SlotBytes(1);
  bytes[kVOffset + 1] ^= 4;  // slot 1 is damaged from here on
  test::WriteFile(SlotPath(1), bytes);
  ASSERT_TRUE(MoveSlot(1, 2));
  ASSERT_TRUE(CopySlot(2, 3));
  ASSERT_TRUE(MoveSlot(3, 4));
  EXPECT_TRUE(LoadGame(1));   // the whole save 2, now slot 1
  EXPECT_FALSE(LoadGame(2));  // the damaged one, wherever it goes
  EXPECT_FALSE(LoadGame(4));
}

TEST_F(SaveGameTest, AFailedSaveIsToldToThePlayer) {
  save::ReportSaveFailure("save05.sav could not be written (the disk is full)");
  EXPECT_EQ(SaveNotice.stepsLeft, kSaveNoticeSteps);
  ScreenInfo.gameWidth = 64;
  ScreenInfo.originX = ScreenInfo.originY = 0;
  platform::SoftImage& frame = platform::Frame();
  frame = test::SolidImage(64, 64, 0xFF000000u);
  FrameTiming.framesToSkip = 1;
  DrawSaveNotice();
  EXPECT_EQ(frame.at(60, 2), 0xFF202028u);  // the box across the top
  EXPECT_EQ(frame.at(60, 63), 0xFF000000u);
  EXPECT_EQ(SaveNotice.stepsLeft, kSaveNoticeSteps - 2);
  FrameTiming.framesToSkip = 0;
  SaveNotice.stepsLeft = 1;
  DrawSaveNotice();
  frame = test::SolidImage(64, 64, 0xFF000000u);
  DrawSaveNotice();  // gone
  EXPECT_EQ(frame.at(60, 2), 0xFF000000u);
}

// The global file, damaged in one of its parts.
struct GlobalDamage {
  const char* name;
  void (*damage)(std::vector<uint8_t>& bytes);
  bool withCheck;
  bool settingsCarried;  // G0..G99 come back
};

class DamagedGlobal : public SaveGameTest, public ::testing::WithParamInterface<GlobalDamage> {};

fs::path GlobalPath() { return platform::SaveFolder() / "save00.sav"; }

std::vector<std::string> AsideFiles() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(platform::SaveFolder()))
    if (entry.path().filename().string().rfind("save00.sav.damaged-", 0) == 0)
      names.push_back(entry.path().filename().string());
  return names;
}

TEST_P(DamagedGlobal, IsKeptAsideOnceAndWhatItsCheckVouchesForIsCarriedOver) {
  ReadMessageBits()[3] = 0x10;
  SaveState.seenImageBits[1] = 0x04;
  Variables.g[5] = 42;
  ASSERT_TRUE(SaveGame(0));
  if (!GetParam().withCheck) save::RemoveCheck(GlobalPath());
  std::vector<uint8_t> bytes = test::ReadFile(GlobalPath());
  GetParam().damage(bytes);
  test::WriteFile(GlobalPath(), bytes);
  ReadMessageBits().fill(0);
  SaveState.seenImageBits.fill(0);
  Variables.g[5] = 7;  // the configured default

  LoadGlobalData();
  const std::vector<std::string> aside = AsideFiles();
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(test::ReadFile(platform::SaveFolder() / aside[0]), bytes);
  EXPECT_NE(SaveNotice.text.find("save00.sav"), std::string::npos);
  EXPECT_EQ(Variables.g[5], GetParam().settingsCarried ? 42 : 7);
  EXPECT_EQ(ReadMessageBits()[3], 0);  // the damaged part is never merged
  // The file is whole again, with what was carried over.
  const std::vector<uint8_t> now = test::ReadFile(GlobalPath());
  ASSERT_TRUE(save::GlobalChecksumMatches(now));
  save::GlobalData disk;
  ASSERT_TRUE(save::DecodeGlobal(now, &disk));
  EXPECT_EQ(disk.g[5], Variables.g[5]);

  // Told once: the next start finds a whole file.
  SaveNotice = {};
  LoadGlobalData();
  EXPECT_EQ(SaveNotice.stepsLeft, 0);
  ASSERT_TRUE(SaveGame(0));
  EXPECT_EQ(AsideFiles().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Save, DamagedGlobal,
    ::testing::Values(
        GlobalDamage{"ReadMarkFlipped", [](auto& b) { b[4 + 3] ^= 0x01; }, true, true},
        GlobalDamage{"ReadMarkFlippedWithoutCheck", [](auto& b) { b[4 + 3] ^= 0x01; }, false,
                     false},
        GlobalDamage{"ChecksumZeroed",
                     [](auto& b) { std::fill_n(b.begin() + save::kGlobalChecksumOffset, 4, 0); },
                     true, false},
        GlobalDamage{"OneByteShort", [](auto& b) { b.pop_back(); }, true, false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(SaveGameTest, DamageOfTheGlobalBPartIsFoundByTheCheck) {
  Variables.b[20001] = 5;
  ASSERT_TRUE(SaveGame(0));
  std::vector<uint8_t> bytes = test::ReadFile(GlobalPath());
  bytes[save::kGlobalChecksumOffset + 4 + 1] = 99;  // B20001, outside the format's checksum
  test::WriteFile(GlobalPath(), bytes);
  Variables.b[20001] = 0;
  LoadGlobalData();
  EXPECT_EQ(Variables.b[20001], 0);
  EXPECT_EQ(AsideFiles().size(), 1u);
}

}  // namespace
}  // namespace orvo
