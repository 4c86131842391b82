// Playing from a source folder: the cache it builds into, what a rebuild
// takes again, and the reload key.
#include "tools/source_play.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include "backlog/backlog.h"
#include "engine/main.h"
#include "engine/state_file.h"
#include "platform/backends/headless.h"
#include "platform/render/draw.h"
#include "platform/render/soft_image.h"
#include "support/test_support.h"
#include "tools/choice_view.h"
#include "tools/game_build.h"
#include "tools/game_source_fixture.h"

namespace orvo {
namespace {

namespace fs = std::filesystem;

fs::path WriteSource(const fs::path& dir, const std::string& start) {
  const fs::path src = test::WriteGameSource(dir, start);
  platform::SoftImage picture;
  picture.width = picture.height = 8;
  picture.pixels.assign(64, 0xFF336699);
  fs::create_directories(src / "gra");
  EXPECT_TRUE(platform::WritePng(picture, src / "gra" / "BG.png"));
  return src;
}

// Each test keeps its cache in its own scratch folder.
fs::path UseScratchCache(const fs::path& dir) {
  setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
  return dir / "cache";
}

TEST(SourcePlay, RecognisesASourceFolderAndCachesItByPath) {
  const fs::path dir = test::ScratchDir();
  const fs::path cache = UseScratchCache(dir);
  const fs::path src = WriteSource(dir, "=\n");
  EXPECT_TRUE(IsGameSource(src));
  EXPECT_FALSE(IsGameSource(src / "scripts"));
  const fs::path folder = SourceCacheFolder(src);
  EXPECT_EQ(folder.parent_path(), cache / "orvo" / "build");
  EXPECT_EQ(folder.filename().string().size(), 16u);
  EXPECT_EQ(SourceCacheFolder(src / "scripts" / ".."), folder);  // the canonical path counts
  EXPECT_NE(SourceCacheFolder(dir), folder);
}

TEST(SourcePlay, RunPlaysASourceFolder) {
  const fs::path dir = test::ScratchDir();
  UseScratchCache(dir);
  // UTF-8 text is read as such without being asked.
  const fs::path src = WriteSource(dir, "; 始まり\n@BG BG,0\n!V3=7\n=\n");
  std::string out;
  ASSERT_EQ(test::RunOrvo({"run", src.string(), "--headless", "--frames", "3", "--state",
                           "2:" + (dir / "s.json").string()},
                          &out),
            0)
      << out;
  const std::vector<uint8_t> bytes = test::ReadFile(dir / "s.json");
  const std::string state(bytes.begin(), bytes.end());
  EXPECT_NE(state.find("\"background\": \"BG\""), std::string::npos) << state;
  EXPECT_NE(state.find("\"V3\": 7"), std::string::npos) << state;
  EXPECT_TRUE(fs::exists(SourceCacheFolder(src) / "game" / "ov_gra.ovd"));
  // A source that does not build is not played.
  test::WriteText(src / "scripts" / "_start.S", "@NOPE\n");
  EXPECT_EQ(test::RunOrvo({"run", src.string(), "--headless", "--frames", "3"}, &out), 1);
  EXPECT_NE(out.find((src / "scripts" / "_start.S").string() + "(1):(COMPILE) Syntax: NOPE"),
            std::string::npos)
      << out;
}

fs::file_time_type Stamp(const fs::path& file) { return fs::last_write_time(file); }

TEST(SourcePlay, RebuildsOnlyWhatChanged) {
  const fs::path dir = test::ScratchDir();
  const fs::path src = WriteSource(dir, "@BG BG,0\n=\n");
  GameBuild build;
  build.source = src;
  build.stateDir = dir / "state";
  build.out = dir / "state" / "game";
  ToolReport report{"run"};
  ASSERT_TRUE(BuildGameFolder(build, report));
  const fs::path scripts = build.out / "ov_scr.ovd", pictures = build.out / "ov_gra.ovd",
                 config = build.out / "_CONFIG.OVD";
  const auto scriptsBefore = Stamp(scripts), picturesBefore = Stamp(pictures),
             configBefore = Stamp(config);

  // Nothing changed: nothing is written.
  ASSERT_TRUE(BuildGameFolder(build, report));
  EXPECT_EQ(Stamp(scripts), scriptsBefore);
  EXPECT_EQ(Stamp(pictures), picturesBefore);
  EXPECT_EQ(Stamp(config), configBefore);

  // A changed script rebuilds the script archive only.
  test::WriteText(src / "scripts" / "_start.S", "@BG BG,0\n!V1=1\n=\n");
  ASSERT_TRUE(BuildGameFolder(build, report));
  EXPECT_NE(Stamp(scripts), scriptsBefore);
  EXPECT_EQ(Stamp(pictures), picturesBefore);
  EXPECT_EQ(Stamp(config), configBefore);

  // A build with an error leaves the game as it was.
  const std::vector<uint8_t> good = test::ReadFile(scripts);
  test::WriteText(src / "scripts" / "_start.S", "@NOPE\n");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(BuildGameFolder(build, report));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(test::ReadFile(scripts), good);

  // A folder that is gone takes its archive with it.
  test::WriteText(src / "scripts" / "_start.S", "=\n");
  fs::remove_all(src / "gra");
  ASSERT_TRUE(BuildGameFolder(build, report));
  EXPECT_FALSE(fs::exists(pictures));
  EXPECT_NE(test::ReadFile(scripts), good);
}

// F5 builds again and starts the script again at the line it ran last,
// with the variables kept; a build that fails changes nothing.
struct ReloadRun {
  std::string state;
  std::string errors;
  uint32_t topLeftPixel = 0;  // of the last frame
  size_t backlogEntries = 0;
};

ReloadRun PlayAndReload(const std::string& before, const std::string& after,
                        const std::string& input = "3 key F5\n", int frames = 8) {
  const fs::path dir = test::ScratchDir();
  UseScratchCache(dir);
  const fs::path src = WriteSource(dir, before);
  RunOptions options;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PrepareSourcePlay(src, "run", &options));
  test::WriteText(src / "scripts" / "_start.S", after);
  options.backend = "headless";
  options.frames = frames;
  platform::ResetHeadless();
  std::string error;
  EXPECT_TRUE(platform::SetHeadlessInputText(input, &error)) << error;
  ReloadRun run;
  options.onPassEnd = [&](int32_t pass) {
    if (pass != frames - 1) return;
    run.state = EngineStateJson(pass);
    run.topLeftPixel = platform::Frame().pixels.at(0);
    run.backlogEntries = Backlog.texts.size();
  };
  EXPECT_EQ(RunGame(options), 0);
  run.errors = testing::internal::GetCapturedStderr();
  return run;
}

TEST(SourcePlay, ReloadKeyRebuildsAndRestartsAtTheLine) {
  const ReloadRun run = PlayAndReload("!V1=1\n=\n", "!V1=2\n!V2=5\n=\n");
  EXPECT_NE(run.state.find("\"V1\": 1"), std::string::npos) << run.state;
  EXPECT_NE(run.state.find("\"V2\": 5"), std::string::npos) << run.state << run.errors;
  EXPECT_NE(run.state.find("\"waitState\": 2"), std::string::npos) << run.state;
  EXPECT_NE(run.errors.find("orvo run: F5: building"), std::string::npos) << run.errors;
}

// Waiting at the end of a page, the page's message lines run again.
TEST(SourcePlay, ReloadKeyShowsThePageAgain) {
  const ReloadRun run = PlayAndReload("; s\n>Hana\nHello\n!V2=1\n=\n", "; s\n!V3=4\nHello\n=\n");
  EXPECT_NE(run.state.find("\"V3\": 4"), std::string::npos) << run.state << run.errors;
  EXPECT_EQ(run.state.find("\"V2\""), std::string::npos) << run.state;
}

TEST(SourcePlay, ReloadKeyKeepsTheGameWhenTheBuildFails) {
  const ReloadRun run = PlayAndReload("!V1=1\n=\n", "!V10000=2\n");
  EXPECT_NE(run.state.find("\"V1\": 1"), std::string::npos) << run.state;
  EXPECT_NE(run.state.find("\"waitState\": 2"), std::string::npos) << run.state;
  EXPECT_NE(run.errors.find("変数範囲外 V10000"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("the game goes on as it was"), std::string::npos) << run.errors;
  // ... and over the frame, in the game window.
  EXPECT_EQ(run.topLeftPixel, 0xFF7A1010u);
}

TEST(SourcePlay, ReloadKeyShowsThePageOnce) {
  const std::string page = "; s\n@TITLEMODE 0\nHello\n=\n";
  const ReloadRun run = PlayAndReload(page, page, "40 key F5\n", 90);
  EXPECT_EQ(test::FlatMessage(run.state), "Hello") << run.state << run.errors;
  EXPECT_NE(run.topLeftPixel, 0xFF7A1010u) << "no notice after a build that worked";
  EXPECT_EQ(run.backlogEntries, 0u) << "the page still shows; it has not gone to the backlog";
}

// A reload inside a block starts again where the block's command opens it,
// so that its `}` closes a block that is open; variables stay.
struct BlockReloadCase {
  const char* name;
  const char* script;
  const char* input;  // F5 while the page inside the block waits
};

class BlockReload : public ::testing::TestWithParam<BlockReloadCase> {};

TEST_P(BlockReload, RestartsAtTheEnclosingBlockWithNoNestingError) {
  const BlockReloadCase& c = GetParam();
  const ReloadRun run = PlayAndReload(c.script, c.script, c.input, 400);
  for (const std::string& where : {run.errors, run.state})
    EXPECT_EQ(where.find("ブロックネスト"), std::string::npos) << where;
  EXPECT_EQ(test::FlatMessage(run.state), "Done") << run.state << run.errors;
  EXPECT_EQ(test::IntField(run.state, "V7"), 1) << "the block ran to its end once\n" << run.state;
  EXPECT_EQ(test::IntField(run.state, "V9"), 5) << "variables are kept\n" << run.state;
}

// F5 at the first page inside the block, then a click for each of its two
// pages, which leaves "Done" shown.
// F5 while a choice waits opens the same choice again.
TEST(SourcePlay, ReloadKeyAtAChoiceOpensItAgain) {
  const std::string script = "Pick one.\n@SELECT\n{\n<A\n!V7=1\n<B\n!V7=2\n}\nDone\n=\n";
  const ReloadRun run = PlayAndReload(script, script, "20 click 10 10\n120 key F5\n", 240);
  EXPECT_EQ(test::IntField(run.state, "gameMode"), 2) << run.state << run.errors;
  EXPECT_EQ(test::ChoicesOf(run.state).size(), 2u) << run.state;
  EXPECT_NE(run.errors.find("restarts at line 2"), std::string::npos) << run.errors;
}

constexpr char kClicks[] = "60 key F5\n150 click 10 10\n230 click 10 10\n";

INSTANTIATE_TEST_SUITE_P(
    Blocks, BlockReload,
    ::testing::Values(
        BlockReloadCase{"If", "!V9=5\n@IF V9=5\n{\nInside\n!V7=V7+1\nSecond\n}\nDone\n=\n",
                        kClicks},
        BlockReloadCase{"Else",
                        "!V9=5\n@IF V9=1\n{\n!V7=9\n}\n@ELSE\n{\nInside\n!V7=V7+1\nSecond\n}"
                        "\nDone\n=\n",
                        kClicks},
        BlockReloadCase{"Nested",
                        "!V9=5\n@IF V9=5\n{\n@LOOP V8<1\n{\nInside\n!V8=1\n!V7=V7+1\nSecond\n}"
                        "\n}\nDone\n=\n",
                        kClicks},
        BlockReloadCase{"Switch",
                        "!V9=5\n@SWITCH\n{\n<(V9=5)\nInside\n!V7=V7+1\nSecond\n<\n!V7=8\n}"
                        "\nDone\n=\n",
                        kClicks}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvo
