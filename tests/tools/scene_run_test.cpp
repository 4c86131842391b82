// End to end: scenes built by scripts, composed headless, judged by pixels
// at chosen points and by frame counts.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "platform/soft_image.h"
#include "support/test_support.h"

namespace orvo {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kGreen = 0xFF00FF00;
constexpr uint32_t kYellow = 0xFFFFFF00, kMagenta = 0xFFFF00FF, kWhite = 0xFFFFFFFF;

platform::SoftImage Solid(int w, int h, uint32_t colour) {
  platform::SoftImage image;
  image.width = w;
  image.height = h;
  image.pixels.assign(static_cast<size_t>(w) * h, colour);
  return image;
}

// Pictures of a 640x480 test game.
void WritePictures(const fs::path& gra) {
  fs::create_directories(gra);
  platform::SoftImage halves = Solid(640, 480, kRed);
  for (int y = 0; y < 480; ++y)
    for (int x = 320; x < 640; ++x) halves.at(x, y) = kBlue;
  platform::SoftImage overlay = Solid(640, 480, 0);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) overlay.at(x, y) = kWhite;
  const std::map<std::string, platform::SoftImage> pictures = {
      {"HALVES", halves},
      {"BLUE", Solid(640, 480, kBlue)},
      {"SA", Solid(400, 300, kGreen)},
      {"SB", Solid(400, 300, kYellow)},
      {"SC", Solid(400, 300, kWhite)},
      {"OBJ", Solid(20, 20, kMagenta)},
      {"OVR", overlay},
  };
  for (const auto& [name, image] : pictures)
    ASSERT_TRUE(platform::WritePng(image, gra / (name + ".png")));
}

struct SceneResult {
  std::map<int, platform::SoftImage> shots;
  std::map<int, std::string> states;
};

// Builds the game from one script and runs it headless, keeping the shots
// and states of the given frames.
SceneResult BuildAndRun(const std::string& script, int frames, const std::vector<int>& keep) {
  const fs::path dir = test::ScratchDir();
  const fs::path source = dir / "src", game = dir / "game";
  test::WriteText(source / "config.ini", "gameTitle = \"Scene\"\nscreenSizeCode = 0\n");
  test::WriteText(source / "scripts" / "_DEF.S", "; definitions\n");
  test::WriteText(source / "scripts" / "_start.S", script);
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
    platform::DecodeImageFile(test::ReadFile(dir / (std::to_string(f) + ".png")), &run.shots[f]);
    const auto bytes = test::ReadFile(dir / (std::to_string(f) + ".json"));
    run.states[f] = std::string(bytes.begin(), bytes.end());
  }
  return run;
}

bool Has(const std::string& state, const std::string& part) {
  return state.find(part) != std::string::npos;
}

TEST(SceneRun, LayersStackInTheirOrder) {
  // Three 400-pixel sprites at 0, 320 and 640 overlap at x 120..200 (slots 0
  // and 1) and 320..520 (slots 1 and 2). Pattern 0 draws slots 0, 2, 1 (the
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
  EXPECT_EQ(first.at(150, 300), kYellow);  // pattern 0: slot 1 over slot 0
  EXPECT_EQ(first.at(400, 300), kYellow);  // and over slot 2
  EXPECT_EQ(first.at(50, 300), kGreen);
  EXPECT_EQ(first.at(600, 300), kWhite);
  const platform::SoftImage& second = run.shots[2];
  EXPECT_EQ(second.at(150, 300), kGreen);   // pattern 1: slot 0 in front
  EXPECT_EQ(second.at(400, 300), kYellow);  // slot 1 over slot 2
}

TEST(SceneRun, ZoomEnlargesTheBackground) {
  SceneResult run = BuildAndRun("; zoom\n@BG HALVES,0\n=\n", 1, {0});
  EXPECT_EQ(run.shots[0].at(600, 240), kBlue);
  // A zoom set up with no duration applies to the next background.
  run = BuildAndRun("; zoom\n@BGZOOM 2000,0,160,240\n@BG HALVES,0\n=\n", 2, {1});
  EXPECT_EQ(run.shots[1].at(600, 240), kRed) << run.states[1];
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

}  // namespace
}  // namespace orvo
