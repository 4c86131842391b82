// CONFIG: the configuration screen opened from the script.
#include "config/config_commands.h"

#include "config/config_screen.h"
#include "script/commands.h"
#include "script/image/opcodes.h"

namespace orvo {

namespace {

int ConfigCommand(OperandReader& r) {
  const int end = SkipCommand(r);
  if (!r.truncated) OpenConfig(0);
  return end;
}

}  // namespace

void InstallConfigCommands() { CommandTable[Opcode::Config] = &ConfigCommand; }

}  // namespace orvo
