// Background: colours, pictures, sets, zoom and pan, drawing and its reports.
#include <algorithm>

#include "graphics/layers_fixture.h"

namespace orvo::test {
namespace {

// Opaque colours with alpha in the top byte, for building pictures. Pixel() values carry no alpha,
// so the expected values below have six digits, or are masked with 0xFFFFFF.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;

// The zoom keeps its state in the system flags. Zoom and centre are stored times 256, so a zoom of
// 2000 reads as 512000.
int32_t Flag(int i) { return SystemFlags[i]; }

// Draws one frame of the background. Drawing also advances a running zoom by one step, so the
// number of calls is the number of steps taken.
void Compose() {
  platform::ClearFrame();
  StepShake();
  DrawBackgroundLayer();
}

struct ColourCase {
  const char* name;
  uint32_t rgb;
};

class BackgroundColourTest : public LayersTest, public ::testing::WithParamInterface<ColourCase> {};

// Two opposite corners and a point between them show that the fill reaches the edges of the
// screen.
TEST_P(BackgroundColourTest, FillsTheScreen) {
  ShowBackground(GetParam().name, -1);
  Compose();
  for (auto [x, y] : {std::pair{0, 0}, {kW - 1, kH - 1}, {30, 20}})
    EXPECT_EQ(Pixel(x, y), GetParam().rgb) << x << "," << y;
  EXPECT_EQ(BgLayer.name, GetParam().name);
}

// Each digit after the S is one channel times 16, so F gives 0xF0 and not 0xFF.
INSTANTIATE_TEST_SUITE_P(
    Names, BackgroundColourTest,
    ::testing::Values(ColourCase{"S00F", 0x0000F0}, ColourCase{"SF00", 0xF00000},
                      ColourCase{"SG00", 0xFF0000},   // a non-digit gives 255
                      ColourCase{"S0A05", 0x00A000},  // a fifth digit is ignored
                      ColourCase{"S999", 0x909090}));

TEST_F(LayersTest, PlainPictureDrawsOpaqueAtTheOrigin) {
  AddPicture("HALF", 32, 48, 0x80FF0000);  // half transparent: drawn without its alpha
  // The colour is shown first so that the black around the picture proves it was replaced, not
  // drawn over.
  ShowBackground("S00F", -1);
  ShowBackground("half", -1);
  // Moves the 32 pixel wide picture to x 4..35; the four samples sit on both sides of its two
  // edges.
  ScreenInfo.originX = 4;
  Compose();
  EXPECT_EQ(Pixel(3, 10), 0x000000u);
  EXPECT_EQ(Pixel(4, 10), 0xFF0000u);
  EXPECT_EQ(Pixel(35, 10), 0xFF0000u);
  EXPECT_EQ(Pixel(36, 10), 0x000000u);
  EXPECT_EQ(BgLayer.name, "half");
}

// An empty name leaves the old colour on the screen but still overwrites the layer's name.
TEST_F(LayersTest, EmptyNameChangesNothingButTheName) {
  ShowBackground("S0F0", -1);
  ShowBackground("", -1);
  Compose();
  EXPECT_EQ(Pixel(1, 1), 0x00F000u);
  EXPECT_EQ(BgLayer.name, "");
}

TEST_F(LayersTest, MissingPictureLeavesNoImage) {
  ShowBackground("S0F0", -1);
  ShowBackground("NOPE", -1);
  Compose();
  // Black, not the earlier green: a failed load drops the old background as well.
  EXPECT_EQ(Pixel(1, 1), 0x000000u);
  EXPECT_TRUE(ErrorContains("GRA:NOPE がない"));
}

TEST_F(LayersTest, SetDrawsItsPartsAtTheirOffsets) {
  AddPicture("BASE", kW, kH, kWhite);
  AddPicture("DOT", 4, 4, kRed);
  AddPicture("BAR", 8, 2, 0x800000FF);
  // The first line of a set is its base and the following ones are parts, with a comma or a colon
  // before the position. The next "#" line ends the set, so the DOT under #OTHER isn't counted.
  SetLines(BgSetList, {"#ROOM", "BASE", "DOT,10,5", "BAR:20,30", "#OTHER", "DOT"});
  ShowBackground("#room", -1);
  EXPECT_EQ(BgLayer.partCount, 2);
  Compose();
  EXPECT_EQ(Pixel(9, 5), 0xFFFFFFu);
  EXPECT_EQ(Pixel(10, 5), 0xFF0000u);
  // The 4 x 4 part at (10, 5) covers x 10..13 and y 5..8, so this is its last pixel and (14, 8) is
  // base again.
  EXPECT_EQ(Pixel(13, 8), 0xFF0000u);
  EXPECT_EQ(Pixel(14, 8), 0xFFFFFFu);
  // Blue at alpha 128 over white leaves 127 of 255 in red and green, which is 0x7F.
  EXPECT_EQ(Pixel(20, 30), 0x7F7FFFu);  // the part's alpha is honoured
}

TEST_F(LayersTest, SetFailuresReportAndStop) {
  AddPicture("BASE", kW, kH, kWhite);
  SetLines(BgSetList, {"#ROOM", "BASE", "GONE,1,1", "#EMPTY"});
  ShowBackground("#NOSET", -1);
  EXPECT_TRUE(ErrorContains("GRA:#NOSET がない"));
  ShowBackground("#ROOM", -1);
  EXPECT_TRUE(ErrorContains("GRA:GONE がない"));
  // The base loads, but the failing part isn't counted.
  EXPECT_EQ(BgLayer.partCount, 0);
  ShowBackground("#EMPTY", -1);
  EXPECT_TRUE(ErrorContains("GRA:#EMPTY がない"));
  EXPECT_EQ(ScriptErrors().size(), 3u);  // each once, not again by the layer
}

TEST_F(LayersTest, PicturesComeThroughTheStoreOnce) {
  AddPicture("BASE", kW, kH, kWhite);
  AddPicture("DOT", 4, 4, kRed);
  SetLines(BgSetList, {"#ROOM", "BASE", "DOT,10,5"});
  // The same picture is asked for by background, set base and object in three spellings. Equal
  // handles show that they share one store entry.
  ShowBackground("base", -1);
  const int shown = BgLayer.softImage;
  ShowBackground("#ROOM", -1);
  SetObject(0, "Base", 0, 0);
  EXPECT_EQ(BgLayer.softImage, shown);
  EXPECT_EQ(ObjectSlots[0].softImage, shown);
  EXPECT_EQ(ImageStore.count, 2);  // BASE and DOT
  EXPECT_EQ(BgPartCache[static_cast<size_t>(BgLayer.parts[0])].name, "DOT");
  // The part's position comes from its set line and is kept in the cache entry, not in the layer.
  EXPECT_EQ(BgPartCache[static_cast<size_t>(BgLayer.parts[0])].partX, 10);
  ShowBackground("S00F", -1);  // a colour lets go of the set's parts
  EXPECT_EQ(BgPartCache[static_cast<size_t>(BgLayer.parts[0])].age, 0);
}

TEST_F(LayersTest, CostumeSelectorChoosesTheBackground) {
  AddPicture("AYA1", 4, 4, kRed);
  AddPicture("AYB1", 4, 4, kGreen);
  // The second variant is selected, so "aya1" is loaded as AYB1, the green one.
  CostumeTable = {{"AY", {"A", "B"}}};
  SystemFlags[S::CostumeSelector(0)] = 2;
  ShowBackground("aya1", -1);
  Compose();
  EXPECT_EQ(Pixel(1, 1), 0x00FF00u);
  EXPECT_EQ(BgLayer.name, "aya1");  // kept as written, substituted again on a restore
}

// An empty name given to the store's loader empties the whole store, so the layers must report
// such names themselves and not pass them on. A count that stays at 1 shows they do.
TEST_F(LayersTest, EmptyPictureNamesNeverEmptyTheStore) {
  AddPicture("BASE", kW, kH, kWhite);
  SetLines(BgSetList, {"#ROOM", "BASE", ",1,1"});
  ShowBackground("BASE", -1);
  ASSERT_EQ(ImageStore.count, 1);
  ShowBackground("#ROOM", -1);  // a part line without a file
  SetObject(0, "", 0, 0);
  ScrollPicture("", 0, 5);
  EXPECT_EQ(ImageStore.count, 1);
  // One report each from the set's part line, the object and the scroll.
  EXPECT_EQ(ScriptErrors().size(), 3u);
  EXPECT_TRUE(ErrorContains("GRA: がない"));
  EXPECT_EQ(ObjectSlots[0].image, -1);
}

TEST_F(LayersTest, ShakeAndJitterMoveTheBackground) {
  AddPicture("DOT", 2, 2, kRed);
  ShowBackground("DOT", -1);
  // The two pairs add up: x is 3 + 2 and y is 1 + 4, which puts the picture's corner at (5, 5).
  // The layer is drawn without StepShake, so these hand-set values are the ones in use.
  SceneOffsets = {3, 1, 2, 4};
  platform::ClearFrame();
  DrawBackgroundLayer();
  EXPECT_EQ(Pixel(5, 5), 0xFF0000u);
  EXPECT_EQ(Pixel(4, 5), 0x000000u);
  EXPECT_EQ(Pixel(5, 4), 0x000000u);
}

TEST_F(LayersTest, DrawFailuresReportAndPartsReload) {
  AddPicture("BASE", kW, kH, kWhite);
  AddPicture("DOT", 4, 4, kRed);
  SetLines(BgSetList, {"#ROOM", "BASE", "DOT,10,5"});
  ShowBackground("#ROOM", -1);
  // Deleting the platform's handles makes both draws fail. The base is reported under the
  // background's name, while the part is loaded again and drawn within the same frame.
  platform::DeleteImageHandle(BgLayer.image);
  ASSERT_GE(BgLayer.parts[0], 0);
  CacheEntry* part = &BgPartCache[static_cast<size_t>(BgLayer.parts[0])];
  platform::DeleteImageHandle(part->image);
  Compose();
  EXPECT_TRUE(ErrorContains("描画エラー:#ROOM"));
  EXPECT_TRUE(ErrorContains("描画リトライ:DOT"));
  EXPECT_EQ(part->age, 9);
  EXPECT_EQ(Pixel(10, 5), 0xFF0000u);  // drawn again after the reload
  // With the old reports cleared, a second frame shows that the part's new handle holds and no
  // further retry is needed.
  ClearScriptErrors();
  Compose();
  EXPECT_FALSE(ErrorContains("描画リトライ"));
}

// A background named but without a picture fails to draw in every frame,
// reported each time beside the one report of its load.
struct DrawErrorCase {
  const char* name;
  std::vector<std::string> shown;  // backgrounds shown in turn (zoom set up first when "+")
  int drawErrors;                  // "描画エラー:" reports over three frames
  std::string named;               // the name they carry
};
void PrintTo(const DrawErrorCase& c, std::ostream* os) { *os << c.name; }

class BackgroundDrawErrorTest : public LayersTest,
                                public ::testing::WithParamInterface<DrawErrorCase> {};

TEST_P(BackgroundDrawErrorTest, ReportsEveryFrameItFails) {
  const DrawErrorCase& c = GetParam();
  AddPicture("P", kW, kH, kRed);
  for (const std::string& name : c.shown) {
    if (name == "+") {
      ZoomBackground(2000, 0, 0, 0);
    } else {
      ShowBackground(name, -1);
    }
  }
  // Taken before the first frame, so that reports from loading aren't counted as drawing errors.
  const size_t loadReports = ScriptErrors().size();
  for (int frame = 0; frame < 3; ++frame) Compose();
  const std::vector<std::string> errors = ErrorsUtf8();
  const auto drawErrors = std::count_if(errors.begin(), errors.end(), [](const std::string& e) {
    return e.find("描画エラー:") != std::string::npos;
  });
  EXPECT_EQ(drawErrors, c.drawErrors) << ::testing::PrintToString(errors);
  // The total must grow by exactly the drawing errors, so a frame may not add a report of another
  // kind.
  EXPECT_EQ(errors.size(), loadReports + static_cast<size_t>(c.drawErrors));
  if (c.drawErrors > 0) {
    // The "): " in front ties the match to the start of the message text, right after the report's
    // prefix.
    EXPECT_TRUE(ErrorContains("): 描画エラー:" + c.named));
  }
}

// The layer's name decides whether a frame reports: emptying it after a failed load silences the
// reports. A missing set differs from a missing picture in that the background already shown goes
// on drawing.
INSTANTIATE_TEST_SUITE_P(
    Failures, BackgroundDrawErrorTest,
    ::testing::Values(DrawErrorCase{"MissingPicture", {"nope"}, 3, "nope"},
                      DrawErrorCase{"MissingAfterAPicture", {"P", "NOPE"}, 3, "NOPE"},
                      DrawErrorCase{"MissingWithAZoomSetUp", {"+", "NOPE"}, 3, "NOPE"},
                      DrawErrorCase{"NothingShownYet", {}, 0, ""},
                      DrawErrorCase{"NameEmptiedAfterAMissingPicture", {"NOPE", ""}, 0, ""},
                      DrawErrorCase{"MissingSetKeepsThePicture", {"P", "#NOSET"}, 0, ""}),
    [](const auto& test) { return std::string(test.param.name); });

// Zoom and pan.

TEST_F(LayersTest, ZoomSetUpShowsTheNextPictureZoomedAboutItsPoint) {
  AddQuadrants("Q", 32, 24, kRed, kGreen, kBlue, kWhite);
  // Zoom is in thousandths, so 2000 is twice the size. With no picture to zoom yet, the mode waits
  // at ZoomSetUp until the next background is shown.
  ZoomBackground(2000, 0, 8, 6);
  EXPECT_EQ(Flag(S::bgMode), BgMode::ZoomSetUp);
  EXPECT_EQ(Flag(S::bgZoom), 2000 * 256);
  ShowBackground("Q", -1);
  EXPECT_EQ(Flag(S::bgMode), BgMode::Zoomed);
  EXPECT_EQ(Flag(S::bgSourceWidth), 32);
  Compose();
  // Picture point (8, 6) at the screen centre, twice the size: the red
  // quadrant spans x 16..48, y 12..36 of the screen.
  EXPECT_EQ(Pixel(17, 13), 0xFF0000u);
  EXPECT_EQ(Pixel(46, 34), 0xFF0000u);
  EXPECT_EQ(Pixel(50, 20), 0x00FF00u);
  EXPECT_EQ(Pixel(20, 40), 0x0000FFu);
  EXPECT_EQ(Pixel(14, 10), 0x000000u);
}

TEST_F(LayersTest, ZoomWithoutCentreTakesThePictureCentre) {
  AddQuadrants("Q", 32, 24, kRed, kGreen, kBlue, kWhite);
  ZoomBackground(1000, 0, 0, 0);
  ShowBackground("Q", -1);
  // A centre of 0, 0 in the set-up stands for none given, and is filled in once the size of the
  // picture is known: half of 32 and half of 24.
  EXPECT_EQ(Flag(S::bgCentreX), 16 * 256);
  EXPECT_EQ(Flag(S::bgCentreY), 12 * 256);
  Compose();
  EXPECT_EQ(Pixel(17, 13), 0xFF0000u);  // natural size, centred: x 16..48
  EXPECT_EQ(Pixel(15, 13), 0x000000u);
  EXPECT_EQ(Pixel(47, 35), 0xFFFFFFu);
}

// Frame skipping must not change the number of steps, while message skipping removes them
// altogether.
struct ZoomStepCase {
  int framesToSkip;
  bool skipping;
  int expectedFrames;
};

class ZoomStepTest : public LayersTest, public ::testing::WithParamInterface<ZoomStepCase> {};

bool skippingNow = false;

TEST_P(ZoomStepTest, ReturnsToNaturalSizeOverTheSteps) {
  AddPicture("P", 32, 24, kRed);
  ZoomBackground(2000, 0, 10, 10);
  ShowBackground("P", -1);
  skippingNow = GetParam().skipping;
  MessageState.skip = skippingNow ? 1 : 0;
  // A duration of 160 gives 160 / 16 = 10 steps, each taking (2000 - 1000) / 10 = 100 off the
  // zoom. The centre 0, 0 keeps the current point while zoomed, so nothing pans.
  ZoomBackground(1000, 160, 0, 0);
  EXPECT_EQ(Flag(S::bgTargetX), 10 * 256);
  int frames = 0;
  // The limit of 100 frames makes a counter that never runs down fail the test instead of hanging
  // it.
  while (Flag(S::bgZoomSteps) > 0 && frames < 100) {
    FrameTiming.framesToSkip = GetParam().framesToSkip;  // the zoom steps once a frame
    Compose();
    ++frames;
    // With message skipping the loop body isn't entered: the zoom is already at its target when
    // the call returns.
    EXPECT_EQ(Flag(S::bgZoom), (2000 - 100 * frames) * 256);
  }
  EXPECT_EQ(frames, GetParam().expectedFrames);
  EXPECT_EQ(Flag(S::bgZoom), 1000 * 256);
  EXPECT_EQ(Flag(S::bgCentreX), 10 * 256);  // no pan
  EXPECT_EQ(Flag(S::bgCentreY), 10 * 256);
}

INSTANTIATE_TEST_SUITE_P(Frames, ZoomStepTest,
                         ::testing::Values(ZoomStepCase{0, false, 10}, ZoomStepCase{1, false, 10},
                                           ZoomStepCase{0, true, 0}),
                         [](const auto& test) {
                           return "Skip" + std::to_string(test.param.framesToSkip) +
                                  (test.param.skipping ? "Skipping" : "");
                         });

// Three steps of 85 add 255, one short of the 256 from x 32 to 33. The last step therefore has to
// set the target itself instead of adding once more.
TEST_F(LayersTest, PanSnapsToTheTargetOnTheLastStep) {
  AddPicture("P", 64, 48, kRed);
  ZoomBackground(1000, 0, 0, 0);
  ShowBackground("P", -1);
  ZoomBackground(1000, 48, 33, 0);  // 3 steps from x 32 to 33: step 85 of 256
  EXPECT_EQ(Flag(S::bgStepX), 256 / 3);
  // A 0 for one coordinate alone is a real position: y travels from 24 to 0 because x is given.
  EXPECT_EQ(Flag(S::bgStepY), -24 * 256 / 3);
  for (int i = 0; i < 3; ++i) Compose();
  EXPECT_EQ(Flag(S::bgZoomSteps), 0);
  EXPECT_EQ(Flag(S::bgCentreX), 33 * 256);
  EXPECT_EQ(Flag(S::bgCentreY), 0);
}

TEST_F(LayersTest, NewZoomWhileStepsRunJumpsToTheOldTargetFirst) {
  AddPicture("P", 64, 48, kRed);
  ZoomBackground(1000, 0, 0, 0);
  ShowBackground("P", -1);
  ZoomBackground(1000, 160, 40, 24);
  // One of ten steps is taken, so the centre is still short of x 40 when the next zoom arrives.
  Compose();
  // The old pan is finished at once and the new one starts from its target. With no centre given,
  // start and target are equal and the step is 0.
  ZoomBackground(1000, 160, 0, 0);  // centre 0, 0 while zoomed: stay put
  EXPECT_EQ(Flag(S::bgCentreX), 40 * 256);
  EXPECT_EQ(Flag(S::bgTargetX), 40 * 256);
  EXPECT_EQ(Flag(S::bgStepX), 0);
}

TEST_F(LayersTest, ZoomStepsCountOnlyWhileTheZoomIsDrawn) {
  ZoomBackground(1500, 320, 10, 10);  // plain mode: nothing would step them
  EXPECT_EQ(Flag(S::bgZoomSteps), 0);
  EXPECT_EQ(Flag(S::bgMode), BgMode::Plain);
}

TEST_F(LayersTest, ZoomZeroEndsAtTheNextBackground) {
  AddPicture("P", 32, 24, kRed);
  AddPicture("Q", 32, 24, kGreen);
  ZoomBackground(2000, 0, 0, 0);
  ShowBackground("P", -1);
  ZoomBackground(0, 0, 0, 0);
  EXPECT_EQ(Flag(S::bgMode), BgMode::ZoomEnding);
  // Ending the zoom already lets go of the base copy, yet the picture goes on being drawn until
  // another background is shown.
  EXPECT_EQ(BgLayer.baseCopies[0].softImage, -1);
  Compose();
  EXPECT_EQ(Pixel(2, 2), 0xFF0000u);  // still drawn zoomed (twice the size)
  ShowBackground("Q", -1);
  EXPECT_EQ(Flag(S::bgMode), BgMode::Plain);
  EXPECT_EQ(Flag(S::bgZoom), 0);
  EXPECT_EQ(BgLayer.zoomSource, -1);
  Compose();
  EXPECT_EQ(Pixel(2, 2), 0x00FF00u);
  // Q is 32 wide and back at the origin in natural size, so x 40 is outside it; still doubled, it
  // would reach to 64.
  EXPECT_EQ(Pixel(40, 2), 0x000000u);
}

// BGZOOM 0 with a duration: the zoom ends (mode 3) and shrinks toward 0 over
// duration / 16 steps, toward the picture's top left, which is the target
// once the zoom is no longer active. The next background is shown plainly.
struct ZoomOutCase {
  // Steps is the count right after the call, which is also the number of frames it takes. It is 0
  // where the zoom jumps straight to its end or never starts.
  const char* name;
  int modeBefore;
  bool skipping;
  int steps;
  int modeAfter;
  uint32_t centreAtEnd;  // the screen centre once the steps are done
};
void PrintTo(const ZoomOutCase& c, std::ostream* os) { *os << c.name; }

class ZoomOutTest : public LayersTest, public ::testing::WithParamInterface<ZoomOutCase> {};

TEST_P(ZoomOutTest, ShrinksOverTheStepsAndEndsAtTheNextBackground) {
  const ZoomOutCase& c = GetParam();
  AddPicture("P", kW, kH, kRed);
  AddPicture("Q", 32, 24, kGreen);
  ShowBackground("P", -1);
  // Builds the three starting modes: no zoom call for Plain, a zoom call alone for ZoomSetUp, and
  // a picture shown after it for Zoomed.
  if (c.modeBefore != BgMode::Plain) ZoomBackground(1500, 0, 16, 12);
  if (c.modeBefore == BgMode::Zoomed) ShowBackground("P", -1);
  ASSERT_EQ(Flag(S::bgMode), c.modeBefore);
  skippingNow = c.skipping;
  MessageState.skip = skippingNow ? 1 : 0;

  // 480 / 16 = 30 steps, and from 1500 each takes off 50.
  ZoomBackground(0, 480, 0, 0);
  EXPECT_EQ(Flag(S::bgMode), c.modeAfter);
  EXPECT_EQ(Flag(S::bgZoomSteps), c.steps);
  int frames = 0;
  while (Flag(S::bgZoomSteps) > 0 && frames < 100) {
    Compose();
    ++frames;
    EXPECT_EQ(Flag(S::bgZoomSteps), c.steps - frames);
    if (c.modeBefore == BgMode::Zoomed) {
      EXPECT_EQ(Flag(S::bgZoom), (1500 - 50 * frames) * 256);  // 1500 / 30 a step
    }
  }
  EXPECT_EQ(frames, c.steps);
  // One more frame after the steps, needed above all where the count is 0 and the loop has drawn
  // nothing to sample.
  Compose();
  EXPECT_EQ(Pixel(kW / 2, kH / 2), c.centreAtEnd & 0xFFFFFF);
  // Only a zoom that was really drawn runs down to 0 and pans to the top left corner, so the final
  // values are checked for that mode alone.
  if (c.modeBefore == BgMode::Zoomed) {
    EXPECT_EQ(Flag(S::bgZoom), 0);
    EXPECT_EQ(Flag(S::bgCentreX), 0);
    EXPECT_EQ(Flag(S::bgCentreY), 0);
  }

  ShowBackground("Q", -1);
  EXPECT_EQ(Flag(S::bgMode), BgMode::Plain);
  Compose();
  EXPECT_EQ(Pixel(1, 1), 0x00FF00u);
  EXPECT_EQ(Pixel(40, 1), 0x000000u);  // natural size
}

INSTANTIATE_TEST_SUITE_P(
    Zoom, ZoomOutTest,
    ::testing::Values(ZoomOutCase{"WhileZoomed", BgMode::Zoomed, false, 30, BgMode::ZoomEnding, 0},
                      ZoomOutCase{"WhileZoomedSkipping", BgMode::Zoomed, true, 0,
                                  BgMode::ZoomEnding, 0},
                      // Set up but not yet drawn zoomed: the plain picture stays while the
                      // steps run, so a wait for them ends.
                      ZoomOutCase{"SetUp", BgMode::ZoomSetUp, false, 30, BgMode::ZoomEnding, kRed},
                      // No zoom at all: nothing draws the steps, so none are counted.
                      ZoomOutCase{"Plain", BgMode::Plain, false, 0, BgMode::Plain, kRed}),
    [](const auto& test) { return std::string(test.param.name); });

// The zoom is set up over a colour and ended before a picture arrives. The colour must go on
// showing, and the next background, here another colour, brings the mode back to Plain.
TEST_F(LayersTest, ZoomEndedBeforeAnyPictureKeepsThePlainBackground) {
  ShowBackground("S0F0", -1);
  ZoomBackground(2000, 0, 0, 0);
  ZoomBackground(0, 0, 0, 0);
  EXPECT_EQ(Flag(S::bgMode), BgMode::ZoomEnding);
  Compose();
  EXPECT_EQ(Pixel(60, 40), 0x00F000u);
  ShowBackground("S00F", -1);
  EXPECT_EQ(Flag(S::bgMode), BgMode::Plain);
}

TEST_F(LayersTest, ZoomZeroInPlainModeChangesNothing) {
  ZoomBackground(0, 0, 5, 5);
  EXPECT_EQ(Flag(S::bgMode), BgMode::Plain);
  EXPECT_EQ(Flag(S::bgZoom), 0);
}

// A new picture while zoomed takes over the zoom and its centre. At natural size the point (16,
// 12) lies at the screen centre (32, 24), so the 16 x 12 pictures start at (16, 12) on the screen.
TEST_F(LayersTest, PicturesWhileZoomedReplaceTheZoomSource) {
  AddPicture("P", 32, 24, kRed);
  AddPicture("Q", 16, 12, kGreen);
  AddPicture("BASE", 16, 12, kWhite);
  AddPicture("DOT", 2, 2, kBlue);
  SetLines(BgSetList, {"#SET", "BASE", "DOT,0,0"});
  ZoomBackground(1000, 0, 0, 0);
  ShowBackground("P", -1);
  ShowBackground("Q", -1);
  EXPECT_EQ(Flag(S::bgMode), BgMode::Zoomed);
  EXPECT_EQ(Flag(S::bgSourceWidth), 16);
  Compose();
  EXPECT_EQ(Pixel(16, 12), 0x00FF00u);  // centre still (16, 12): Q covers 16..32
  EXPECT_EQ(Pixel(33, 12), 0x000000u);
  ShowBackground("#SET", -1);
  Compose();
  // Blue comes out as 255 * 255 / 256 = 254, one below full, because this blend divides by 256.
  EXPECT_EQ(Pixel(16, 12), 0x0000FEu);  // the part blended onto the base (/ 256)
  EXPECT_EQ(Pixel(20, 16), 0xFFFFFFu);
  EXPECT_EQ(BgLayer.baseCopies[0].name, "BASE");
  ShowBackground("NOPE", -1);  // a missing picture keeps the zoom as it was
  Compose();
  EXPECT_EQ(Pixel(20, 16), 0xFFFFFFu);
  ShowBackground("S0F0", -1);  // an "S" name ends the zoom
  EXPECT_EQ(Flag(S::bgMode), BgMode::Plain);
  Compose();
  EXPECT_EQ(Pixel(60, 40), 0x00F000u);
}

// Unlike a zoom already drawn, one that is only set up has no picture to keep, so a failed load
// cancels it.
TEST_F(LayersTest, FailedLoadEndsAZoomSetUp) {
  ZoomBackground(2000, 0, 0, 0);
  ShowBackground("NOPE", -1);
  EXPECT_EQ(Flag(S::bgMode), BgMode::Plain);
  EXPECT_EQ(Flag(S::bgZoom), 0);
}

TEST_F(LayersTest, OverlayOfDepthOneIsDrawnWithTheBackground) {
  ShowBackground("SFFF", -1);
  // The fourth digit of an overlay colour is its alpha, 8 * 16 = 128, so half of the 240 below
  // remains: 120, or 0x78.
  ShowOverlay("S0008", -1);
  SystemFlags[S::overlayDepth] = OverlayDepth::AfterBackground;
  Compose();
  EXPECT_EQ(Pixel(5, 5), 0x787878u);  // 240 under black at alpha 128
}

// The scroll.

struct ScrollCase {
  int direction, speed;
  int pictureW, pictureH;
  int expectedFrames;
  int sampleX;  // where the final background is looked at (y 1)
  uint32_t finalColour;
};

class ScrollTest : public LayersTest, public ::testing::WithParamInterface<ScrollCase> {};

// Kept outside the tests because the present callback captures nothing. Both are shared between
// cases, so each test resets them before it scrolls.
int scrollFrames = 0;
std::vector<uint32_t> scrollSamples;

TEST_P(ScrollTest, SlidesAndLeavesTheEndPositionAsBackground) {
  const ScrollCase& c = GetParam();
  AddQuadrants("TALL", c.pictureW, c.pictureH, kRed, kGreen, kBlue, kWhite);
  scrollFrames = 0;
  scrollSamples.clear();
  // Called for each frame the scroll presents, and samples the screen while the scroll is still
  // running.
  GraphicsUpcalls.presentInline = [] {
    ++scrollFrames;
    scrollSamples.push_back(Pixel(1, 1));
    return 0;
  };
  // Runs the whole scroll before it returns, so the frame count is final on the next line.
  ScrollPicture("TALL", c.direction, c.speed);
  EXPECT_EQ(scrollFrames, c.expectedFrames);
  platform::ClearFrame();
  // Draws once more after the scroll to see that the end position was kept as the background.
  DrawBackgroundLayer();
  EXPECT_EQ(Pixel(c.sampleX, 1), c.finalColour & 0xFFFFFF);
}

// The travel is the part of the picture beyond the screen: 144 - 48 = 96 pixels for the tall one,
// 96 - 64 = 32 for the wide one. A picture of the screen's size has none and presents no frame.
INSTANTIATE_TEST_SUITE_P(
    Directions, ScrollTest,
    ::testing::Values(ScrollCase{0, 5, 64, 144, 3, 1, kRed},    // down: ends on the top edge
                      ScrollCase{2, 5, 64, 144, 3, 1, kBlue},   // up: ends on the bottom edge
                      ScrollCase{1, 4, 96, 48, 2, 1, kRed},     // right: ends on the left edge
                      ScrollCase{3, 4, 96, 48, 2, 62, kGreen},  // left: ends on the right edge
                      ScrollCase{0, 9, 64, 144, 3, 1, kRed},    // speeds above 5 read as 5
                      ScrollCase{0, 0, 64, 48, 0, 1, kRed}),    // nothing to travel
    [](const auto& test) { return "Case" + std::to_string(test.index); });

TEST_F(LayersTest, ScrollStartsFromTheOppositeEdgeAndStopsOnAClick) {
  AddQuadrants("TALL", 64, 144, kRed, kGreen, kBlue, kWhite);
  scrollFrames = 0;
  scrollSamples.clear();
  GraphicsUpcalls.presentInline = [] {
    ++scrollFrames;
    scrollSamples.push_back(Pixel(1, 1));
    // The button goes down during the second frame. The scroll ends there, one frame earlier than
    // the same scroll in the table above.
    InputState.mouseButtons = scrollFrames == 2 ? 1 : 0;
    return 0;
  };
  ScrollPicture("TALL", 0, 5);
  EXPECT_EQ(scrollFrames, 2);
  ASSERT_EQ(scrollSamples.size(), 2u);
  // Blue is the lower left quadrant: a downward scroll begins at the bottom of the picture and
  // moves toward its top.
  EXPECT_EQ(scrollSamples[0], 0x0000FFu);  // bottom edge shown first
  ScrollPicture("NOPE", 0, 5);             // a missing picture: reported, nothing runs
  EXPECT_EQ(scrollFrames, 2);
}

}  // namespace
}  // namespace orvo::test
