// The commands whose screens or players are not built yet: each reads its
// operands as the opcode table lays them out, does what it does besides
// opening its screen, reports that the screen is not available, and ends
// its step as the command does, so that a game using them keeps running.
#include <array>
#include <string>

#include "engine/game_commands.h"
#include "engine/standins.h"
#include "engine/state/global.h"
#include "graphics/transition.h"
#include "script/commands.h"
#include "sound/effects.h"
#include "sound/voice.h"

namespace orvo {

namespace {

// What a command does besides its screen, given a reader on its first
// operand and what its screen is; what to report, or nullptr for nothing.
using Besides = const char* (*)(OperandReader& operands, const char* what);

struct UnbuiltCommand {
  uint8_t opcode;
  const char* what;
  Besides besides;
};

const char* Nothing(OperandReader&, const char* what) { return what; }

const char* LeaveSideMenu(OperandReader&, const char* what) {
  if (GameState.sideMenuState == SideMenu::RightButton) standin::CloseMenus();
  return what;
}

const char* StopVoiceAndEffects(OperandReader&, const char* what) {
  StopVoiceFaded();
  StopEffect();
  return what;
}

// ROLLMODE 0 ends the roll, which needs no screen.
const char* StopVoiceForRoll(OperandReader& r, const char* what) {
  StopVoiceFaded();
  return r.Byte() != 0 ? what : nullptr;
}

// The scene still changes by its transition, as the script expects.
const char* RunAnimationTransition(OperandReader& r, const char* what) {
  r.Str();
  StartTransition(r.Fx());
  return what;
}

constexpr UnbuiltCommand kUnbuilt[] = {
    {Opcode::SetName, "the name entry", &Nothing},
    {Opcode::Config, "the configuration screen", &Nothing},
    {Opcode::Viewer, "the gallery", &Nothing},
    {Opcode::Map, "the battle sequence", &LeaveSideMenu},
    {Opcode::SelTree, "the selection tree", &Nothing},
    {Opcode::Anim, "movie playback", &StopVoiceAndEffects},
    {Opcode::RollMode, "the staff roll", &StopVoiceForRoll},
    {Opcode::Manpu, "manpu effects", &Nothing},
    {Opcode::BgAnim, "background animation", &RunAnimationTransition},
};

constexpr std::array<int8_t, 256> kUnbuiltIndex = [] {
  std::array<int8_t, 256> index{};
  index.fill(-1);
  for (size_t i = 0; i < std::size(kUnbuilt); ++i)
    index[kUnbuilt[i].opcode] = static_cast<int8_t>(i);
  return index;
}();

int UnbuiltScreenCommand(OperandReader& r) {
  OperandReader operands = r;
  ReadOperands(r);
  const int end = OpcodeTable[r.opcode].end;
  if (r.truncated) return end;
  const UnbuiltCommand& c = kUnbuilt[kUnbuiltIndex[r.opcode]];
  if (const char* report = c.besides(operands, c.what))
    ReportNotBuiltYet(OpcodeTable[r.opcode].name, report);
  return end;
}

}  // namespace

bool ScreenNotBuilt(uint8_t opcode) { return kUnbuiltIndex[opcode] >= 0; }

void InstallUnbuiltScreenCommands() {
  for (const UnbuiltCommand& c : kUnbuilt) CommandTable[c.opcode] = &UnbuiltScreenCommand;
}

}  // namespace orvo
