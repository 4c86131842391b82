#pragma once
namespace orvo {

// Gives the engine's MAINTENANCE command its script build: the sources of
// the game folder (its "scripts" folder when that holds _DEF.S, else the
// game folder itself) compiled into the game folder's script archive.
void InstallScriptBuilder();

}  // namespace orvo
