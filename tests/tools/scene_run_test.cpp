// End to end: scenes built by scripts, composed headless, judged by pixels
// at chosen points and by frame counts.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "platform/render/soft_image.h"
#include "support/test_support.h"

namespace orvo {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kGreen = 0xFF00FF00;
constexpr uint32_t kYellow = 0xFFFFFF00, kMagenta = 0xFFFF00FF, kWhite = 0xFFFFFFFF;

using test::SolidImage;

// Pictures of a 640x480 test game.
void WritePictures(const fs::path& gra) {
  fs::create_directories(gra);
  platform::SoftImage halves = SolidImage(640, 480, kRed);
  for (int y = 0; y < 480; ++y)
    for (int x = 320; x < 640; ++x) halves.at(x, y) = kBlue;
  // The overlay: a white square at the top left, and a magenta one where
  // the first two sprites overlap.
  platform::SoftImage overlay = SolidImage(640, 480, 0);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) overlay.at(x, y) = kWhite;
  for (int y = 290; y < 330; ++y)
    for (int x = 140; x < 180; ++x) overlay.at(x, y) = kMagenta;
  platform::SoftImage rule = SolidImage(640, 480, 0);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const uint32_t v = static_cast<uint32_t>(x * 255 / 639);
      rule.at(x, y) = 0xFF000000u | v << 16 | v << 8 | v;
    }
  const std::map<std::string, platform::SoftImage> pictures = {
      {"HALVES", halves},
      {"BLUE", SolidImage(640, 480, kBlue)},
      {"SA", SolidImage(400, 300, kGreen)},
      {"SB", SolidImage(400, 300, kYellow)},
      {"SC", SolidImage(400, 300, kWhite)},
      {"OBJ", SolidImage(20, 20, kMagenta)},
      {"OVR", overlay},
      {"RULE", rule},
  };
  for (const auto& [name, image] : pictures)
    ASSERT_TRUE(platform::WritePng(image, gra / (name + ".png")));
}

struct SceneResult {
  std::map<int, platform::SoftImage> shots;
  std::map<int, std::string> states;
};

// Builds the game from one script (and further script files by name) and
// runs it headless, keeping the shots and states of the given frames. Screen
// size code 0 is 640x480, 1 800x600.
SceneResult BuildAndRun(const std::string& script, int frames, const std::vector<int>& keep,
                        const std::map<std::string, std::string>& scripts = {},
                        int screenSizeCode = 0) {
  const fs::path dir = test::ScratchDir();
  const fs::path source = dir / "src", game = dir / "game";
  test::WriteText(source / "config.ini", "gameTitle = \"Scene\"\nscreenSizeCode = " +
                                             std::to_string(screenSizeCode) + "\n");
  test::WriteText(source / "scripts" / "_DEF.S", "; definitions\n");
  test::WriteText(source / "scripts" / "_start.S", script);
  for (const auto& [name, text] : scripts) test::WriteText(source / "scripts" / name, text);
  WritePictures(source / "gra");
  std::string out;
  EXPECT_EQ(test::RunOrvo({"build-game", source.string(), game.string()}, &out), 0) << out;
  std::vector<std::string> args = {"run", game.string(), "--headless", "--frames",
                                   std::to_string(frames)};
  for (int f : keep) {
    args.insert(
        args.end(),
        {"--shot", std::to_string(f) + ":" + (dir / (std::to_string(f) + ".png")).string(),
         "--state", std::to_string(f) + ":" + (dir / (std::to_string(f) + ".json")).string()});
  }
  EXPECT_EQ(test::RunOrvo(args, &out), 0) << out;
  SceneResult run;
  for (int f : keep) {
    if (!platform::DecodeImageFile(test::ReadFile(dir / (std::to_string(f) + ".png")),
                                   &run.shots[f]))
      ADD_FAILURE() << "frame " << f << " was not written as a picture";
    const auto bytes = test::ReadFile(dir / (std::to_string(f) + ".json"));
    run.states[f] = std::string(bytes.begin(), bytes.end());
  }
  return run;
}

bool Has(const std::string& state, const std::string& part) {
  return state.find(part) != std::string::npos;
}

