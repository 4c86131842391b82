// The commands whose screens or players are not built yet: each reads its
// operands as the opcode table lays them out, does what it does besides
// opening its screen, opens the screen through its screen-table entry,
// reports while its part is not built, and ends its step as the command
// does, so that a game using them keeps running.
#include <array>
#include <string>

#include "engine/game_commands.h"
#include "engine/services.h"
#include "engine/state/global.h"
#include "engine/state/screens.h"
#include "engine/wiring.h"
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
  const char* part;  // its name in the built table (engine/wiring.h)
  const char* what;
  Besides besides;
};

const char* Nothing(OperandReader&, const char* what) { return what; }

const char* LeaveSideMenu(OperandReader&, const char* what) {
  if (GameState.sideMenuState == SideMenu::RightButton) CallUp(Services.closeMenus);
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
    {Opcode::SetName, "nameEntry", "the name entry", &Nothing},
    {Opcode::Config, "config", "the configuration screen", &Nothing},
    {Opcode::Viewer, "gallery", "the gallery", &Nothing},
    {Opcode::Map, "battle", "the battle sequence", &LeaveSideMenu},
    {Opcode::SelTree, "selectionTree", "the selection tree", &Nothing},
    {Opcode::Anim, "movies", "movie playback", &StopVoiceAndEffects},
    {Opcode::RollMode, "staffRoll", "the staff roll", &StopVoiceForRoll},
    {Opcode::Manpu, "manpu", "manpu effects", &Nothing},
    {Opcode::BgAnim, "backgroundAnimation", "background animation", &RunAnimationTransition},
};

constexpr std::array<int8_t, 256> kUnbuiltIndex = [] {
  std::array<int8_t, 256> index{};
  index.fill(-1);
  for (size_t i = 0; i < std::size(kUnbuilt); ++i)
    index[kUnbuilt[i].opcode] = static_cast<int8_t>(i);
  return index;
}();

// The screen-table entry a command opens; null for a command without one.
const ScreenDriver* ScreenOf(uint8_t opcode) {
  switch (opcode) {
    case Opcode::Config:
      return &OverlayScreenDriver(OverlayScreen::Config);
    case Opcode::Viewer:
      return &GameModeScreen(GameMode::Gallery);
    case Opcode::Map:
      return &GameModeScreen(GameMode::Battle);
    case Opcode::SelTree:
      return &GameModeScreen(GameMode::SelectionTree);
    case Opcode::RollMode:
      return &GameModeScreen(GameMode::StaffRoll);
    default:
      return nullptr;
  }
}

int UnbuiltScreenCommand(OperandReader& r) {
  OperandReader operands = r;
  ReadOperands(r);
  const int end = OpcodeTable[r.opcode].end;
  if (r.truncated) return end;
  const UnbuiltCommand& c = kUnbuilt[kUnbuiltIndex[r.opcode]];
  const char* report = c.besides(operands, c.what);
  if (report == nullptr) return end;
  // The screen opens through its entry (a stand-in while it is not built).
  if (const ScreenDriver* screen = ScreenOf(r.opcode)) CallUp(screen->open, ScreenOpen::Plain);
  if (!IsBuilt(c.part)) ReportNotBuiltYet(OpcodeTable[r.opcode].name, report);
  return end;
}

}  // namespace

bool ScreenNotBuilt(uint8_t opcode) {
  const int8_t at = kUnbuiltIndex[opcode];
  return at >= 0 && !IsBuilt(kUnbuilt[at].part);
}

void InstallUnbuiltScreenCommands() {
  for (const UnbuiltCommand& c : kUnbuilt) CommandTable[c.opcode] = &UnbuiltScreenCommand;
}

}  // namespace orvo
