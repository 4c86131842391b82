// A window session recorded and replayed: the window (SDL's dummy video
// driver, so no display is needed) is driven by pushed SDL events, its
// recording is replayed headless, and both runs end in the same state file.
// Skipped when the window cannot open at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "choice_view.h"
#include "game_fixture.h"

namespace orvo::test {
namespace {

namespace fs = std::filesystem;

// Random draws (the seed), message clicks, a choice taken with the mouse,
// a key and the wheel.
constexpr char kSessionScript[] = R"(; a short session
!V1=Q1000
!V2=Q1000
First page.
Second page.
@SELECT
{
<Left
!V3=1
<Right
!V3=2
}
!V4=Q1000
After the choice.
)";

constexpr int kFrames = 240;
constexpr int kChoiceFrame = 150;

// The environment of one window run of the test, put back afterwards.
class WindowEnvironment {
 public:
  WindowEnvironment(const fs::path& runtime) {
    Set("SDL_VIDEODRIVER", "dummy");
    Set("SDL_AUDIODRIVER", "dummy");
    Set("XDG_RUNTIME_DIR", runtime.string());
  }
  ~WindowEnvironment() {
    for (const auto& [name, value] : saved) {
      if (value.empty()) {
        unsetenv(name.c_str());
      } else {
        setenv(name.c_str(), value.c_str(), 1);
      }
    }
  }

 private:
  void Set(const char* name, const std::string& value) {
    const char* old = std::getenv(name);
    saved.emplace_back(name, old ? old : "");
    setenv(name, value.c_str(), 1);
  }
  std::vector<std::pair<std::string, std::string>> saved;
};

std::string ReadText(const fs::path& path) {
  if (!fs::exists(path)) return "";
  const auto bytes = ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

class RecordRun : public ::testing::Test {
 protected:
  void SetUp() override {
    game = BuildGame({{"_start", kSessionScript}});
    // Where the choice's buttons stand, from a headless run to the choice.
    const std::string atChoice =
        RunAndState(game, kChoiceFrame, "20 click 100 100\n60 click 100 100\n");
    choices = ChoicesOf(atChoice);
  }

  // Replays `input` headless into `stateFile` from the saves the game started
  // with (none).
  RunResult Replay(const fs::path& input, const fs::path& stateFile,
                   const std::vector<std::string>& more = {}) {
    fs::remove_all(game.folder / "save");
    std::vector<std::string> args = {"run",
                                     game.folder.string(),
                                     "--headless",
                                     "--input",
                                     input.string(),
                                     "--state",
                                     std::to_string(kFrames - 1) + ":" + stateFile.string()};
    args.insert(args.end(), more.begin(), more.end());
    RunResult result;
    result.status = RunOrvo(args, &result.output);
    result.state = ReadText(stateFile);
    return result;
  }

  Game game;
  std::vector<ChoiceButton> choices;
};

TEST_F(RecordRun, ARecordedWindowSessionReplaysHeadlessToTheSameState) {
  ASSERT_EQ(choices.size(), 2u);
  const ChoiceButton& right = choices[1];
  const fs::path dir = game.folder.parent_path();
  const std::string cx = std::to_string(right.x + right.w / 2);
  const std::string cy = std::to_string(right.y + right.h / 2);
  // The hands of the session, pushed into the window as SDL events.
  WriteText(dir / "hands.txt", "20 click 100 100\n60 click 100 100\n" +
                                   std::to_string(kChoiceFrame) + " move " + cx + " " + cy + "\n" +
                                   std::to_string(kChoiceFrame + 5) + " click " + cx + " " + cy +
                                   "\n200 key SPACE\n210 wheel -1\n220 move 7 9\n");
  const fs::path recording = dir / "session.txt";
  const fs::path windowState = dir / "window.json";
  fs::create_directories(dir / "runtime");
  fs::remove_all(game.folder / "save");
  std::string output;
  int status = 0;
  {
    WindowEnvironment environment(dir / "runtime");
    status = RunOrvo({"run", game.folder.string(), "--input", (dir / "hands.txt").string(),
                      "--record", recording.string(), "--frames", std::to_string(kFrames),
                      "--state", std::to_string(kFrames - 1) + ":" + windowState.string()},
                     &output);
  }
  if (status != 0 && output.find("could not start") != std::string::npos)
    GTEST_SKIP() << "no window could open: " << output;
  ASSERT_EQ(status, 0) << output;
  const std::string window = ReadText(windowState);
  ASSERT_FALSE(window.empty()) << output;
  EXPECT_EQ(IntField(window, "V3"), 2) << "the choice was taken in the window\n" << window;

  const std::string recorded = ReadText(recording);
  EXPECT_NE(recorded.find("# seed "), std::string::npos) << recorded;
  EXPECT_NE(recorded.find(std::to_string(kChoiceFrame + 5) + " down left\n"), std::string::npos)
      << "each event at the pass it was taken\n"
      << recorded;
  EXPECT_NE(recorded.find("200 keydown SPACE\n201 keyup SPACE\n"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find("210 wheel -1\n"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find(std::to_string(kFrames) + " quit\n"), std::string::npos) << recorded;

  // No --frames and no --seed: the file carries both.
  const RunResult replay = Replay(recording, dir / "replay.json");
  ASSERT_EQ(replay.status, 0) << replay.output;
  EXPECT_EQ(replay.state, window);

  // The seed matters: another one draws other numbers.
  const RunResult reseeded = Replay(recording, dir / "reseeded.json", {"--seed", "12345"});
  ASSERT_EQ(reseeded.status, 0) << reseeded.output;
  EXPECT_NE(reseeded.state, window);
}

}  // namespace
}  // namespace orvo::test
