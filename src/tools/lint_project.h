#pragma once
// What orvo lint reads from a folder before it checks anything: every
// script as a compiled image, and the names of the resources the game holds.
// Shared by the lint's loader and its checks only.
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "script/compile.h"
#include "script/image/image.h"
#include "state/engine/settings.h"
#include "tools/report.h"
#include "tools/script_sources.h"

namespace orvo::lint {

struct Script {
  std::string name;  // upper-cased, CP932
  std::string file;  // for messages: the source path, or NAME.S in a built game
  ScriptSlot slot;   // the compiled image, unpacked
  bool definitionFile = false;
  std::vector<int> stringLines;  // source line of each string (sources only)
  std::vector<NameUse> nameUses;
  std::vector<CommandUse> commands;  // sources only
};

// Upper-cased names (CP932) of what the game folder or the source holds.
struct Resources {
  std::unordered_set<std::string> pictures;  // entry names; loose pictures without ".PNG"
  std::unordered_set<std::string> voices;    // file names with their extension
  std::unordered_set<std::string> effects;   // file names with their extension
  // Entry names of the music archives. A game with streamed music plays
  // only that; the extracted music is used by a game without it.
  std::unordered_set<std::string> streamedMusic;
  std::unordered_set<std::string> extractedMusic;
};

struct Project {
  bool fromSource = false;
  std::string scriptsLabel;  // the scripts folder (or ov_scr.ovd) as messages name it
  std::vector<Script> scripts;
  Resources resources;
  std::string defFirstLine;                    // _DEF.S's first line, CP932 (sources only)
  std::vector<std::string> macroNames;         // of _DEF.S, CP932 (sources only)
  std::unordered_set<std::string> unreadable;  // scripts whose source could not be read
  int lines = 0;
  // The configuration the game plays with (config.ini or _CONFIG.OVD), and
  // its file as messages name it; none when it cannot be read.
  std::optional<GameConfig> config;
  std::string configLabel;
};

// The candidate nearest to `word` by edit distance (letter case ignored),
// when it is near enough to be a likely slip: at most one edit in four
// letters (at least one). Empty when none is.
std::string NearestName(std::string_view word, const std::vector<std::string>& candidates);
// " (did you mean NAME?)" for NearestName's answer, UTF-8; empty when none.
std::string DidYouMean(std::string_view word, const std::vector<std::string>& candidates);

// The arguments of every command line, checked by the command table.
void CheckCommandArguments(const Project& project, ToolReport& report);

// Reads a source folder (compiling every script, config.ini for the modes
// and its own errors) or a built game folder into `project`. False when the
// folder is neither.
[[nodiscard]] bool LoadProject(const std::filesystem::path& folder, const SourceReading& reading,
                               ToolReport& report, Project* project);

// Every check; findings go to `report`.
void CheckProject(const Project& project, ToolReport& report);

}  // namespace orvo::lint
