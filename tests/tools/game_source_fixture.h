#pragma once
// The smallest game source the tool tests build on: config.ini (640 x 480),
// a _DEF.S and the given _start.S.
#include <filesystem>
#include <string>

#include "support/test_support.h"

namespace orvo::test {

inline std::filesystem::path WriteGameSource(const std::filesystem::path& dir,
                                             const std::string& start) {
  const std::filesystem::path src = dir / "src";
  WriteText(src / "config.ini", "gameTitle = \"Game\"\nscreenSizeCode = 0\n");
  WriteText(src / "scripts" / "_DEF.S", "; definitions\n");
  WriteText(src / "scripts" / "_start.S", start);
  return src;
}

}  // namespace orvo::test
