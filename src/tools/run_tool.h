#pragma once
#include <string>
#include <vector>

namespace orvo {

// `orvo run GAME_DIR [--headless] [--frames N] [--input FILE] [--shot N:FILE.png]...
//  [--state N:FILE.json]... [--audio FILE.wav] [--settings FILE] [--seed N]`
[[nodiscard]] int RunRunCommand(const std::vector<std::string>& args);

// `orvo [GAME_DIR]`: plays in a window; the bundled demo when the folder
// holds no game.
[[nodiscard]] int RunPlayCommand(const std::vector<std::string>& args);

}  // namespace orvo
