// The face: placement by alignment, sets with a part, narrowing the message
// lines, drawing.
#include "graphics/layers_fixture.h"

namespace orvo::test {
namespace {

class FaceTest : public LayersTest {
 protected:
  void SetUp() override {
    LayersTest::SetUp();
    AddPicture("FACE", 8, 6, 0xFFFF0000);
    AddPicture("EYE", 2, 2, 0xFF0000FF);
    SetLines(SpriteSetList, {"#F1", "FACE,2,3", "EYE,1,1", "#F2", "FACE", "EYE", "#F3", "GONE",
                             "#F4", "FACE:0:4"});
    SystemFlags[S::windowY] = 30;
    SystemFlags[S::textAreaWidth] = 400;
    SystemFlags[S::charPitch] = 20;
    Config.textWindow[0].height = 10;
    Config.face.baseX = 4;
    Config.face.baseY = -2;
  }
};

struct PlaceCase {
  bool set;
  int32_t alignX, alignY;
  int32_t x, y;
};

class FacePlaceTest : public FaceTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(FacePlaceTest, PlacesByAlignment) {
  const PlaceCase& c = GetParam();
  Config.face.alignX = c.alignX;
  Config.face.alignY = c.alignY;
  FaceLayer.y = 99;  // what a plain face of y alignment 2 keeps
  ShowFace(c.set ? "#F1" : "face", -1);
  EXPECT_EQ(FaceLayer.layerCount, c.set ? 2 : 1);
  EXPECT_EQ(FaceLayer.x, c.x);
  EXPECT_EQ(FaceLayer.y, c.y);
}

// Window y 30, height 10, base (4, -2), picture 8 x 6; the set adds (2, 3).
INSTANTIATE_TEST_SUITE_P(
    Alignments, FacePlaceTest,
    ::testing::Values(PlaceCase{false, 0, 0, 4, 32}, PlaceCase{false, 1, 1, 0, 38},
                      PlaceCase{false, 2, 2, -4, 99}, PlaceCase{true, 0, 0, 6, 35},
                      PlaceCase{true, 1, 1, 2, 28}, PlaceCase{true, 2, 2, -2, 45}),
    [](const auto& test) {
      const PlaceCase& c = test.param;
      return std::string(c.set ? "Set" : "Plain") + std::to_string(c.alignX) +
             std::to_string(c.alignY);
    });

TEST_F(FaceTest, SetPartLines) {
  ShowFace("#F1", -1);
  EXPECT_EQ(FaceLayer.partX, 1);
  EXPECT_EQ(FaceLayer.partY, 1);
  ShowFace("#F2", -1);  // a part line without "," is the whole file at 0, 0
  EXPECT_EQ(FaceLayer.layerCount, 2);
  EXPECT_EQ(FaceLayer.partX, 0);
  EXPECT_EQ(FaceLayer.partY, 0);
  ShowFace("#F4", -1);  // ":" separates fields too
  EXPECT_EQ(FaceLayer.layerCount, 1);
  EXPECT_EQ(FaceLayer.y, 30 + 10 - 2 + 4 - 6);
  EXPECT_EQ(FaceLayer.name, "#F4");
}

TEST_F(FaceTest, NarrowingShortensTheMessageLines) {
  ShowFace("FACE", -1);
  EXPECT_EQ(FaceLayer.messageLineLength, 0);  // no narrowing configured
  Config.face.narrowsText = 1;
  ShowFace("FACE", -1);
  EXPECT_EQ(FaceLayer.width, 8);
  EXPECT_EQ(FaceLayer.messageLineLength, (400 - 8) / 20 - 1);
  ShowFace("#F3", -1);  // its file is missing: full lines again, no face
  EXPECT_EQ(FaceLayer.messageLineLength, 400 / 20 - 1);
  EXPECT_EQ(FaceLayer.layerCount, 0);
  EXPECT_EQ(FaceLayer.name, "");
  SystemFlags[S::charPitch] = 0;  // read as 1, never divided by
  ShowFace("FACE", -1);
  EXPECT_EQ(FaceLayer.messageLineLength, 400 - 8 - 1);
}

TEST_F(FaceTest, EmptyOrMissingNamesRemoveTheFace) {
  ShowFace("#F1", -1);
  const CommandRun run = RunCommand(71, Instruction().B(0).S(-1));
  EXPECT_EQ(run.end, StepEnd::Extra);
  EXPECT_EQ(FaceLayer.layerCount, 0);
  EXPECT_EQ(FaceLayer.image, -1);
  EXPECT_EQ(FaceLayer.name, "");
  ShowFace("#NOPE", -1);
  EXPECT_TRUE(ErrorContains("GRA:#NOPE がない"));
  EXPECT_EQ(FaceLayer.layerCount, 0);
}

TEST_F(FaceTest, DrawsFaceAndPartWithTheTextOpacity) {
  ShowFace("#F1", -1);      // at (6, 35), part at (7, 36)
  SceneOffsets.shakeX = 5;  // the face does not shake
  platform::ClearFrame();
  DrawFace(255);
  EXPECT_EQ(Pixel(6, 35), 0xFF0000u);
  EXPECT_EQ(Pixel(13, 40), 0xFF0000u);
  EXPECT_EQ(Pixel(7, 36), 0x0000FFu);
  EXPECT_EQ(Pixel(5, 35), 0u);
  platform::ClearFrame();
  DrawFace(128);
  EXPECT_EQ(Pixel(6, 35), 0x800000u);
  EXPECT_EQ(Pixel(8, 37), 0x400080u);  // half blue over the half red face
}

}  // namespace
}  // namespace orvo::test
