// Random bytes as a compiled script image in slot 0, executed for a bounded
// number of steps. Input: one mode byte, then
//   mode bit 0 set: the rest is a whole image (header and tables as read), or
//   mode bit 0 clear: u16 x 4 label offsets, then the code; the image around
//   it gets a fixed string table (names of scripts, labels, CANCEL) so that
//   jumps, calls and branch blocks find something.
// Every script name loads this same image again.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "script/image/image.h"
#include "script/interpreter.h"
#include "script/lifecycle.h"
#include "script/script_error.h"
#include "script/variables.h"
#include "state/engine/global.h"

namespace {

std::vector<uint8_t> image;

bool LoadSame(std::string_view name, int slot) {
  if (name != "MAIN" && name != "SUB" && name != "main") return false;
  std::string error;
  return orvo::UnpackImage(image, orvo::ScriptSlots[slot], &error);
}

void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

std::vector<uint8_t> Synthesize(const uint8_t* data, size_t size) {
  static const char* const kStrings[] = {"CANCEL", "MAIN", "MAIN:L1", "SUB:L2", "L0", "", "X"};
  static const char* const kLabels[] = {"L0", "L1", "L2", "L3"};
  std::vector<uint8_t> offsets(8, 0);
  std::memcpy(offsets.data(), data, std::min<size_t>(size, 8));
  const size_t skip = std::min<size_t>(size, 8);
  std::vector<uint8_t> code(data + skip, data + std::min<size_t>(size, skip + 59999));
  code.push_back(0);
  std::vector<uint8_t> payload = code;
  payload.insert(payload.end(), offsets.begin(), offsets.end());
  for (const char* s : kStrings) payload.insert(payload.end(), s, s + std::strlen(s) + 1);
  for (const char* s : kLabels) payload.insert(payload.end(), s, s + std::strlen(s) + 1);
  std::vector<uint8_t> out;
  Put16(out, static_cast<uint32_t>(payload.size()));
  Put16(out, static_cast<uint32_t>(payload.size()) >> 16);
  Put16(out, static_cast<uint32_t>(code.size()));
  Put16(out, static_cast<uint32_t>(code.size()) >> 16);
  Put16(out, std::size(kStrings));
  Put16(out, std::size(kLabels));
  Put16(out, 0);
  Put16(out, 0);
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orvo;
  static const bool once = [] {
    AllocateScriptSlots();
    SetScriptErrorEcho(false);
    return true;
  }();
  (void)once;
  if (size < 1) return 0;
  image =
      (data[0] & 1) ? std::vector<uint8_t>(data + 1, data + size) : Synthesize(data + 1, size - 1);

  ResetScriptAtStartup();
  ScriptUpcalls.loadScript = &LoadSame;
  SeedRandom(0);
  if (!StartScript("MAIN")) return 0;
  for (int step = 0; step < 5000; ++step) {
    if (GameState.gameMode == GameMode::Choice || GameState.gameMode == GameMode::ClickMap) {
      // What the choice screen does: the first visible branch, else cancel.
      const BranchList* list = CurrentBranchList();
      if (list && list->count > 0) {
        ScriptSlots[0].pc = list->targets[0];
      } else if (BranchBlock.cancelTarget != 0) {
        ScriptSlots[0].pc = BranchBlock.cancelTarget;
      } else {
        break;
      }
      GameState.gameMode = GameMode::Script;
    }
    if (GameState.gameMode != GameMode::Script) break;
    GameState.waitState = WaitState::Running;
    GameState.stopAfterStep = 0;
    GameState.effectBusy = 0;
    (void)ExecuteInstruction();  // the loop above decides when to stop
  }
  return 0;
}
