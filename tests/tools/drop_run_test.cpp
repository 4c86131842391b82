// End to end: a file dropped on the window restarts play with the script of
// the file's name (developer configuration), as an input file's `drop`
// line gives it to a headless run; a name no archive holds is reported.
#include <gtest/gtest.h>

#include "support/test_support.h"
#include "tools/game_fixture.h"

namespace orvo {
namespace {

using test::BuildGame;
using test::ExpectHas;
using test::Game;

Game DropGame() {
  return BuildGame(
      {{"_start", "; start\n!V1=1\nはじめ\n=\n"}, {"OTHER", "; other\n!V2=7\nつぎ\n=\n"}});
}

TEST(DroppedFile, RestartsPlayWithTheScriptOfItsName) {
  const Game game = DropGame();
  const std::string state = test::RunAndState(game, 8, "4 drop /home/someone/scripts/OTHER.S\n");
  ExpectHas(state, "\"script\": \"OTHER\"");
  ExpectHas(state, "\"V2\": 7");
  ExpectHas(state, "\"message\": \"つ");  // the page of OTHER, typing
}

TEST(DroppedFile, ANameThatIsNoScriptIsReported) {
  const Game game = DropGame();
  const test::RunResult r = test::RunHeadless(game, 8, "4 drop /tmp/NOPE.txt\n");
  EXPECT_EQ(r.status, 0) << r.output;
  ExpectHas(r.state, "スクリプト(NOPE)がない");
  ExpectHas(r.state, "\"message\": \"は");  // the page of _start stays
}

}  // namespace
}  // namespace orvo