TEST(SceneRun, LayersStackInTheirOrder) {
  // Three 400-pixel sprites centred on 0, 320 and 640 overlap at x 120..200 (slots 0
  // and 1) and 440..520 (slots 1 and 2). Pattern 0 draws slots 0, 2, 1 (the
  // middle one in front); pattern 1 draws 2, 1, 0.
  const std::string scene =
      "; layers\n@BG HALVES,0\n@SPR SA,SB,SC,0\n@OBJ_SET 0,OBJ,300,20,2\n@OVR OVR,0\n"
      "@SLEEP 16\n!S50=1\n@SPR SA,SB,SC,0\n=\n";
  SceneResult run = BuildAndRun(scene, 3, {0, 2});
  const platform::SoftImage& first = run.shots[0];
  ASSERT_EQ(first.width, 640);
  EXPECT_TRUE(Has(run.states[0], "\"background\": \"HALVES\"")) << run.states[0];
  EXPECT_TRUE(Has(run.states[0], "\"slot\": 2, \"name\": \"SC\"")) << run.states[0];
  EXPECT_EQ(first.at(10, 100), kRed);      // background, left half
  EXPECT_EQ(first.at(630, 100), kBlue);    // background, right half
  EXPECT_EQ(first.at(10, 10), kWhite);     // overlay square over the background
  EXPECT_EQ(first.at(310, 30), kMagenta);  // object of layer 2
  EXPECT_EQ(first.at(190, 300), kYellow);  // pattern 0: slot 1 over slot 0
  EXPECT_EQ(first.at(480, 300), kYellow);  // and over slot 2
  EXPECT_EQ(first.at(50, 300), kGreen);
  EXPECT_EQ(first.at(600, 300), kWhite);
  const platform::SoftImage& second = run.shots[2];
  EXPECT_EQ(second.at(190, 300), kGreen);   // pattern 1: slot 0 in front
  EXPECT_EQ(second.at(480, 300), kYellow);  // slot 1 over slot 2
}

TEST(SceneRun, EveryLineUpPatternOrdersThreeSprites) {
  // Pixels where slots 0 and 1 (x 190) and slots 1 and 2 (x 480) overlap.
  struct Case {
    int pattern;
    uint32_t at190, at480;
  } cases[] = {{0, kYellow, kYellow}, {1, kGreen, kYellow}, {2, kYellow, kWhite},
               {3, kGreen, kYellow},  {4, kYellow, kWhite}, {7, kYellow, kWhite}};
  for (const auto& c : cases) {
    SceneResult run = BuildAndRun(
        "; pattern\n@BG HALVES,0\n!S50=" + std::to_string(c.pattern) + "\n@SPR SA,SB,SC,0\n=\n", 1,
        {0});
    EXPECT_EQ(run.shots[0].at(190, 300), c.at190) << "pattern " << c.pattern;
    EXPECT_EQ(run.shots[0].at(480, 300), c.at480) << "pattern " << c.pattern;
  }
}

TEST(SceneRun, OverlayDepths) {
  // Depth 1 lies under the sprites, depths 0 and 2 over them.
  struct Case {
    int depth;
    uint32_t atOverlap, atCorner;
  } cases[] = {{0, kMagenta, kWhite}, {1, kYellow, kWhite}, {2, kMagenta, kWhite}};
  for (const auto& c : cases) {
    SceneResult run = BuildAndRun("; overlay\n@BG HALVES,0\n!S18=" + std::to_string(c.depth) +
                                      "\n@SPR SA,SB,SC,0\n@OVR OVR,0\n=\n",
                                  1, {0});
    EXPECT_EQ(run.shots[0].at(150, 300), c.atOverlap) << "depth " << c.depth;
    EXPECT_EQ(run.shots[0].at(10, 10), c.atCorner) << "depth " << c.depth;
  }
}

TEST(SceneRun, ZoomEnlargesTheBackground) {
  SceneResult run = BuildAndRun("; zoom\n@BG HALVES,0\n=\n", 1, {0});
  EXPECT_EQ(run.shots[0].at(600, 240), kBlue);
  // A zoom set up with no duration applies to the next background.
  run = BuildAndRun("; zoom\n@BGZOOM 2000,0,160,240\n@BG HALVES,0\n=\n", 2, {1});
  EXPECT_EQ(run.shots[1].at(600, 240), kRed) << run.states[1];
}

