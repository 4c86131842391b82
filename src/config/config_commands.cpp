// CONFIG: the configuration screen opened from the script.
#include "config/config_commands.h"

#include "script/commands.h"
#include "script/image/opcodes.h"
#include "state/engine/global.h"
#include "state/engine/screens.h"

namespace orvo {

namespace {

int ConfigCommand(OperandReader& r) {
  const int end = SkipCommand(r);
  // Through the screen's entry, as the menus and buttons open it.
  if (!r.truncated) CallUp(OverlayScreenDriver(OverlayScreen::Config).open, ScreenOpen::Plain);
  return end;
}

}  // namespace

void InstallConfigCommands() { CommandTable[Opcode::Config] = &ConfigCommand; }

}  // namespace orvo
