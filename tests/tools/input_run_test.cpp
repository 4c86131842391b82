// End to end: input changes of the input file reach the game one by one, so
// a press and release in the same frame still end a wait.
#include <gtest/gtest.h>

#include <string>

#include "tools/game_fixture.h"

namespace orvo {
namespace {

struct InputCase {
  const char* name;
  std::string input;
  int waitsEnded;  // the state file's V1
};

// Eight click waits, V1 counting the ones passed.
std::string EightWaits() {
  std::string script = "; eight waits\n";
  for (int i = 1; i <= 8; ++i) script += "=\n!V1=" + std::to_string(i) + "\n";
  return script + "=\n";
}

std::string QuickClicks(int count, const char* down, const char* up) {
  std::string input;
  for (int i = 0; i < count; ++i) {
    const std::string frame = std::to_string(10 + 3 * i);
    input += frame + " " + down + "\n" + frame + " " + up + "\n";
  }
  return input;
}

class InputRun : public ::testing::TestWithParam<InputCase> {};

TEST_P(InputRun, QuickChangesEndWaits) {
  static const test::Game game = test::BuildGame({{"_start", EightWaits()}});
  const std::string state = test::RunAndState(game, 50, "0 move 100 100\n" + GetParam().input);
  if (GetParam().waitsEnded == 0)
    EXPECT_EQ(state.find("\"V1\""), std::string::npos) << state;
  else
    test::ExpectHas(state, "\"V1\": " + std::to_string(GetParam().waitsEnded));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InputRun,
    ::testing::Values(
        InputCase{"DownAndUpInOneFrame", "10 down left\n10 up left\n", 1},
        InputCase{"EightQuickClicks", QuickClicks(8, "down left", "up left"), 8},
        InputCase{"EightQuickReturns", QuickClicks(8, "keydown RETURN", "keyup RETURN"), 8},
        // Return ends the first wait, then Ctrl skips the others while held.
        InputCase{"ReturnThenCtrl",
                  "10 keydown RETURN\n10 keyup RETURN\n10 keydown LCTRL\n40 keyup LCTRL\n", 8},
        // Ctrl starts skipping, and the Return after it ends the skipping
        // before any wait was skipped.
        InputCase{"CtrlThenReturn",
                  "10 keydown LCTRL\n10 keydown RETURN\n10 keyup RETURN\n40 keyup LCTRL\n", 0},
        InputCase{"RightButtonIsNoClickOnTheText", "10 down right\n10 up right\n", 0}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace orvo
