#pragma once
#include <string>
#include <vector>

namespace orvo {

// `orvo build-game SRC_DIR OUT_DIR [--assets PROGRAM] [--encoding cp932|utf-8]`: the whole pipeline
// from a game's sources to a runnable game folder. SRC_DIR holds
//   config.ini            the configuration text  -> _CONFIG.OVD
//   scripts/*.S           script sources          -> ov_scr.ovd
//   gra/*.png             pictures                -> ov_gra.ovd (packed images)
//   bgm/ ogm/ anim/       music and movies        -> ov_bgm.ovd, ov_ogm.ovd, ov_anim.ovd
//   cv/ se/ pg/           voices, effects, loose pictures -> ov_cv.ovd, ov_se.ovd, ov_pg.ovd
// --assets runs PROGRAM GEN_DIR first; what it writes into GEN_DIR (same
// layout) joins the sources. --encoding is that of the script sources.
[[nodiscard]] int RunBuildGameCommand(const std::vector<std::string>& args);

}  // namespace orvo
