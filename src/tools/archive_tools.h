#pragma once
// `orvo pack`, `orvo unpack` and `orvo list`. Each takes the arguments after
// its sub-command word, prints "file: message" lines on errors and returns
// the process exit status (0 success, 1 failure, 2 wrong usage).
//
//   pack KIND SRC_DIR OUT.ovd   KIND: scr gra bgm ogm anim data
//   unpack ARCHIVE OUT_DIR
//   list ARCHIVE
#include <string>
#include <vector>

namespace orvo {

[[nodiscard]] int RunPack(std::vector<std::string> args);
[[nodiscard]] int RunUnpack(std::vector<std::string> args);
[[nodiscard]] int RunList(std::vector<std::string> args);

}  // namespace orvo
