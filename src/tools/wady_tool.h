#pragma once
// `orvo wady`: WAV (or OGG) <-> WADY, the music stream format. Takes the arguments
// after "wady"; messages are "orvo wady: FILE: message"; returns the exit
// status (0 success, 1 failure, 2 wrong usage).
//
//   wady encode IN.wav|IN.ogg OUT.wady [--loop-start S] [--loop-end S]
//   wady decode IN.wady OUT.wav
//
// Loop points are sample frames; the loop end is the first frame not played
// before the wrap. Without them the WAV's "smpl" loop is used, else the whole
// sound loops. Decoding writes the loop back as a "smpl" chunk unless it is
// the whole sound.
#include <string>
#include <vector>

namespace orvo {

[[nodiscard]] int RunWadyCommand(const std::vector<std::string>& args);

}  // namespace orvo
