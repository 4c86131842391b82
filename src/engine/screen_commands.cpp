// The commands whose screens or players are not built yet: each reads its
// operands as the opcode table lays them out, does what it does besides
// opening its screen, opens the screen through its screen-table entry,
// reports while its part is not built, and ends its step as the command
// does, so that a game using them keeps running.
#include <algorithm>
#include <array>
#include <iterator>
#include <string>

#include "engine/game_commands.h"
#include "engine/services.h"
#include "engine/wiring.h"
#include "graphics/transition.h"
#include "script/commands.h"
#include "sound/effects.h"
#include "sound/voice.h"
#include "state/engine/global.h"
#include "state/engine/screens.h"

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
  // The part its work besides the screen needs ("" none): with that part
  // built the command runs in part; nullptr when it has no work of its own.
  const char* besidesNeeds;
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

// The scene still changes by its transition, as the script expects.
const char* RunAnimationTransition(OperandReader& r, const char* what) {
  r.Str();
  StartTransition(r.Fx());
  return what;
}

constexpr UnbuiltCommand kUnbuilt[] = {
    {Opcode::SetName, "nameEntry", "the name entry", &Nothing, nullptr},
    {Opcode::Map, "battle", "the battle sequence", &LeaveSideMenu, "menus"},
    {Opcode::SelTree, "selectionTree", "the selection tree", &Nothing, nullptr},
    {Opcode::Anim, "movies", "movie playback", &StopVoiceAndEffects, ""},
    {Opcode::Manpu, "manpu", "manpu effects", &Nothing, nullptr},
    {Opcode::BgAnim, "backgroundAnimation", "background animation", &RunAnimationTransition, ""},
};

// Commands whose handlers are built but for one part they lack, which they
// report or leave out while it is not built.
struct CommandLackingPart {
  uint8_t opcode;
  const char* part;  // its name in the built table
};

constexpr CommandLackingPart kLackingPart[] = {
    {Opcode::Sync, "manpu"},              // the M form
    {Opcode::DbgMode, "developerWatch"},  // the mode is kept for the debugger
    {Opcode::Watch, "developerWatch"},    // the slots are kept for the debugger
    {Opcode::Load, "saveLoad"},           // LOAD 0, the load screen
    {Opcode::ExitKaiso, "replay"},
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
    case Opcode::Map:
      return &GameModeScreen(GameMode::Battle);
    case Opcode::SelTree:
      return &GameModeScreen(GameMode::SelectionTree);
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

bool BuiltInPart(uint8_t opcode) {
  if (const int8_t at = kUnbuiltIndex[opcode]; at >= 0) {
    const UnbuiltCommand& c = kUnbuilt[at];
    return !IsBuilt(c.part) && c.besidesNeeds != nullptr && IsBuilt(c.besidesNeeds);
  }
  return std::any_of(
      std::begin(kLackingPart), std::end(kLackingPart),
      [&](const CommandLackingPart& c) { return c.opcode == opcode && !IsBuilt(c.part); });
}

void InstallUnbuiltScreenCommands() {
  for (const UnbuiltCommand& c : kUnbuilt) CommandTable[c.opcode] = &UnbuiltScreenCommand;
}

}  // namespace orvo
