// The start-up wiring, the image rebuild and the resets that span the
// subsystems.
#include "engine/lifecycle.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/rebuild.h"
#include "engine/wiring.h"
#include "fake_backend.h"
#include "graphics/image_store.h"
#include "graphics/layers.h"
#include "graphics/sprites.h"
#include "graphics/upcalls.h"
#include "platform/files/ov_archive.h"
#include "platform/render/draw.h"
#include "platform/render/soft_image.h"
#include "save/save_internal.h"
#include "save/subsystems.h"
#include "script/image/image.h"
#include "script/interpreter.h"
#include "script/upcalls.h"
#include "script/variables.h"
#include "select/click_map.h"
#include "select/hot_spots.h"
#include "state/engine/global.h"
#include "state/engine/screens.h"
#include "state/engine/settings.h"
#include "support/test_support.h"

namespace orvo {
namespace {

// Kept at namespace scope so that captureless lambdas, which convert to plain function pointers,
// can write to it. Tests compare the whole vector, so an extra or missing hook call fails as
// surely as a wrong one.
std::vector<std::string> calls;

using test::SolidImage;

class Lifecycle : public ::testing::Test {
 protected:
  // The keys must be upper case, because StoreImageSource upper-cases the requested name before
  // looking it up here. A name not in the map gives -1, the same value the tests read as "no
  // image".
  std::map<std::string, platform::SoftImage> pictures = {
      {"BG", SolidImage(64, 48, 0xFFFF0000)},
      {"C0", SolidImage(8, 8, 0xFF0000FF)},
      {"C2", SolidImage(8, 8, 0xFF00FF00)},
  };

