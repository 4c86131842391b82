#pragma once
// Small games built from source with the project's own tools (orvo
// build-game) and run headless by the orvo binary, for the end-to-end tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace orvo::test {

struct Game {
  std::filesystem::path source, folder;
};

// Builds a 640x480 game from scripts given as UTF-8 text, with further
// configuration lines.
inline Game BuildGame(const std::map<std::string, std::string>& scripts,
                      const std::string& moreConfig = "") {
  Game game;
  const std::filesystem::path dir = ScratchDir();
  game.source = dir / "src";
  game.folder = dir / "game";
  WriteText(game.source / "config.ini",
            "gameTitle = \"Test\"\nwindowTitle = \"Test\"\nscreenSizeCode = 0\n" + moreConfig);
  WriteText(game.source / "scripts" / "_DEF.S", "; definitions\n#ANSWER\tV42\n");
  for (const auto& [name, text] : scripts) WriteText(game.source / "scripts" / (name + ".S"), text);
  std::string out;
  const int status = RunOrvo(
      {"build-game", game.source.string(), game.folder.string(), "--encoding", "utf-8"}, &out);
  EXPECT_EQ(status, 0) << out;
  return game;
}

struct RunResult {
  int status = 0;
  std::string output;  // standard output and error
  std::string state;   // the state file of the last pass ("" when none was written)
};

// Runs the game headless for `frames` passes with an optional input file
// and further arguments.
inline RunResult RunHeadless(const Game& game, int frames, const std::string& input = "",
                             const std::vector<std::string>& more = {}) {
  const std::filesystem::path stateFile = game.folder / "state.json";
  std::filesystem::remove(stateFile);
  std::vector<std::string> args = {"run",
                                   game.folder.string(),
                                   "--headless",
                                   "--frames",
                                   std::to_string(frames),
                                   "--state",
                                   std::to_string(frames - 1) + ":" + stateFile.string()};
  if (!input.empty()) {
    WriteText(game.folder / "input.txt", input);
    args.insert(args.end(), {"--input", (game.folder / "input.txt").string()});
  }
  args.insert(args.end(), more.begin(), more.end());
  RunResult result;
  result.status = RunOrvo(args, &result.output);
  if (std::filesystem::exists(stateFile)) {
    const auto bytes = ReadFile(stateFile);
    result.state.assign(bytes.begin(), bytes.end());
  }
  return result;
}

// The state file of the last pass of a run that must succeed.
inline std::string RunAndState(const Game& game, int frames, const std::string& input = "") {
  const RunResult r = RunHeadless(game, frames, input);
  EXPECT_EQ(r.status, 0) << r.output;
  return r.state;
}

inline void ExpectHas(const std::string& text, const std::string& part) {
  EXPECT_NE(text.find(part), std::string::npos) << "missing " << part << " in\n" << text;
}

}  // namespace orvo::test
