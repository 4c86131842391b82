#pragma once
// A branch block opened by hand (the interpreter's tables filled in code),
// a 640 x 480 screen and a 200 x 40 choice button, for the choice and
// click-map tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files/text_convert.h"
#include "platform/render/draw.h"
#include "platform/render/soft_image.h"
#include "script/image/image.h"
#include "script/interpreter.h"
#include "script/script_error.h"
#include "script/upcalls.h"
#include "script/variables.h"
#include "select/choices.h"
#include "select/click_map.h"
#include "select/hot_spots.h"
#include "state/engine/global.h"
#include "state/engine/settings.h"
#include "support/test_support.h"
#include "text/message_window.h"

namespace orvo::test {

inline constexpr uint32_t kBlockEnd = 900;  // the block's closing `}`
inline constexpr uint32_t kOnSelect = 50;   // slot 0's pc while the screen is open

// Branch k's body starts at 100 * (k + 1).
inline uint32_t BodyOf(int k) { return 100u * static_cast<uint32_t>(k + 1); }

struct Branch {
  std::string text;
  bool shown = true;
};

// The select library reset, the screen and the button as above, slot 0
// waiting on the block.
inline void SetUpSelectScreen() {
  ResetSelectAtStartup();
  ResetInterpreter();
  ResetVariables();
  ClearScriptErrors();
  AllocateScriptSlots();
  platform::SetFrameSize(640, 480);
  ScreenInfo.gameWidth = 640;
  ScreenInfo.gameHeight = 480;
  Config.choice = {};
  Config.textWindow[0].y = 360;
  WindowPicture& base = SystemParts.choiceBase;
  base.softImage = platform::AdoptSoftImage(SolidImage(200, 40, 0xFF203040));
  base.image = platform::MakeImageHandle(base.softImage);
  base.width = 200;
  base.height = 40;
  GameState.gameMode = GameMode::Script;
  ScriptSlots[0].pc = kOnSelect;
}

class SelectTest : public ::testing::Test {
 public:
  void SetUp() override { SetUpSelectScreen(); }

  // The block as the interpreter leaves it: hidden branches disabled, a
  // CANCEL branch (body at cancelBody) out of the visible list.
  static void OpenBlock(const std::vector<Branch>& branches, uint32_t cancelBody = 0) {
    Interpreter.blockDepth = 1;
    Interpreter.branchExit[0] = {true, kBlockEnd, 0, 0};
    BranchList& list = BranchTable[0];
    list = {};
    BranchBlock = {};
    for (size_t k = 0; k < branches.size(); ++k) {
      if (!branches[k].shown) continue;
      BranchBlock.enabled[k] = true;
      list.texts[static_cast<size_t>(list.count)] = branches[k].text;
      list.targets[static_cast<size_t>(list.count)] = BodyOf(static_cast<int>(k));
      ++list.count;
    }
    BranchBlock.cancelTarget = cancelBody;
  }

  static void PointAt(int x, int y) {
    InputState.mouseX = x;
    InputState.mouseY = y;
  }
};

}  // namespace orvo::test
