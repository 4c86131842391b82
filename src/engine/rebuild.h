#pragma once
// The image rebuild and the scene release, which span several subsystems.
namespace orvo {

// After the platform lost its image handles, a screen-mode change, a load,
// at start-up and for the scene resets of MEMCLR, JMP and GAMECLR: every
// image handle kept beside a soft image made again, the caches emptied, the
// object images made again; with restoreScene the open overlay screen
// rebuilds, the background picture is forgotten and the scene of the current
// game mode is shown again without transitions.
void RebuildImageHandles(bool restoreScene = true);

// MEMCLR and JMP: the image store emptied, the background voices stopped,
// then the rebuild with the scene.
void ReleaseSceneImages();

// The command-table entry of MEMCLR.
void InstallSceneCommands();

}  // namespace orvo