TEST(SceneRun, ZoomZeroShrinksThePictureAwayOverItsSteps) {
  // Zoomed to 1.5 about the screen centre, BGZOOM 0 over 480 ms (frame 2)
  // shrinks the picture in 30 steps, one a frame, while the script waits for
  // them; then nothing is drawn until the next background shows plainly.
  const std::string script =
      "; zoom out\n@BGZOOM 1500,0,320,240\n@BG HALVES,0\n@SLEEP 16\n@BGZOOM 0,480,0,0\n"
      "@UNTIL BGZ\n!V1=1\n@SLEEP 100\n@BG BLUE,0\n=\n";
  SceneResult run = BuildAndRun(script, 60, {1, 2, 10, 31, 34, 59});
  EXPECT_EQ(run.shots[1].at(10, 10), kRed);
  EXPECT_TRUE(Has(run.states[2], "\"S150\": 3, \"S151\": 371200, \"S152\": 29,")) << run.states[2];
  EXPECT_TRUE(Has(run.states[10], "\"S152\": 21,")) << run.states[10];
  EXPECT_EQ(run.shots[10].at(10, 10), 0xFF000000u);  // the picture has drawn in from the corner
  EXPECT_EQ(run.shots[10].at(100, 100), kRed);
  // The last step: zoom, steps and centre at 0, the zoom still ended (mode 3).
  EXPECT_TRUE(Has(run.states[31], "\"S150\": 3, \"S155\"")) << run.states[31];
  EXPECT_FALSE(Has(run.states[31], "\"V1\"")) << run.states[31];
  for (auto [x, y] : {std::pair{320, 240}, {10, 10}, {630, 470}})
    EXPECT_EQ(run.shots[31].at(x, y), 0xFF000000u) << x << "," << y;
  EXPECT_TRUE(Has(run.states[34], "\"V1\": 1")) << run.states[34];
  EXPECT_FALSE(Has(run.states[59], "\"S150\"")) << run.states[59];
  EXPECT_EQ(run.shots[59].at(10, 10), kBlue);
  EXPECT_EQ(run.shots[59].at(630, 470), kBlue);
}

// Frame 0 composes the first picture and frame 1 waits, so the transition
// starts in frame 2 with that picture as its before picture.
constexpr const char* kPrelude = "; transition\n@BG HALVES,0\n@SLEEP 16\n";

TEST(SceneRun, TransitionsTakeTheirFrames) {
  struct Case {
    const char* name;
    std::string script;
    int lastBusyFrame;  // the transition's last frame still running
  } cases[] = {
      // Kind 2 steps 16 a frame from 255 and ends below 0: 16 frames.
      {"CrossFade", std::string(kPrelude) + "@BG BLUE,2\n!V1=1\n=\n", 2 + 14},
      // A timed cross-fade of 300 units, 17 a frame: 18 frames.
      {"Update300", std::string(kPrelude) + "@BG BLUE,0\n@UPDATE 300\n!V1=1\n=\n", 2 + 16},
      // Blinds of 32-pixel strips on 640 pixels: 20 + 32 steps.
      {"Blinds", std::string(kPrelude) + "@BG BLUE,11\n!V1=1\n=\n", 2 + 51},
  };
  for (const auto& c : cases) {
    const int busy = c.lastBusyFrame, done = c.lastBusyFrame + 1;
    SceneResult run = BuildAndRun(c.script, done + 2, {busy, done, done + 1});
    EXPECT_TRUE(Has(run.states[busy], "\"effectBusy\": 2")) << c.name << run.states[busy];
    EXPECT_TRUE(Has(run.states[done], "\"effectBusy\": 0")) << c.name << run.states[done];
    EXPECT_TRUE(Has(run.states[done], "\"transition\": 0")) << c.name;
    EXPECT_TRUE(Has(run.states[done + 1], "\"V1\": 1")) << c.name << run.states[done + 1];
    EXPECT_EQ(run.shots[done].at(100, 100), kBlue) << c.name;
  }
}

// Strips, circles, generated-pattern wipes, loaded-rule wipes and the rule
// fade all run for a while, end, and leave the new picture.
struct TransitionFamily {
  const char* name;
  const char* commands;
};

class TransitionFamilyRun : public ::testing::TestWithParam<TransitionFamily> {};

TEST_P(TransitionFamilyRun, EndsOnTheNewPicture) {
  const char* kind = GetParam().commands;
  SceneResult run = BuildAndRun(std::string(kPrelude) + kind + "\n!V1=1\n=\n", 200, {3, 199});
  EXPECT_TRUE(Has(run.states[3], "\"effectBusy\": 2")) << kind << run.states[3];
  EXPECT_TRUE(Has(run.states[199], "\"V1\": 1")) << kind << run.states[199];
  EXPECT_EQ(run.shots[199].at(100, 100), kBlue) << kind;
  EXPECT_EQ(run.shots[199].at(600, 400), kBlue) << kind;
}

INSTANTIATE_TEST_SUITE_P(
    SceneRun, TransitionFamilyRun,
    ::testing::Values(
        TransitionFamily{"Kind12", "@BG BLUE,12"}, TransitionFamily{"Kind13", "@BG BLUE,13"},
        TransitionFamily{"Kind17", "@BG BLUE,17"}, TransitionFamily{"Kind18", "@BG BLUE,18"},
        TransitionFamily{"Kind15", "@BG BLUE,15"}, TransitionFamily{"Kind16", "@BG BLUE,16"},
        TransitionFamily{"Kind19", "@BG BLUE,19"}, TransitionFamily{"Kind24", "@BG BLUE,24"},
        TransitionFamily{"MaskKind6", "@MASK RULE\n@BG BLUE,6"},
        TransitionFamily{"MaskKind9", "@MASK RULE\n@BG BLUE,9"},
        TransitionFamily{"RuleFade", "@BG BLUE,0\n@MFADE 500,RULE"},
        TransitionFamily{"Kind1", "@BG BLUE,1"}, TransitionFamily{"Kind3", "@BG BLUE,3"}),
    [](const ::testing::TestParamInfo<TransitionFamily>& c) { return std::string(c.param.name); });

TEST(SceneRun, CrossFadeMixesBeforeAndAfter) {
  SceneResult run = BuildAndRun(std::string(kPrelude) + "@BG BLUE,2\n=\n", 11, {10});
  const uint32_t p = run.shots[10].at(100, 100);
  const int red = (p >> 16) & 0xFF, blue = p & 0xFF;
  // After 9 steps of 16 the before picture is drawn at 255 - 144 = 111.
  EXPECT_NEAR(red, 111, 2);
  EXPECT_NEAR(blue, 144, 2);
}

TEST(SceneRun, ShakeMovesTheSceneAndEnds) {
  SceneResult run = BuildAndRun(std::string(kPrelude) + "@SHAKE 1,8,200\n!V1=1\n=\n", 80, {79});
  EXPECT_TRUE(Has(run.states[79], "\"V1\": 1")) << run.states[79];
  EXPECT_TRUE(Has(run.states[79], "\"effectBusy\": 0"));
}

// A jump empties the image store and shows the scene again: the parts of a
// background set come back with it, as does the sprite.
TEST(SceneRun, BackgroundSetPartsSurviveAJump) {
  const std::string sets = "#RULE_BG\n#ROOM\nHALVES\nOBJ,20,20\n";
  const std::string scene = "; a set, then a jump\n@BG #ROOM,0\n@SPR SA,0\n@SLEEP 50\n@JMP NEXT\n";
  const std::string next = "; after the jump\n@SLEEP 50\n=\n";
  SceneResult run = BuildAndRun(scene, 12, {1, 10}, {{"_bgset.S", sets}, {"NEXT.S", next}});
  EXPECT_EQ(run.shots[1].at(25, 25), kMagenta) << run.states[1];
  EXPECT_TRUE(Has(run.states[10], "\"script\": \"NEXT\"")) << run.states[10];
  EXPECT_EQ(run.shots[10].at(25, 25), kMagenta);  // the part, shown again
  EXPECT_EQ(run.shots[10].at(10, 100), kRed);     // the base
  EXPECT_EQ(run.shots[10].at(320, 400), kGreen);  // the sprite
}

TEST(SceneRun, AnEmptySpriteNameLeavesItsSlotEmpty) {
  // Three names on 800 pixels stand at 150, 400 and 650; the empty middle
  // one draws nothing, and the line-up fades in with transition 2.
  SceneResult run = BuildAndRun("; empty slot\n@BG BLUE,0\n@SPR SA,,SC,2\n=\n", 20, {0, 19}, {}, 1);
  EXPECT_TRUE(Has(run.states[0], "\"transition\": 2")) << run.states[0];
  const std::string& state = run.states[19];
  EXPECT_TRUE(Has(state, "\"slot\": 0, \"name\": \"SA\"")) << state;
  EXPECT_TRUE(Has(state, "\"slot\": 2, \"name\": \"SC\"")) << state;
  EXPECT_FALSE(Has(state, "\"slot\": 1,")) << state;
  const platform::SoftImage& shot = run.shots[19];
  ASSERT_EQ(shot.width, 800);
  EXPECT_EQ(shot.at(100, 400), kGreen);
  EXPECT_EQ(shot.at(400, 400), kBlue);
  EXPECT_EQ(shot.at(700, 400), kWhite);
}

}  // namespace
}  // namespace orvo
