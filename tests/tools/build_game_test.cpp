// orvo build-game and the other tools speak like compilers: the author's
// file names, one message prefix, usage errors 2 and failures 1, and a
// failed build leaves the game folder as it was.
#include <gtest/gtest.h>

#include <map>

#include "platform/files/files.h"
#include "platform/fonts/fonts.h"
#include "support/test_support.h"
#include "tools/game_source_fixture.h"

namespace orvo {
namespace {

namespace fs = std::filesystem;

using test::WriteGameSource;

// Runs the orvo tools on scratch folders and checks the exit status, the printed text and the
// files left on disk. The build tests write a small game source, build it through RunOrvo and
// compare folders with the two helpers below, which give sorted names or whole contents, so the
// order in which a directory is listed cannot matter. The usage tests push one table of command
// lines through a single test body, which fills in the scratch folder's path first.
std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Keyed by name and holding each file's bytes, so comparing two of these maps catches an added, a
// missing and an altered file alike. It looks at direct entries only and reads each as a file, so
// it suits a flat folder.
std::map<std::string, std::vector<uint8_t>> Contents(const fs::path& folder) {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& e : fs::directory_iterator(folder))
    files[e.path().filename()] = test::ReadFile(e.path());
  return files;
}

TEST(BuildGame, MessagesNameTheAuthorsFiles) {
  const fs::path dir = test::ScratchDir();
  // The bad assignment stands on the second script line, hence the (2) in the expected message;
  // 10000 is one past the largest allowed index.
  const fs::path src = WriteGameSource(dir, "=\n!V10000=1\n");
  std::string out;
  EXPECT_EQ(test::RunOrvo({"build-game", src.string(), (dir / "game").string()}, &out), 1);
  // The whole output is compared, so a second message or a tool prefix before the script's path
  // would fail here.
  EXPECT_EQ(out, (src / "scripts" / "_start.S").string() +
                     "(2):(COMPILE) 変数範囲外 V10000 \u2014 variable out of range (V takes "
                     "0..9999)\n");

  // The script is still wrong at this point, yet only the missing configuration may be reported.
  fs::remove(src / "config.ini");
  EXPECT_EQ(test::RunOrvo({"build-game", src.string(), (dir / "game").string()}, &out), 1);
  EXPECT_EQ(out, (src / "config.ini").string() +
                     ": error: no such file (the game's configuration text; "
                     "docs/config-format.md)\n");
  // Nothing of the build is left beside the game folder.
  EXPECT_EQ(Entries(dir), std::vector<std::string>{"src"});
}

TEST(BuildGame, AFailedBuildLeavesTheGameFolderAsItWas) {
  const fs::path dir = test::ScratchDir();
  const fs::path src = WriteGameSource(dir, "!V1=1\n=\n");
  const fs::path game = dir / "game";
  std::string out;
  ASSERT_EQ(test::RunOrvo({"build-game", src.string(), game.string()}, &out), 0) << out;
  // A file no build wrote, so the snapshot also shows whether a failed build drops or touches
  // things it does not know.
  test::WriteText(game / "notes.txt", "a file of the author's");
  const auto before = Contents(game);

  // An unknown command makes the compile fail after a good game already exists in the output
  // folder.
  test::WriteText(src / "scripts" / "_start.S", "@NOPE\n");
  EXPECT_EQ(test::RunOrvo({"build-game", src.string(), game.string()}, &out), 1);
  EXPECT_EQ(Contents(game), before);
  // A working folder left beside the game would show up as a third name.
  EXPECT_EQ(Entries(dir), (std::vector<std::string>{"game", "src"}));

  // A good build replaces the whole folder (named here with a trailing slash).
  test::WriteText(src / "scripts" / "_start.S", "!V1=2\n=\n");
  // A path ending in a slash has an empty filename() in std::filesystem, so names derived from it
  // differ from those of the plain path.
  ASSERT_EQ(test::RunOrvo({"build-game", src.string(), game.string() + "/"}, &out), 0) << out;
  std::vector<std::string> entries = Entries(game);
  // The atlas depends on the fonts of the machine; std::erase does nothing when the name is
  // absent, so the next check holds either way. The author's notes.txt must be gone by then.
  std::erase(entries, "_FONTSET.OVD");  // where Japanese fonts are installed
  EXPECT_EQ(entries, (std::vector<std::string>{"_CONFIG.OVD", "ov_scr.ovd"}));
  // Only the value given to V1 changed, so different archive bytes prove that the new script was
  // built in.
  EXPECT_NE(test::ReadFile(game / "ov_scr.ovd"), before.at("ov_scr.ovd"));
  // A folder created with owner-only rights, as mkdtemp does, and then moved into place would fail
  // this.
  EXPECT_EQ(fs::status(game).permissions() & fs::perms::others_read, fs::perms::others_read);
}

// The atlas the build writes is the one a new player's first start would
// write: the start finds it and does not build its own.
TEST(BuildGame, WritesTheAtlasOfTheFirstStart) {
  const fs::path dir = test::ScratchDir();
  const fs::path src = WriteGameSource(dir, "=\n");
  const fs::path game = dir / "game";
  std::string out;
  ASSERT_EQ(test::RunOrvo({"build-game", src.string(), game.string()}, &out), 0) << out;
  // Without a Japanese font the build must succeed and write no atlas. The skip also leaves the
  // test, so the comparison below runs only where an atlas was made.
  if (platform::ListJapaneseFonts().empty()) {
    EXPECT_FALSE(fs::exists(game / "_FONTSET.OVD"));
    GTEST_SKIP() << "no Japanese font installed";
  }
  const std::vector<uint8_t> built = test::ReadFile(game / "_FONTSET.OVD");
  // With the built atlas gone, the file read after the run can only be the one the run wrote
  // itself.
  fs::remove(game / "_FONTSET.OVD");
  ASSERT_EQ(test::RunOrvo({"run", game.string(), "--headless", "--frames", "1"}, &out), 0) << out;
  EXPECT_TRUE(test::ReadFile(game / "_FONTSET.OVD") == built);
}

// Since a good build replaces the whole output folder, one that has files but lacks _CONFIG.OVD is
// refused instead of being emptied.
TEST(BuildGame, RefusesAFolderThatHoldsNoGame) {
  const fs::path dir = test::ScratchDir();
  const fs::path src = WriteGameSource(dir, "=\n");
  test::WriteText(dir / "home" / "letter.txt", "keep me");
  std::string out;
  EXPECT_EQ(test::RunOrvo({"build-game", src.string(), (dir / "home").string()}, &out), 1);
  EXPECT_NE(out.find("orvo build-game: " + (dir / "home").string() +
                     ": holds files but no game (_CONFIG.OVD)"),
            std::string::npos)
      << out;
  EXPECT_TRUE(fs::exists(dir / "home" / "letter.txt"));
}

// Every tool reads a script by one rule: UTF-8 when it is valid UTF-8 with
// non-ASCII text, else CP932; a file mixing both is refused at its first
// line of the other kind.
TEST(BuildGame, ReadsScriptsByTheOneEncodingRule) {
  const fs::path dir = test::ScratchDir();
  const fs::path src = WriteGameSource(dir, "; start\n=\nこんにちは\n=\n");
  const fs::path start = src / "scripts" / "_start.S";
  std::string out;
  // The same script must build silently with the encoding detected, forced to CP932 and forced to
  // UTF-8. The second and third rounds build over the game of the first.
  for (const std::vector<std::string>& extra :
       {std::vector<std::string>{}, {"--encoding", "cp932"}, {"--encoding", "utf-8"}}) {
    std::vector<std::string> args = {"build-game", src.string(), (dir / "game").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    EXPECT_EQ(test::RunOrvo(args, &out), 0) << out;
    EXPECT_EQ(out, "");
  }
  test::WriteText(start, "; start\n=\nこんにちは\n\x82\xb1\x82\xf1\n=\n");
  for (const char* tool : {"build-game", "compile", "lint"}) {
    std::vector<std::string> args = {tool, src.string()};
    // Of the three tools, only build-game is given an output folder.
    if (std::string(tool) == "build-game") args.push_back((dir / "game").string());
    EXPECT_EQ(test::RunOrvo(args, &out), 1) << tool;
    EXPECT_NE(out.find(start.string() +
                       ":4: error: this file mixes UTF-8 and Shift-JIS (CP932) lines: this line "
                       "is written in another encoding than line 3"),
              std::string::npos)
        << tool << ": " << out;
  }
  // Forced, the file is read as told.
  EXPECT_EQ(test::RunOrvo(
                {"build-game", src.string(), (dir / "game").string(), "--encoding", "cp932"}, &out),
            0)
      << out;
}

struct UsageCase {
  std::vector<std::string> args;
  int status;
  std::string prefix;  // the first message starts so ("@D" stands for the scratch folder)
};

// GoogleTest prints a parameter through this operator, found because it shares the type's
// namespace; a failing case then shows its command line.
std::ostream& operator<<(std::ostream& os, const UsageCase& c) {
  for (const std::string& a : c.args) os << a << " ";
  return os;
}

class ToolUsage : public testing::TestWithParam<UsageCase> {};

// Every tool: usage errors exit 2, failures 1, and the message says which
// tool speaks.
TEST_P(ToolUsage, ExitsAndPrefixesAlike) {
  const fs::path dir = test::ScratchDir();
  WriteGameSource(dir, "=\n");
  test::WriteText(dir / "short.ovd", "OVN0");
  // These 16 bytes, newline included, are the size quoted in the config dump warning; changing the
  // text means changing that case too.
  test::WriteText(dir / "one.ini", "gameTitle = \"A\"\n");
  std::vector<std::string> args;
  for (std::string a : GetParam().args) {
    // Replaces the first @D wherever it stands, so 5:@D/x.png works too. A second one in the same
    // argument would stay as it is.
    if (const size_t at = a.find("@D"); at != std::string::npos) a.replace(at, 2, dir.string());
    args.push_back(a);
  }
  std::string out;
  EXPECT_EQ(test::RunOrvo(args, &out), GetParam().status) << out;
  std::string prefix = GetParam().prefix;
  if (const size_t at = prefix.find("@D"); at != std::string::npos)
    prefix.replace(at, 2, dir.string());
  // Searching backwards from position 0 can match only at the very start, so this is a starts-with
  // test and whatever follows the prefix, such as the usage text, is left open.
  EXPECT_EQ(out.rfind(prefix, 0), 0u) << out;
}

INSTANTIATE_TEST_SUITE_P(
    Tools, ToolUsage,
    testing::Values(
        UsageCase{{"build-game", "--bogus"}, 2, "orvo build-game: unknown option --bogus\nusage:"},
        UsageCase{{"build-game", "@D/src"}, 2, "orvo build-game: give SRC_DIR and OUT_DIR"},
        UsageCase{{"build-game", "@D/src", "@D/g", "--encoding", "latin1"},
                  2,
                  "orvo build-game: unknown encoding"},
        UsageCase{{"build-game", "@D/none", "@D/g"}, 1, "orvo build-game: @D/none: no such folder"},
        UsageCase{{"compile"}, 2, "orvo compile: give the SRC_DIR"},
        UsageCase{{"compile", "@D/none"}, 1, "orvo compile: @D/none: no such folder"},
        UsageCase{{"pack", "scr"}, 2, "orvo pack: give KIND"},
        UsageCase{{"pack", "xyz", "@D", "@D/x.ovd"}, 2, "orvo pack: unknown kind"},
        UsageCase{{"list"}, 2, "orvo list: give one ARCHIVE"},
        UsageCase{{"list", "@D/missing.ovd"}, 1, "orvo list: @D/missing.ovd: cannot be opened"},
        UsageCase{{"list", "@D/short.ovd"}, 1, "orvo list: @D/short.ovd: "},
        UsageCase{{"unpack", "@D/missing.ovd", "@D/out"},
                  1,
                  "orvo unpack: @D/missing.ovd: cannot be opened"},
        UsageCase{{"config", "frobnicate"}, 2, "orvo config: bad arguments"},
        UsageCase{{"config", "dump", "@D/missing"}, 1, "orvo config: @D/missing: cannot be read"},
        UsageCase{{"config", "dump", "@D/one.ini"},
                  0,
                  "orvo config: warning: @D/one.ini is 16 bytes, not the 4096 of a "
                  "configuration file"},
        UsageCase{{"run", "@D", "--headless", "--frames", "5", "--shot", "5:@D/x.png"},
                  2,
                  "orvo run: frame 5 of @D/x.png is past the run's last frame (--frames 5 runs "
                  "frames 0..4)"},
        UsageCase{{"run", "@D", "--headless", "--frames", "5", "--state", "9:@D/x.json"},
                  2,
                  "orvo run: frame 9"},
        UsageCase{{"lint", "--bogus"}, 2, "orvo lint: unknown option --bogus"},
        UsageCase{{"@D/a", "@D/b"}, 2, "orvo: give one GAME_DIR or SRC_DIR"}));

}  // namespace
}  // namespace orvo
