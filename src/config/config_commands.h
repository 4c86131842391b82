#pragma once
// The script command of the configuration screen.
namespace orvo {

// CONFIG opens the configuration screen.
void InstallConfigCommands();

}  // namespace orvo
