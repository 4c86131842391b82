#pragma once
// Playing a game straight from its source folder (config.ini + scripts/):
// the folder is built into a cache folder, rebuilding only what changed, and
// the game there is played. In the developer configuration F5 rebuilds and
// restarts the script at the line it ran last.
#include <filesystem>
#include <string>

#include "engine/main.h"

namespace orvo {

// A folder holding config.ini and a scripts folder.
bool IsGameSource(const std::filesystem::path& folder);

// $XDG_CACHE_HOME/orvo/build/<hash of the canonical source path>/ (the cache
// home defaults to ~/.cache): the game folder is its "game" subfolder.
std::filesystem::path SourceCacheFolder(const std::filesystem::path& source);

// Builds `source` into its cache (messages start "orvo TOOL: ") and points
// options->gameFolder at the game built there; false when the build failed.
// Wires the reload key for the run.
[[nodiscard]] bool PrepareSourcePlay(const std::filesystem::path& source, const std::string& tool,
                                     RunOptions* options);

// The reload key's action: builds again; when that succeeds the new
// archives, sets and pictures are taken in and the script that ran starts
// again at the line of the instruction it ran last, with the variables and
// the call frames kept; a wait after message lines starts again at the
// first of them, so that the page shows again, once. Inside a block it
// starts at the enclosing block's start (ReloadMainScript). A failed build
// changes nothing and says so on standard error and over the frame.
void ReloadSourceGame();

}  // namespace orvo
