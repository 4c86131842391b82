#pragma once
// The script commands of the sound module: CV, SE, SELOOP, SEOFF, MUSIC,
// MULTI, LPSEFO, LPSEFI, LPSEXF and BGCV (engine/wiring.cpp installs them).
namespace orvo {

void InstallSoundCommands();

}  // namespace orvo
