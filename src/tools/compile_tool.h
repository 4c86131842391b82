#pragma once
// `orvo compile SRC_DIR [--out DIR] [--encoding cp932|utf-8]
//                       [--text-wait-mode N] [--name-bracket-mode N]`
// SRC_DIR is a game source folder (config.ini + scripts/) or the scripts
// folder itself. Compiles every .S source into NAME.CMP beside it and packs
// the images into DIR/ov_scr.ovd (DIR defaults to the scripts folder). The
// text-wait and name-bracket modes come from the source's config.ini, or
// from _CONFIG.OVD (bytes 524 and 526) beside the scripts when it exists,
// else 0; the options override them. Compile messages go to standard
// error as "FILE(LINE):(COMPILE) message"; the images are written even then,
// and the exit status is 1. Usage errors give 2.
#include <string>
#include <vector>

namespace orvo {

// `args` are the words after "compile".
[[nodiscard]] int RunCompileCommand(const std::vector<std::string>& args);

}  // namespace orvo
