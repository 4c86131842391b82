#pragma once
// `orvo lint SRC_DIR|GAME_DIR`: checks a game's source folder (config.ini +
// scripts/) or a built game folder (_CONFIG.OVD + ov_scr.ovd) for what
// would go wrong when it plays: compile errors, commands the compiler does
// not know, "#NAME"s never defined, jumps and calls to scripts or labels
// that do not exist, pictures, voices, effects and music that no archive or
// folder holds (from scripts and from the set files), a missing _start,
// labels nothing names, and a definition on the first line of _DEF.S,
// which is never read. Findings name the author's files with 1-based lines.
#include <filesystem>
#include <string>
#include <vector>

#include "tools/report.h"
#include "tools/script_sources.h"

namespace orvo {

struct LintSummary {
  int files = 0;  // scripts and definition files read
  int lines = 0;  // their source lines
};

// Findings go to `report` (collected or printed); false when the folder
// holds neither a game source nor a game.
[[nodiscard]] bool LintFolder(const std::filesystem::path& folder, const SourceReading& reading,
                              ToolReport& report, LintSummary* summary);

// `orvo lint SRC_DIR|GAME_DIR [--format text|json] [--encoding ...]`: the
// findings sorted by file and line, then a summary line, on standard output;
// exit status 1 when any error was found.
[[nodiscard]] int RunLintCommand(const std::vector<std::string>& args);

// The findings and summary as one JSON object (`--format json`).
std::string LintJson(const std::vector<Diagnostic>& findings, const LintSummary& summary);

}  // namespace orvo
