#pragma once
// The gallery's script command: VIEWER.
namespace orvo {

void InstallGalleryCommands();

}  // namespace orvo
