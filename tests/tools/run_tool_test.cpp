/*
 * Runs the orvo command line through test::RunOrvo and checks its exit status and printed text.
 * The expected statuses separate a refused command line (2) from a run that fails on what it finds
 * on disk (1), with 0 for success.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_support.h"

namespace orvo {
namespace {

namespace fs = std::filesystem;

TEST(CommandLine, HelpAndVersion) {
  std::string out;
  EXPECT_EQ(test::RunOrvo({"--help"}, &out), 0);
  EXPECT_NE(out.find("orvo run GAME_DIR"), std::string::npos);
  EXPECT_EQ(test::RunOrvo({"--version"}, &out), 0);
  // Searching backwards from position 0 can match only there, so this is a prefix test.
  EXPECT_EQ(out.rfind("orvo ", 0), 0u);
  EXPECT_EQ(test::RunOrvo({"--no-such-option"}, &out), 2);
}

TEST(CommandLine, RunRefusesBadArguments) {
  auto dir = test::ScratchDir();
  // The folder holds no game configuration, which alone would give 1, so a 2 shows that the
  // arguments were refused first.
  struct Case {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"run", dir.string(), "--headless"}, 2},
      {{"run", dir.string(), "--headless", "--frames", "0"}, 2},
      {{"run", dir.string(), "--headless", "--frames", "x"}, 2},
      {{"run", dir.string(), "--headless", "--frames", "2", "--shot", "nofile"}, 2},
      {{"run", dir.string(), "--frames", "2", "--audio", "x.wav"}, 2},
      {{"run", dir.string(), "--headless", "--frames", "2", "--record", "x.txt"}, 2},
      {{"run", dir.string(), "--headless", "--input", (dir / "no-quit.txt").string()}, 2},
      {{"run", (dir / "missing").string(), "--headless", "--frames", "2"}, 1},
      {{"run", dir.string(), "--headless", "--frames", "2", "--input",
        (dir / "missing.txt").string()},
       1},
  };
  // The file must exist before the loop: a missing input file is expected to give 1, not 2.
  test::WriteText(dir / "no-quit.txt", "3 click 1 1\n");
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(test::RunOrvo(c.args, &out), c.status) << c.args.back() << "\n" << out;
  }
}

// A folder without _CONFIG.OVD ends silently with status 0.
// A CI job that runs a folder without a usable configuration must fail.
TEST(HeadlessRun, AConfigurationThatCannotBeReadFailsTheRunNamingIt) {
  auto dir = test::ScratchDir();
  std::string out;
  EXPECT_EQ(test::RunOrvo({"run", dir.string(), "--headless", "--frames", "5", "--state",
                           "0:" + (dir / "s.json").string()},
                          &out),
            1);
  EXPECT_NE(out.find("orvo: _CONFIG.OVD: not found in"), std::string::npos) << out;
  // State was requested for frame 0, so its absence shows that not even the first frame was
  // reported.
  EXPECT_FALSE(fs::exists(dir / "s.json"));
  // A folder under the configuration's name exists but cannot be read as a file, so the message
  // must differ from "not found".
  fs::create_directory(dir / "_CONFIG.OVD");
  EXPECT_EQ(test::RunOrvo({"run", dir.string(), "--headless", "--frames", "5"}, &out), 1);
  EXPECT_NE(out.find("_CONFIG.OVD: is a folder"), std::string::npos) << out;
}

}  // namespace
}  // namespace orvo
