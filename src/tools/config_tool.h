#pragma once
// `orvo config build FILE.ini OUT` and `orvo config dump _CONFIG.OVD`.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "state/engine/settings.h"
#include "tools/report.h"

namespace orvo {

// `args` are the words after "config": {"build", TEXT, OUT} or {"dump", FILE}.
// Dump prints the text form to standard output and warns about a file that
// is not 4096 bytes. Errors go to standard error as "FILE:LINE: error:
// message", every one of them; the result is the exit status.
[[nodiscard]] int RunConfigCommand(const std::vector<std::string>& args);

// The configuration text at `path` (named `label` in messages), every error
// reported; nullopt when there was one.
[[nodiscard]] std::optional<GameConfig> ReadConfigText(const std::filesystem::path& path,
                                                       const std::string& label,
                                                       ToolReport& report);

}  // namespace orvo
