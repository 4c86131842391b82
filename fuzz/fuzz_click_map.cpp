// The click-map definitions ("_MAP"), as a game's definition file delivers
// them: any bytes, split at line breaks, under a map ":M" of a block of
// twelve branches with every third one hidden. Besides not crashing, the
// hot spots must stay in their table and every spot's branch among the
// visible ones; the map is drawn, hovered, clicked and closed.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/render/draw.h"
#include "script/image/image.h"
#include "script/interpreter.h"
#include "script/upcalls.h"
#include "select/choices.h"
#include "select/click_map.h"
#include "state/engine/global.h"

namespace {

std::vector<std::string> Lines;

bool Serve(std::string_view, int slot) {
  orvo::ScriptSlots[static_cast<size_t>(slot)].strings = Lines;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orvo;
  static const bool ready = [] {
    AllocateScriptSlots();
    platform::SetFrameSize(64, 48);
    ScreenInfo.gameWidth = 64;
    ScreenInfo.gameHeight = 48;
    return true;
  }();
  (void)ready;
  Lines = {"#RULE_MAP_OLD", ":M"};
  Lines.emplace_back();
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') {
      Lines.emplace_back();
    } else {
      Lines.back() += static_cast<char>(data[i]);
    }
  }
  ScriptUpcalls.loadScript = &Serve;
  Interpreter.blockDepth = 1;
  Interpreter.branchExit[0] = {true, 10, 0, 0};
  BranchTable[0] = {};
  BranchBlock = {};
  for (int k = 0; k < 12; ++k) {
    if (k % 3 == 2) continue;
    BranchBlock.enabled[static_cast<size_t>(k)] = true;
    BranchTable[0].targets[static_cast<size_t>(BranchTable[0].count++)] = 20u + k;
  }
  BranchBlock.cancelTarget = 5;
  GameState.gameMode = GameMode::Script;
  OpenClickMap("m");
  if (HotSpots.count < 0 || HotSpots.count > kMaxHotSpots) std::abort();
  for (int i = 0; i < HotSpots.count; ++i)
    if (HotSpots.spots[static_cast<size_t>(i)].branch >= BranchTable[0].count) std::abort();
  for (int frame = 0; frame < 3; ++frame) DrawClickMap();
  for (int y = 0; y < 48; y += 16) {
    InputState.mouseX = y;
    InputState.mouseY = y;
    (void)MoveOverClickMap();
    (void)PressOnClickMap(1);
  }
  (void)PressOnClickMap(2);
  DiscardClickMap();
  ClearHotSpots();
  return 0;
}