  // ResetAtStartup comes first because it fills the screen tables; the two rebuild hooks replaced
  // below it would otherwise be overwritten. The frame and game size are both 64 by 48, matching
  // the BG picture, and position checks depend on that width.
  void SetUp() override {
    ResetAtStartup();
    test::UseFakeBackend();
    Config = {};
    ScreenInfo.gameWidth = 64;
    ScreenInfo.gameHeight = 48;
    platform::SetFrameSize(64, 48);
    ResetSpriteTables();
    // The lambda captures the fixture, so it may be called only while this test object is alive.
    StoreImageSource = [this](std::string_view name) {
      const auto it = pictures.find(platform::UpperCaseCp932(name));
      return it == pictures.end() ? -1 : platform::AdoptSoftImage(it->second);
    };
    calls.clear();
    GameModeScreen(GameMode::Choice).rebuild = [] { calls.push_back("choices"); };
    OverlayScreenDriver(OverlayScreen::Config).rebuild = [] { calls.push_back("config"); };
  }
  void TearDown() override { ResetAtStartup(); }
};

TEST_F(Lifecycle, StartUpLeavesNoUpcallEmpty) {
  EXPECT_TRUE(AllUpcallsWired());
  GraphicsUpcalls.drawSideMenu = nullptr;
  EXPECT_FALSE(AllUpcallsWired());
  // Without this reset drawSideMenu would still be null, and the last check would pass whether or
  // not endReplay is looked at.
  ResetAtStartup();
  ScriptUpcalls.endReplay = nullptr;
  EXPECT_FALSE(AllUpcallsWired());
}

TEST_F(Lifecycle, StartUpFillsEveryScreenAndEverySubsystemRecord) {
  EXPECT_TRUE(AllUpcallsWired());
  EXPECT_TRUE(EveryScreenAndSubsystemFilled());
  // Start-up runs before each spoiling step, so a reported gap comes from that one change and not
  // from an earlier one.
  const auto unfilled = [](const std::function<void()>& spoil) {
    ResetAtStartup();
    spoil();
    return !EveryScreenAndSubsystemFilled();
  };
  // A screen that says it takes presses has its press; every overlay can
  // be opened; a named entry has an operation; a record is named and does
  // something.
  EXPECT_TRUE(unfilled([] { OverlayScreenDriver(OverlayScreen::Config).press = nullptr; }));
  EXPECT_TRUE(unfilled([] { OverlayScreenDriver(OverlayScreen::SaveLoad).open = nullptr; }));
  EXPECT_TRUE(unfilled([] { GameModeScreen(GameMode::Idle).press = nullptr; }));
  EXPECT_TRUE(unfilled([] { GameModeScreen(GameMode::Gallery).wheel = nullptr; }));
  // Three ways to fail: a record with a name but no function, one with a function but no name, and
  // an empty list.
  EXPECT_TRUE(unfilled([] { Subsystems.push_back({"empty"}); }));
  EXPECT_TRUE(unfilled([] { Subsystems.push_back({"", &ResetSpriteLayer}); }));
  EXPECT_TRUE(unfilled([] { Subsystems.clear(); }));
  ResetAtStartup();
}

TEST_F(Lifecycle, TheBuiltTableKnowsEveryScreen) {
  for (int32_t i = 0; i < kScreenTableSize; ++i) {
    // Both tables are walked by the same index. Entries with an empty name are skipped, so an
    // unused index does not fail the test.
    for (const char* name : {GameModeScreen(i).name, OverlayScreenDriver(i).name})
      if (name[0] != '\0') EXPECT_TRUE(IsKnownPart(name)) << name;
  }
  // An empty name counts as built, whereas a name that matches nothing does not.
  EXPECT_TRUE(IsBuilt(""));
  EXPECT_TRUE(IsBuilt("choice"));
  EXPECT_TRUE(IsBuilt("backlog"));
  EXPECT_TRUE(IsBuilt("gallery"));
  EXPECT_FALSE(IsBuilt("replay"));
  EXPECT_FALSE(IsBuilt("no such part"));
}

// A new subsystem adds one record; every sequence, the rebuild and a slot's
// capture reach it in its place after the records before it.
TEST_F(Lifecycle, ANewRecordIsWalkedByEverySequence) {
  // The hooks are positional, so a reordered field in the record type would put these lambdas in
  // the wrong sequence. The sixth is left null, which the walks must tolerate.
  Subsystems.push_back({"probe", [] { calls.push_back("newScript"); },
                        [] { calls.push_back("newGame"); }, [] { calls.push_back("load"); },
                        [](save::SlotHeader& h) { h.backgroundAnimation = "ANIM"; }, nullptr,
                        [] { calls.push_back("rebuild"); }});
  ResetForNewScript();
  ResetForNewGame();
  ClearSceneForLoad();
  // Passing false still runs the records' rebuild hooks; it holds back only the showing of the
  // scene.
  RebuildImageHandles(false);
  EXPECT_EQ(calls, (std::vector<std::string>{"newScript", "newGame", "load", "rebuild"}));
  EXPECT_EQ(save::CaptureHeader().backgroundAnimation, "ANIM");
}

TEST_F(Lifecycle, RebuildEmptiesTheCachesAndShowsTheSceneAgain) {
  GameState.gameMode = GameMode::Script;
  ShowBackground("BG", -1);
  LineUp(std::vector<std::string>{"C0"}, -1);
  // The layer value is used as an index just below. A -1 cast to size_t would become a huge
  // number, so the test has to stop here and not merely record a failure.
  ASSERT_GE(Sprites.slots[0].layers[0], 0);
  // A rebuilt body may land in the same cache index as before, so the index alone proves nothing.
  // The generation tells a new entry from the old one.
  const uint32_t generation = BodyCache[static_cast<size_t>(Sprites.slots[0].layers[0])].generation;
  // With the mode at Script and the overlay at Config, only the overlay's rebuild hook should run,
  // which is why the expected list holds "config" and no "choices".
  GameState.overlayScreen = OverlayScreen::Config;
  RebuildImageHandles(true);
  EXPECT_EQ(calls, std::vector<std::string>{"config"});
  ASSERT_GE(Sprites.slots[0].layers[0], 0);
  EXPECT_NE(BodyCache[static_cast<size_t>(Sprites.slots[0].layers[0])].generation, generation);
  EXPECT_EQ(BgLayer.name, "BG");
  EXPECT_GE(BgLayer.image, 0);

  calls.clear();
  RebuildImageHandles(false);  // the scene is left to its owners
  EXPECT_TRUE(calls.empty());
}

TEST_F(Lifecycle, SceneReleaseEmptiesTheStoreAndRebuildsTheModesScreenLast) {
  GameState.gameMode = GameMode::Choice;
  ShowBackground("BG", -1);
  // Placing a character by slot, unlike LineUp, selects character mode, where the slot's name must
  // outlive the release of its image.
  PlaceCharacter(3, "C2", 10, 30);
  ReleaseSceneImages();
  EXPECT_EQ(calls, std::vector<std::string>{"choices"});
  EXPECT_EQ(Sprites.slots[3].name, "C2");  // character mode keeps its slots
  EXPECT_GE(BgLayer.image, 0);
}

TEST_F(Lifecycle, CommonResetClosesTheScreensAndClearsTheScene) {
  // Static storage lets the captureless close hooks reach the counter. It also outlives the test
  // body, so it is set to zero again for repeated runs.
  static int closed = 0;
  closed = 0;
  GameModeScreen(GameMode::Gallery).close = [] { ++closed; };
  OverlayScreenDriver(OverlayScreen::SaveLoad).close = [] { ++closed; };
  GameState.gameMode = GameMode::Gallery;
  GameState.overlayScreen = OverlayScreen::SaveLoad;
  GameState.extraSteps = 1;
  SystemFlags[S::playContext] = PlayContext::Replay;  // scene replay
  SystemFlags[S::messageWindowShown] = SystemFlags[S::forcedAutoMode] = 1;
  SystemFlags[S::colourFilter] = SystemFlags[S::colourNegative] = 1;
  ShowBackground("BG", -1);
  LineUp(std::vector<std::string>{"C0"}, -1);
  ResetForNewScript();
  // One close from the game mode and one from the overlay: 1 + 1 = 2. A screen closed twice, or
  // skipped because the other was open, would change the sum.
  EXPECT_EQ(closed, 2);
  EXPECT_EQ(SystemFlags[S::colourFilter], 0);
  EXPECT_EQ(SystemFlags[S::colourNegative], 0);
  EXPECT_EQ(GameState.gameMode, GameMode::Script);
  EXPECT_EQ(GameState.overlayScreen, OverlayScreen::None);
  EXPECT_EQ(GameState.extraSteps, 0);
  EXPECT_EQ(SystemFlags[S::playContext], 0);
  EXPECT_EQ(SystemFlags[S::messageWindowShown], 0);
  EXPECT_EQ(SystemFlags[S::forcedAutoMode], 0);
  // The window type goes back to -1, not 0, unlike the flags around it.
  EXPECT_EQ(SystemFlags[S::messageWindowType], -1);
  EXPECT_EQ(Sprites.count, 0);
  EXPECT_EQ(BgLayer.image, -1);
  EXPECT_EQ(BgLayer.name, "");
}

// A choice or click map open at the common reset or at a load ends with
// it, and the block's CANCEL branch is forgotten.
TEST_F(Lifecycle, CommonResetAndLoadEndChoicesAndClickMaps) {
  AllocateScriptSlots();
  for (void (*reset)() : {&ResetForNewScript, &ClearSceneForLoad})
    for (const int mode : {GameMode::Choice, GameMode::ClickMap}) {
      // The branch block is built afresh on each of the four passes (two resets by two modes),
      // since the reset under test wipes it. It holds one choice, "A", leading to 40, and a cancel
      // target of 60.
      Interpreter.blockDepth = 1;
      BranchTable[0] = {};
      BranchTable[0].texts[0] = "A";
      BranchTable[0].targets[0] = 40;
      BranchTable[0].count = 1;
      BranchBlock = {};
      BranchBlock.enabled[0] = true;
      BranchBlock.cancelTarget = 60;
      GameState.gameMode = GameMode::Script;
      if (mode == GameMode::Choice) {
        ScriptUpcalls.openChoices();
      } else {
        // Puts the map's lines straight into the slot, so no script file is read. The single
        // region line is what makes HotSpots.count 1, the same count as the single choice gives.
        ScriptUpcalls.loadScript = [](std::string_view, int slot) {
          ScriptSlots[static_cast<size_t>(slot)].strings = {"#RULE_MAP_OLD", ":M", "0,0,0,9,9"};
          return true;
        };
        ScriptUpcalls.openClickMap("m");
      }
      // These two assertions prove that the screen really opened; otherwise the zero counts after
      // the reset would hold trivially.
      ASSERT_EQ(GameState.gameMode, mode);
      ASSERT_EQ(HotSpots.count, 1);
      reset();
      EXPECT_EQ(GameState.gameMode, GameMode::Script);
      EXPECT_EQ(HotSpots.count, 0);
      EXPECT_EQ(BranchBlock.cancelTarget, 0u);
      EXPECT_EQ(BgLayer.name, "");
    }
}

// The hidden window's overlay only ends: the window does not open again.
TEST_F(Lifecycle, CommonResetEndsTheHiddenWindowOverlay) {
  GameState.overlayScreen = OverlayScreen::WindowHidden;
  ResetForNewScript();
  EXPECT_EQ(GameState.overlayScreen, OverlayScreen::None);
  EXPECT_EQ(SystemFlags[S::messageWindowShown], 0);
}

// The exception to the rule checked above: Gallery, Choice and ClickMap fall back to Script at
// this reset, but StaffRoll stays.
TEST_F(Lifecycle, StaffRollKeepsItsModeThroughTheCommonReset) {
  GameState.gameMode = GameMode::StaffRoll;
  ResetForNewScript();
  EXPECT_EQ(GameState.gameMode, GameMode::StaffRoll);
}

TEST_F(Lifecycle, GameResetClearsTheSlotVariablesAndSetsTheColours) {
  Variables.v[5] = 7;
  Variables.g[3] = 9;  // the player's settings stay
  SystemFlags[500] = 1;
  // The first two entries supply the message colour and the read-message colour, in that order.
  Config.textColours = {0xFF102030, 0xFF405060, 0, 0, 0, 0, 0, 0};
  ResetForNewGame();
  EXPECT_EQ(Variables.v[5], 0);
  EXPECT_EQ(Variables.g[3], 9);
  EXPECT_EQ(SystemFlags[500], 0);
  // The colour has its top bit set, so it is compared as unsigned; as a signed 32-bit value it
  // would be negative.
  EXPECT_EQ(static_cast<uint32_t>(SystemFlags[S::messageColour]), 0xFF102030u);
  EXPECT_EQ(static_cast<uint32_t>(SystemFlags[S::readMessageColour]), 0xFF405060u);
  EXPECT_EQ(SystemFlags[S::SpriteX(LineUpStart(1))], 32);  // the position tables, for 64 pixels
}

}  // namespace
}  // namespace orvo
