// End to end: small games built from source with the project's own tools,
// run headless, judged by their state files and frames.
#include <gtest/gtest.h>

#include <strings.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "platform/render/soft_image.h"
#include "support/test_support.h"
#include "tools/game_fixture.h"

namespace orvo {
namespace {

namespace fs = std::filesystem;

using test::BuildGame;
using test::ExpectHas;
using test::Game;
using test::RunAndState;

TEST(GameRun, CallsAndReturnsAcrossScripts) {
  Game game = BuildGame({
      {"_start", "; start\n!V1=1\n@CALL FIRST\n!V2=V1+1\n@CALL FIRST:again\n=\n"},
      {"FIRST", "; first\n!V1=V1+10\n@CALL SECOND\n@RETURN\n:again\n!V9=9\n@RETURN\n"},
      {"SECOND", "; second\n!#ANSWER=42\n!D3=V1*3\n"},
  });
  const std::string state = RunAndState(game, 4);
  ExpectHas(state, "\"script\": \"_START\"");
  ExpectHas(state, "\"callDepth\": 0");
  ExpectHas(state, "\"waitState\": 2");
  ExpectHas(state, "\"V1\": 11");
  ExpectHas(state, "\"V2\": 12");
  ExpectHas(state, "\"V9\": 9");
  ExpectHas(state, "\"V42\": 42");
  ExpectHas(state, "\"D3\": 33");
  ExpectHas(state, "\"errors\": []");
}

TEST(GameRun, SubScriptRunsBesideTheMainScript) {
  Game game = BuildGame({
      {"_start", "; start\n!V1=1\n@CALL2 HELPER:entry\n!V3=V2+1\n=\n"},
      {"HELPER", "; helper\n!V2=100\n:entry\n!V2=V2+5\n@END\n"},
  });
  const std::string state = RunAndState(game, 2);
  ExpectHas(state, "\"script\": \"_START\"");
  ExpectHas(state, "\"V2\": 5");
  ExpectHas(state, "\"V3\": 6");
  ExpectHas(state, "\"callDepth\": 0");
}

TEST(GameRun, BranchBlocksCountHiddenBranches) {
  // CJMP with selector 2 takes the third branch, hidden or not; SELECT
  // with a preset of 2 takes the second branch over all branches; SWITCH
  // takes its first true branch.
  Game game =
      BuildGame({{"_start",
                  "; branches\n!V5=2\n@CJMP V5\n{\n<(V1=1)\n!V10=1\n<\n!V10=2\n<\n!V10=3\n}\n"
                  "!V6=2\n@SELECT V6\n{\n<(V1=7)one\n!V11=1\n<two\n!V11=2\n<CANCEL\n!V11=3\n}\n"
                  "@SWITCH\n{\n<(V1=1)\n!V12=1\n<(V5=2)\n!V12=2\n<\n!V12=3\n}\n=\n"}});
  const std::string state = RunAndState(game, 2);
  ExpectHas(state, "\"V10\": 3");
  ExpectHas(state, "\"V11\": 2");
  ExpectHas(state, "\"V12\": 2");
}

// The configured defaults of the player's settings are in their G variables
// from the first instruction on (G58 and G69 with their zero replacements).
TEST(GameRun, StartUpAppliesTheUserDefaults) {
  const Game game =
      BuildGame({{"_start", "; defaults\n@SLEEP 16\n"}}, "defaultG67 = 180\ndefaultG66 = 2\n");
  const std::string state = RunAndState(game, 2);
  ExpectHas(state, "\"G67\": 180");
  ExpectHas(state, "\"G66\": 2");
  ExpectHas(state, "\"G58\": 100");
  ExpectHas(state, "\"G69\": 127");
}

TEST(GameRun, SelectWithoutPresetOpensTheChoice) {
  Game game = BuildGame({{"_start",
                          "; choice\n@SELECT\n{\n<(V1=1)hidden\n!V1=1\n<shown\n!V1=2\n"
                          "<CANCEL\n!V1=3\n}\n"}});
  const std::string state = RunAndState(game, 3);
  ExpectHas(state, "\"gameMode\": 2");
}

TEST(GameRun, ErrorsAreReportedWithScriptAndLine) {
  Game game = BuildGame({{"_start", "; errors\n!V1=5\n!V2=V1/0\n@GO nowhere\n=\n"}});
  const std::string state = RunAndState(game, 2);
  ExpectHas(state, "\"_START.S(2): ");
  ExpectHas(state, "\"_START.S(3): ");
}

// Read tracking: a message line marks its bit; a negative line base in the
// catalog means nothing is tracked and every line counts as read (S809 1).
TEST(GameRun, ReadTrackingFollowsTheLineBase) {
  Game game = BuildGame({{"_start", "; read\nHello\n"}});
  std::string state = RunAndState(game, 2);
  ExpectHas(state, "\"waitState\": 1");
  EXPECT_EQ(state.find("\"S809\""), std::string::npos) << state;

  // The catalog entry of _start: its read-flag base is 12 bytes before its end.
  auto archive = test::ReadFile(game.folder / "ov_scr.ovd");
  const int entrySize = archive[4] | (archive[5] << 8);
  const int count = archive[6] | (archive[7] << 8);
  bool patched = false;
  for (int i = 0; i < count; ++i) {
    const size_t entry = 16 + static_cast<size_t>(i) * entrySize;
    if (strcasecmp(reinterpret_cast<const char*>(&archive[entry]), "_start") != 0) continue;
    for (int k = 0; k < 4; ++k) archive[entry + entrySize - 12 + k] = 0xFF;
    patched = true;
  }
  ASSERT_TRUE(patched);
  test::WriteFile(game.folder / "ov_scr.ovd", archive);
  state = RunAndState(game, 2);
  ExpectHas(state, "\"S809\": 1");
}

TEST(GameRun, ShotsShowTheComposedFrame) {
  Game game = BuildGame({{"_start", "; idle\n=\n"}});
  std::string out;
  const fs::path shot = game.folder / "frame.png";
  ASSERT_EQ(test::RunOrvo({"run", game.folder.string(), "--headless", "--frames", "2", "--shot",
                           "1:" + shot.string()},
                          &out),
            0)
      << out;
  auto bytes = test::ReadFile(shot);
  platform::SoftImage image;
  ASSERT_TRUE(platform::DecodeImageFile(bytes, &image));
  EXPECT_EQ(image.width, 640);
  EXPECT_EQ(image.height, 480);
  EXPECT_EQ(image.at(320, 240), 0xFF000000u);
}

TEST(GameRun, RunsAreDeterministic) {
  Game game = BuildGame({{"_start", "; random\n!V1=Q1000\n!V2=Q1000\n!V3=Q7\n=\n"}});
  const std::string first = RunAndState(game, 2);
  const std::string second = RunAndState(game, 2);
  EXPECT_EQ(first, second);
  ExpectHas(first, "\"V1\": ");
}

}  // namespace
}  // namespace orvo

