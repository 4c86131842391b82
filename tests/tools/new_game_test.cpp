// orvo new: the starter game lints clean and plays from its folder, with
// the message window, the speaker's name and the choice
// working; a folder with files is never written into. And every
// subcommand's --help.
#include <gtest/gtest.h>

#include "choice_view.h"
#include "game_fixture.h"
#include "support/test_support.h"
#include "tools/new_game.h"

namespace orvo {
namespace {

namespace fs = std::filesystem;

TEST(NewGame, LintsCleanAndPlaysFromItsFolder) {
  const fs::path dir = test::ScratchDir();
  const fs::path game = dir / "mygame";
  std::string out;
  ASSERT_EQ(test::RunOrvo({"new", game.string()}, &out), 0) << out;
  for (const char* file : {"config.ini", "README.md", "scripts/_start.S", "scripts/stitle.S",
                           "scripts/_DEF.S", "gra/sys_tw.png", "gra/sys_np.png", "gra/BG_ROOM.png"})
    EXPECT_TRUE(fs::exists(game / file)) << file;
  EXPECT_EQ(test::RunOrvo({"lint", game.string()}, &out), 0) << out;
  EXPECT_NE(out.find("orvo lint: 0 errors, 0 warnings"), std::string::npos) << out;

  // Played straight from the source: the greeting, then the question with
  // its two choices, normal play switched on.
  const test::Game played{game, game};
  const std::string clicks = "60 click 600 20\n130 click 600 20\n";
  const std::string greeting = test::RunAndState(played, 59);
  EXPECT_EQ(test::FlatMessage(greeting),
            "Welcome to your new game! Click, or press Space, to go on.");
  EXPECT_EQ(test::StringField(greeting, "speaker"), "Hana");
  EXPECT_NE(greeting.find("\"windowShown\": true"), std::string::npos) << greeting;
  const std::string asked = test::RunAndState(played, 200, clicks);
  EXPECT_EQ(test::FlatMessage(asked), "Shall we go out?") << asked;
  EXPECT_EQ(test::ChoicesOf(asked).size(), 2u) << asked;
  EXPECT_NE(asked.find("\"S1\": 1"), std::string::npos) << asked;
  EXPECT_NE(asked.find("\"errors\": []"), std::string::npos) << asked;
}

TEST(NewGame, NeverWritesIntoAFolderWithFiles) {
  const fs::path dir = test::ScratchDir();
  test::WriteText(dir / "mine" / "notes.txt", "keep");
  std::string out;
  EXPECT_EQ(test::RunOrvo({"new", (dir / "mine").string()}, &out), 1);
  EXPECT_NE(out.find("orvo new: " + (dir / "mine").string() + ": holds files already"),
            std::string::npos)
      << out;
  EXPECT_FALSE(fs::exists(dir / "mine" / "config.ini"));
  EXPECT_EQ(test::RunOrvo({"new"}, &out), 2);
  fs::create_directories(dir / "empty");
  EXPECT_EQ(test::RunOrvo({"new", (dir / "empty").string()}, &out), 0) << out;
}

class CommandHelp : public testing::TestWithParam<const char*> {};

TEST_P(CommandHelp, PrintsTheUsageAndSucceeds) {
  std::string out;
  EXPECT_EQ(test::RunOrvo({GetParam(), "--help"}, &out), 0);
  EXPECT_EQ(out.rfind("usage:\n  orvo " + std::string(GetParam()), 0), 0u) << out;
}

INSTANTIATE_TEST_SUITE_P(Subcommands, CommandHelp,
                         testing::Values("new", "run", "compile", "pack", "unpack", "list",
                                         "config", "build-game", "lint", "wady"));

}  // namespace
}  // namespace orvo
