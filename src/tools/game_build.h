#pragma once
// The whole pipeline from a game's source folder to a runnable game folder,
// behind `orvo build-game` and playing straight from a source folder.
//
// A source folder holds
//   config.ini            the configuration text  -> _CONFIG.OVD
//   scripts/*.S           script sources          -> ov_scr.ovd
//   gra/*.png             pictures                -> ov_gra.ovd (packed images)
//   bgm/ ogm/ anim/       music and movies        -> ov_bgm.ovd, ov_ogm.ovd, ov_anim.ovd
//   cv/ se/ pg/           voices, effects, loose pictures -> ov_cv.ovd, ov_se.ovd, ov_pg.ovd
// Messages name the author's files. A build with any error leaves the game
// folder as it was.
#include <filesystem>
#include <string>

#include "tools/report.h"
#include "tools/script_sources.h"

namespace orvo {

struct GameBuild {
  std::filesystem::path source;
  std::filesystem::path out;
  // A program run as PROGRAM GEN_DIR first; what it writes into GEN_DIR
  // (the same layout) joins the sources.
  std::string assets;
  SourceReading reading;
  // Empty for a whole build: the folder is made beside `out` and then takes
  // its place. Otherwise `out` is updated in place and this folder keeps
  // what the last build read (sizes and modification times of its inputs)
  // and the compiled scripts, so only what changed is built again.
  std::filesystem::path stateDir;
  // Show progress while pictures pack (standard error is a terminal).
  bool progress = false;
};

[[nodiscard]] bool BuildGameFolder(const GameBuild& build, ToolReport& report);

// `orvo build-game SRC_DIR OUT_DIR [--assets PROGRAM] [--encoding ...]`.
[[nodiscard]] int RunBuildGameCommand(const std::vector<std::string>& args);

}  // namespace orvo
