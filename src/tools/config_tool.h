#pragma once
// `orvo config build FILE.ini OUT` and `orvo config dump _CONFIG.OVD`.
#include <string>
#include <vector>

namespace orvo {

// `args` are the words after "config": {"build", TEXT, OUT} or {"dump", FILE}.
// Dump prints the text form to standard output. Errors go to standard error as
// "FILE:LINE: message" (or "FILE: message"); the result is the exit status.
[[nodiscard]] int RunConfigCommand(const std::vector<std::string>& args);

}  // namespace orvo
