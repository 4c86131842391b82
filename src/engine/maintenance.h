#pragma once
// MAINTENANCE, the developer's script build from inside a running game:
// modes 2 and 3 compile the game's script sources again and rewrite its
// script archive, which the engine then reads anew. Only the developer
// configuration builds; in the release configuration the command does
// nothing.
#include <filesystem>
#include <string>

namespace orvo {

// The build itself belongs to the authoring tools above the engine; the
// program that runs the engine sets it (the orvo command line does), and
// without it the command reports that no build is available. `rebuildAll`:
// mode 3 (every script), else mode 2. False with *message on failure.
using ScriptBuild = bool (*)(const std::filesystem::path& gameFolder, bool rebuildAll,
                             std::string* message);
extern ScriptBuild ScriptBuilder;

void InstallMaintenanceCommand();

}  // namespace orvo
