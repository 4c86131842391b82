#include "engine/maintenance.h"

#include "archive/file.h"
#include "platform/files/files.h"
#include "script/commands.h"
#include "script/script_error.h"

namespace orvo {

ScriptBuild ScriptBuilder = nullptr;

namespace {

constexpr int kBuildChanged = 2, kBuildAll = 3;

int MaintenanceCommand(OperandReader& r) {
  const int mode = r.Byte();
  if (r.truncated) return StepEnd::Stop;
#ifndef ORVO_RELEASE
  if (mode != kBuildChanged && mode != kBuildAll) return StepEnd::Stop;
  if (!ScriptBuilder) {
    ReportScriptError("MAINTENANCE: the script build is not available in this program");
    return StepEnd::Stop;
  }
  std::string message;
  if (!ScriptBuilder(platform::GameFolder(), mode == kBuildAll, &message))
    ReportScriptError("MAINTENANCE: " + message);
  // The archive may have been written again, even by a build with errors:
  // its catalog is read anew, so that the scripts loaded from now on are the
  // ones it holds.
  if (!LoadCatalogs()) ReportScriptError("MAINTENANCE: the script archive cannot be read");
#else
  (void)mode;
#endif
  return StepEnd::Stop;
}

}  // namespace

void InstallMaintenanceCommand() { CommandTable[Opcode::Maintenance] = &MaintenanceCommand; }

}  // namespace orvo