namespace orvo {
namespace {

// A timed wait of 40 ms holds the script for the three following ticks.
TEST(GameRun, TimedWaitHoldsTheScript) {
  Game game = BuildGame({{"_start", "; sleep\n@SLEEP 40\n!V1=1\n=\n"}});
  struct Case {
    int frames;
    const char* expect;
  } cases[] = {{1, "\"sleepRemainingMs\": 40"},
               {3, "\"sleepRemainingMs\": 8"},
               {4, "\"sleepRemainingMs\": 0"},
               {5, "\"V1\": 1"}};
  for (const auto& c : cases) {
    const std::string state = RunAndState(game, c.frames);
    ExpectHas(state, c.expect);
    if (c.frames == 4) {
      EXPECT_EQ(state.find("\"V1\""), std::string::npos) << state;
    }
  }
}

}  // namespace
}  // namespace orvo

namespace orvo {
namespace {

// --audio writes the run's mix: 44100 Hz 16-bit stereo, round(N × 705.6)
// frames for N passes (silence while nothing plays).
TEST(GameRun, AudioHoldsSixteenMillisecondsAPass) {
  Game game = BuildGame({{"_start", "; wait\n=\n"}});
  for (int frames : {1, 5, 64}) {
    const fs::path wav = game.folder / ("run" + std::to_string(frames) + ".wav");
    std::string out;
    ASSERT_EQ(test::RunOrvo({"run", game.folder.string(), "--headless", "--frames",
                             std::to_string(frames), "--audio", wav.string()},
                            &out),
              0)
        << out;
    const std::vector<uint8_t> bytes = test::ReadFile(wav);
    const size_t mixFrames = static_cast<size_t>((frames * 7056 + 5) / 10);
    ASSERT_EQ(bytes.size(), 44 + mixFrames * 4);
    const auto le32 = [&](size_t at) {
      return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t{bytes[at + 3]} << 24;
    };
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(le32(24), 44100u);
    EXPECT_EQ(bytes[22], 2);   // channels
    EXPECT_EQ(bytes[34], 16);  // bits
    EXPECT_EQ(le32(40), mixFrames * 4);
    EXPECT_TRUE(std::all_of(bytes.begin() + 44, bytes.end(), [](uint8_t b) { return b == 0; }));
  }
  std::string out;
  EXPECT_EQ(test::RunOrvo({"run", game.folder.string(), "--headless", "--frames", "1521743",
                           "--audio", (game.folder / "long.wav").string()},
                          &out),
            2);
}

}  // namespace
}  // namespace orvo
