#pragma once
// A running game with a save folder in a scratch directory: 2 x 5 slots a
// page, the automatic-save page 9 and the quick-save page 10, a 4 x 3
// thumbnail, and a main script of six click waits resumed at its third.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files/byte_order.h"
#include "platform/files/files.h"
#include "platform/files/save_folder.h"
#include "platform/files/settings_store.h"
#include "save/save.h"
#include "script/interpreter.h"
#include "script/interpreter_asm.h"
#include "state/engine/settings.h"
#include "state/save/save_state.h"
#include "support/test_support.h"
#include "text/lifecycle.h"

namespace orvo::test {

namespace fs = std::filesystem;

inline constexpr int kThumbW = 4, kThumbH = 3;
inline constexpr size_t kSlotBytes = 100018 + 4 * kThumbW * kThumbH;
inline constexpr size_t kVOffset = 32768 + 4 * kThumbW * kThumbH;
inline constexpr size_t kSOffset = kSlotBytes - 4000;

class SaveGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTextAtStartup();
    ResetSaveRecords();
    SetScriptErrorEcho(false);
    AllocateScriptSlots();
    dir_ = ScratchDir();
    platform::SetGameFolder(dir_);
    ASSERT_FALSE(platform::PrepareSaveFolder("SaveTest").empty());
    platform::SetSettingsFile(dir_ / "settings.ini");
    platform::ResetSettingsStore();
    Registry.titleKey = "Software\\SaveTest";
    Registry.titleSection = "Play";
    Config.registryKeyName = "SaveTest";
    Config.saveScreen.thumbnailWidth = kThumbW;
    Config.saveScreen.thumbnailHeight = kThumbH;
    Config.saveScreen.columns = 2;
    Config.saveScreen.rows = 5;
    Config.saveScreen.pages = 10;
    Config.saveScreen.quickSavePage = 10;
    Config.saveScreen.autoSavePage = 9;
    ScriptLibrary::active = &library_;
    ScriptUpcalls.loadScript = &ScriptLibrary::Load;
    Assembler a;
    for (int i = 0; i < 6; ++i) a.Ins(Opcode::ClickWait, {});
    library_.scripts["MAIN"] = {a.Image(), 0};
    ASSERT_TRUE(StartScript("MAIN"));
    ScriptSlots[0].pc = 8;  // the third instruction
    SystemFlags[S::playContext] = 1;
  }
  void TearDown() override {
    ScriptUpcalls = {};
    SetScriptErrorEcho(true);
    platform::SetSettingsFile({});
  }
  static std::vector<uint8_t> SlotBytes(int slot) { return ReadFile(SlotPath(slot)); }
  static int16_t SavedV0(int slot) {
    const std::vector<uint8_t> bytes = SlotBytes(slot);
    return bytes.size() == kSlotBytes ? static_cast<int16_t>(Le16(&bytes[kVOffset])) : -1;
  }
  // Writes the file of `slot` with V0 = value.
  static void SaveWithV0(int slot, int16_t value) {
    Variables.v[0] = value;
    ASSERT_TRUE(SaveGame(slot));
  }

  fs::path dir_;
  ScriptLibrary library_;
};

}  // namespace orvo::test
