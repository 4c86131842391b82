// Objects and their motion, the overlay at its depths, and the shake.
#include <tuple>

#include "graphics/layers_fixture.h"

namespace orvo::test {
namespace {

// Objects, the overlay and the shake are driven by commands or direct calls, then checked through
// global state and drawn pixels. An object lives in two places: its numbers are a record in
// SystemFlags, which this helper reads, while its image and name sit in ObjectSlots. A move runs
// to its end inside one command and calls stepFrameInline for the frames between, whereas a shake
// is only started by its command and advances with each StepShake. The file-level variables
// further down feed the frame callback and are set again by each test that uses them.
int32_t Field(int slot, int field) { return SystemFlags[S::Object(slot, field)]; }

// Objects.

TEST_F(LayersTest, SetObjectFillsItsRecord) {
  AddPicture("BALL", 4, 4, 0xFFFF0000);
  // Filling the record with 9 shows which fields the command writes: the first seven are replaced,
  // the last keeps its 9. The final operand 1 ends up as layer 2.
  for (int f = 0; f < ObjectField::count; ++f) SystemFlags[S::Object(3, f)] = 9;
  const CommandRun run = RunCommand(59, Instruction().B(3).S(0).S(10).S(-4).B(1), {"ball"});
  EXPECT_EQ(run.end, StepEnd::Extra);
  EXPECT_EQ(run.pc, run.instructionEnd);
  const std::vector<int32_t> expected = {2, 10, -4, 255, 0, 0, 0, 9};
  for (int f = 0; f < ObjectField::count; ++f) EXPECT_EQ(Field(3, f), expected[f]) << f;
  EXPECT_EQ(ObjectSlots[3].name, "BALL");
  EXPECT_GE(ObjectSlots[3].image, 0);
}

TEST_F(LayersTest, ObjectSlotsOutsideTheTableAreReportedAndIgnored) {
  // Slot 32 is one past the last valid slot, so its field 0 is this very flag, and an unchecked
  // OBJ_SET would overwrite the 7.
  const int after = S::Object(kObjectSlotCount, 0);  // the value past the last record
  SystemFlags[after] = 7;
  RunCommand(59, Instruction().B(32).S(-1).S(1).S(1).B(0));
  RunCommand(60, Instruction().B(40));
  const CommandRun move = RunCommand(61, Instruction().B(2).B(33).S(64).S(5).S(5).S(0));
  // A rejected slot must still have its operands consumed, or the script would go on in the middle
  // of the instruction.
  EXPECT_EQ(move.pc, move.instructionEnd);
  EXPECT_EQ(SystemFlags[after], 7);
  EXPECT_EQ(ErrorsUtf8().size(), 3u);
  EXPECT_TRUE(ErrorContains("OBJ_SET:番号が範囲外 32"));
  EXPECT_TRUE(ErrorContains("OBJ_DEL:番号が範囲外 40"));
  EXPECT_TRUE(ErrorContains("OBJ_MOV:番号が範囲外 33"));
}

TEST_F(LayersTest, DeleteObjectClearsOneOrAll) {
  AddPicture("BALL", 4, 4, 0xFFFF0000);
  // Slots 0 and 31 are the two ends of the table, so clearing all of them is checked at its
  // limits.
  for (int s : {0, 5, 31}) SetObject(s, "BALL", s, s);
  DeleteObject(5);
  EXPECT_EQ(Field(5, ObjectField::layer), 0);
  EXPECT_EQ(ObjectSlots[5].image, -1);
  EXPECT_EQ(ObjectSlots[5].name, "");
  EXPECT_EQ(Field(0, ObjectField::layer), 2);
  // 255 means all slots here and must not be reported as out of range, unlike the 40 in the test
  // above.
  RunCommand(60, Instruction().B(255));
  for (int s : {0, 31}) {
    EXPECT_EQ(Field(s, ObjectField::layer), 0);
    EXPECT_EQ(ObjectSlots[static_cast<size_t>(s)].image, -1);
  }
  EXPECT_TRUE(ScriptErrors().empty());
}

TEST_F(LayersTest, ObjectValuesWriteInsideTheSlotRecord) {
  Variables.v[10] = 5;
  Variables.v[11] = -3;
  // OBJ 2, V10, V11, 77: fields 1..3 of object 2.
  RunCommand(73, Instruction().B(4).S(VariableBase::Q + 2).S(10).S(11).S(VariableBase::Q + 77));
  EXPECT_EQ(Field(2, ObjectField::x), 5);
  EXPECT_EQ(Field(2, ObjectField::y), -3);
  EXPECT_EQ(Field(2, ObjectField::alpha), 77);
  // The first value picks the slot and the following ones start at field 1, so three values fill
  // x, y and alpha while the layer and field 4 stay 0.
  EXPECT_EQ(Field(2, ObjectField::layer), 0);
  EXPECT_EQ(Field(2, 4), 0);
  EXPECT_TRUE(ScriptErrors().empty());

  Variables.v[12] = 40;  // a slot from a variable, out of range
  const CommandRun run = RunCommand(73, Instruction().B(3).S(12).S(10).S(11));
  EXPECT_EQ(run.pc, run.instructionEnd);
  EXPECT_TRUE(ErrorContains("OBJ:番号が範囲外 40"));
  Instruction tooMany;
  tooMany.B(9);
  // Nine values are the slot and eight fields, but only fields 1 to 7 exist after the layer. The
  // eighth would land on the layer of object 2, which is why that field is checked below.
  for (int i = 0; i < 9; ++i) tooMany.S(VariableBase::Q + 1);
  RunCommand(73, tooMany);  // fields 1..7 of object 1, nothing past its record
  for (int f = 1; f < ObjectField::count; ++f) EXPECT_EQ(Field(1, f), 1) << f;
  EXPECT_EQ(Field(2, ObjectField::layer), 0);
  // The one error is the earlier slot 40; surplus values are dropped without a report.
  EXPECT_EQ(ErrorsUtf8().size(), 1u);
}

struct Frame {
  int32_t x, y, alpha;
  bool operator==(const Frame&) const = default;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Frame. A
// failure then prints 10,5/191 instead of raw bytes.
void PrintTo(const Frame& f, std::ostream* os) { *os << f.x << "," << f.y << "/" << f.alpha; }

struct MoveCase {
  const char* label;
  int kind;
  int32_t startX, startY, duration, x, y;
  // What stepFrameInline returns: the number of further steps the move should pass over.
  int32_t framesToSkip;
  bool skipping, fastEffects;
  std::vector<Frame> frames;  // as each inline frame sees the object
  Frame final;
};

class MoveObjectTest : public LayersTest, public ::testing::WithParamInterface<MoveCase> {};

// These live at file level so that the frame callback can use them without captures. They keep
// their values from row to row, so each test must set what it reads before running its command.
std::vector<Frame> seen;
int32_t skipReport = 0;
bool skippingNow = false;

TEST_P(MoveObjectTest, StepsAndEnds) {
  const MoveCase& c = GetParam();
  AddPicture("BALL", 4, 4, 0xFFFF0000);
  SetObject(6, "BALL", c.startX, c.startY);
  seen.clear();
  skipReport = c.framesToSkip;
  skippingNow = c.skipping;
  Variables.g[G::fastEffects] = c.fastEffects ? 1 : 0;
  MessageState.skip = skippingNow ? 1 : 0;
  // Called from inside the move command, before the command returns, so each entry is the object
  // as that frame would draw it.
  GraphicsUpcalls.stepFrameInline = [] {
    seen.push_back(
        {Field(6, ObjectField::x), Field(6, ObjectField::y), Field(6, ObjectField::alpha)});
    return skipReport;
  };
  const CommandRun run =
      RunCommand(61, Instruction().B(c.kind).B(6).S(c.duration).S(c.x).S(c.y).S(0));
  EXPECT_EQ(run.end, StepEnd::Next);
  EXPECT_EQ(seen, c.frames);
  // No inline frame shows the end position. In the first row the last one sees (30, 15) at alpha
  // 63, and the command itself then sets (40, 20) and alpha 0.
  EXPECT_EQ(
      (Frame{Field(6, ObjectField::x), Field(6, ObjectField::y), Field(6, ObjectField::alpha)}),
      c.final);
}

// A step lasts 16 units of duration, so 64 gives four steps. Kind 1 fades out: step 1 is 40 * 1 /
// 4 = 10 and 255 * 3 / 4 = 191. Kind 0 starts at the operand position and returns to where the
// object stood, with alpha 63 first and 255 last. Kind 2 leaves alpha alone. Division truncates
// toward zero, so -10 / 3 is -3. Fast effects cut eight steps to two, a duration of 15 or below
// zero gives none, and a report of -5 counts as 0.
INSTANTIATE_TEST_SUITE_P(
    Kinds, MoveObjectTest,
    ::testing::Values(
        MoveCase{"Out",
                 1,
                 0,
                 0,
                 64,
                 40,
                 20,
                 0,
                 false,
                 false,
                 {{0, 0, 255}, {10, 5, 191}, {20, 10, 127}, {30, 15, 63}},
                 {40, 20, 0}},
        MoveCase{"OutSkippingFrames",
                 1,
                 0,
                 0,
                 64,
                 40,
                 20,
                 1,
                 false,
                 false,
                 {{0, 0, 255}, {20, 10, 127}},
                 {40, 20, 0}},
        MoveCase{"InAimsBack",
                 0,
                 40,
                 20,
                 64,
                 0,
                 0,
                 0,
                 false,
                 false,
                 {{0, 0, 63}, {10, 5, 127}, {20, 10, 191}, {30, 15, 255}},
                 {40, 20, 255}},
        MoveCase{"MoveTruncates",
                 2,
                 0,
                 0,
                 48,
                 10,
                 -10,
                 0,
                 false,
                 false,
                 {{0, 0, 255}, {3, -3, 255}, {6, -6, 255}},
                 {10, -10, 255}},
        MoveCase{"WhileSkipping", 1, 0, 0, 64, 40, 20, 0, true, false, {{0, 0, 255}}, {40, 20, 0}},
        MoveCase{"FastEffects",
                 2,
                 0,
                 0,
                 128,
                 40,
                 20,
                 0,
                 false,
                 true,
                 {{0, 0, 255}, {20, 10, 255}},
                 {40, 20, 255}},
        MoveCase{"NoStepsKeepsAlpha", 1, 0, 0, 15, 40, 20, 0, false, false, {}, {40, 20, 255}},
        MoveCase{"NegativeDuration", 2, 0, 0, -64, 40, 20, 0, false, false, {}, {40, 20, 255}},
        MoveCase{"NegativeSkipReport",
                 2,
                 0,
                 0,
                 48,
                 30,
                 0,
                 -5,
                 false,
                 false,
                 {{0, 0, 255}, {10, 0, 255}, {20, 0, 255}},
                 {30, 0, 255}}),
    [](const auto& test) { return std::string(test.param.label); });

TEST_F(LayersTest, ObjectsDrawInTheirLayerPassWithTheirAlpha) {
  AddPicture("BALL", 4, 4, 0xFFFF0000);
  for (int s : {0, 1, 2}) SetObject(s, "BALL", 10 * s, 0);
  SystemFlags[S::Object(0, ObjectField::layer)] = 1;
  SystemFlags[S::Object(2, ObjectField::layer)] = 3;
  SystemFlags[S::Object(1, ObjectField::alpha)] = 128;
  // With objects at x 0, 10 and 20, a shake of 1 puts their left edges at 1, 11 and 21.
  SceneOffsets.shakeX = 1;
  SceneOffsets.jitterX = 20;  // the jitter moves only the background
  for (int layer : {1, 2, 3}) {
    platform::ClearFrame();
    DrawObjects(layer);
    EXPECT_EQ(Pixel(1, 1), layer == 1 ? 0xFF0000u : 0u) << layer;
    EXPECT_EQ(Pixel(11, 1), layer == 2 ? 0x800000u : 0u) << layer;
    EXPECT_EQ(Pixel(21, 1), layer == 3 ? 0xFF0000u : 0u) << layer;
    // This column is covered in pass 1 if the shake is not applied.
    EXPECT_EQ(Pixel(0, 1), 0u);
  }
}

TEST_F(LayersTest, RebuildMakesObjectImagesFromTheirNames) {
  AddPicture("BALL", 4, 4, 0xFFFF0000);
  SetObject(4, "BALL", 0, 0);
  // Only the handle is destroyed; the name and the record remain, and the rebuild has to work from
  // them.
  platform::DeleteImageHandle(ObjectSlots[4].image);
  RebuildObjectImages();
  platform::ClearFrame();
  DrawObjects(2);
  EXPECT_EQ(Pixel(1, 1), 0xFF0000u);
}

// The overlay.

class OverlayDepthTest : public LayersTest, public ::testing::WithParamInterface<int> {};

// Depth 1 belongs to DrawBackgroundLayer, while 0 and 2 are drawn by DrawOverlay when it is called
// with the same number. Each overlay must therefore appear in exactly one of the three passes.
TEST_P(OverlayDepthTest, DrawnOnlyAtItsDepth) {
  const int depth = GetParam();
  ShowOverlay("S00F", -1);
  SystemFlags[S::overlayDepth] = depth;
  SceneOffsets.shakeY = 2;
  platform::ClearFrame();
  DrawBackgroundLayer();
  EXPECT_EQ(Pixel(5, 5), depth == 1 ? 0x0000F0u : 0u);
  for (int d : {0, 2}) {
    platform::ClearFrame();
    DrawOverlay(d);
    EXPECT_EQ(Pixel(5, 5), depth == d ? 0x0000F0u : 0u) << d;
    EXPECT_EQ(Pixel(5, 1), 0u) << d;  // moved down by the shake
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, OverlayDepthTest, ::testing::Values(0, 1, 2));

TEST_F(LayersTest, OverlayColoursPicturesAndRemoval) {
  AddPicture("MIST", 8, 8, 0xFF00FF00);
  ShowOverlay("S0008", -1);
  platform::ClearFrame();
  // The overlay is black, so it would not show on a cleared frame. Over white, alpha 128 leaves
  // 255 * 127 / 255 = 127, or 0x7F.
  platform::DrawFilledRect(0, 0, kW, kH, 0xFFFFFFFF);
  DrawOverlay(0);
  EXPECT_EQ(Pixel(30, 30), 0x7F7F7Fu);  // black at alpha 128
  ShowOverlay("NOPE", -1);              // a failed load keeps the overlay
  EXPECT_GE(OverlayLayer.image, 0);
  // The name follows the request even though the image is still the earlier one.
  EXPECT_EQ(OverlayLayer.name, "NOPE");
  ShowOverlay("MIST", -1);
  platform::ClearFrame();
  DrawOverlay(0);
  // A picture is drawn at its own size from the top left corner, so (7, 7) is its last pixel and
  // (8, 8) lies outside.
  EXPECT_EQ(Pixel(7, 7), 0x00FF00u);
  EXPECT_EQ(Pixel(8, 8), 0u);
  ShowOverlay("OFF", -1);
  EXPECT_EQ(OverlayLayer.image, -1);
  ShowOverlay("MIST", -1);
  ShowOverlay("", -1);
  EXPECT_EQ(OverlayLayer.image, -1);
}

// The shake.

struct ShakeCase {
  const char* label;
  int kind;
  int32_t amplitude, duration;
  bool skipping;
  int32_t total;
};

class ShakeTest : public LayersTest, public ::testing::WithParamInterface<ShakeCase> {};

// The duration is divided by 10 to give the steps: 300 becomes 30. Zero or less gives the default
// of 8, skipping halves the result, and anything below 2 is raised to 2, so 10 while skipping goes
// 1, 0, 2.
TEST_P(ShakeTest, DecaysAndEndsAfterThreeFramesAStep) {
  const ShakeCase& c = GetParam();
  skippingNow = c.skipping;
  MessageState.skip = skippingNow ? 1 : 0;
  RunCommand(35, Instruction().B(c.kind).S(c.amplitude).S(c.duration));
  EXPECT_EQ(GameState.effectBusy, 1);
  EXPECT_EQ(ShakeState.total, c.total);
  // An amplitude of 0 is read as 10.
  const int32_t amplitude = c.amplitude != 0 ? c.amplitude : 10;
  int frames = 0;
  // The frame limit keeps a shake that never finishes from hanging the test.
  while (GameState.effectBusy != EffectBusy::None && frames < 10000) {
    // Must be read before StepShake, which takes the offset from this value and may lower it in
    // the same call.
    const int32_t remaining = ShakeState.remaining;
    StepShake();
    // Odd steps go the other way. With amplitude 3 and two steps the offsets are 3 * 2 / 2 = 3,
    // then -(3 * 1 / 2) = -1.
    const int32_t expected = (remaining & 1 ? -1 : 1) * (amplitude * remaining / c.total);
    const int32_t offset = c.kind == 0 ? SceneOffsets.shakeX : SceneOffsets.shakeY;
    const int32_t other = c.kind == 0 ? SceneOffsets.shakeY : SceneOffsets.shakeX;
    EXPECT_EQ(offset, expected) << "frame " << frames;
    EXPECT_EQ(other, 0);
    ++frames;
  }
  EXPECT_EQ(frames, 3 * c.total);
  EXPECT_EQ(ShakeState.kind, ShakeKind::None);
  // The busy flag drops on the last shaking frame, when the offset can still be nonzero; one more
  // call brings it back to 0.
  StepShake();
  EXPECT_EQ(SceneOffsets.shakeX, 0);
}

INSTANTIATE_TEST_SUITE_P(Durations, ShakeTest,
                         ::testing::Values(ShakeCase{"Defaults", 0, 0, 0, false, 8},
                                           ShakeCase{"Vertical", 1, 5, 300, false, 30},
                                           ShakeCase{"NegativeReadsAsDefault", 0, 4, -50, false, 8},
                                           ShakeCase{"ShortBecomesTwo", 0, 3, 5, false, 2},
                                           ShakeCase{"HalvedWhileSkipping", 0, 3, 300, true, 15},
                                           ShakeCase{"HalvedToZeroBecomesTwo", 0, 3, 10, true, 2}),
                         [](const auto& test) { return std::string(test.param.label); });

TEST_F(LayersTest, DefaultShakeSequence) {
  StartShake(0, 0, 0);
  std::vector<int32_t> offsets;
  for (int i = 0; i < 25; ++i) {
    StepShake();
    offsets.push_back(SceneOffsets.shakeX);
  }
  // Eight steps of three frames, then a rest frame. The values are 10 * remaining / 8 with
  // alternating sign: 80 / 8 = 10, 70 / 8 = 8, 60 / 8 = 7, down to 10 / 8 = 1.
  const std::vector<int32_t> expected = {10, 10, 10, -8, -8, -8, 7, 7, 7,  -6, -6, -6, 5,
                                         5,  5,  -3, -3, -3, 2,  2, 2, -1, -1, -1, 0};
  EXPECT_EQ(offsets, expected);
}

TEST_F(LayersTest, RandomShakeAndJitterStayWithinTheAmplitude) {
  SeedRandom(1);
  StartShake(2, 6, 100);
  // A duration of 100 is ten steps of three frames, so 30 calls run the whole shake and the busy
  // flag must be 0 afterwards.
  for (int i = 0; i < 30; ++i) {
    StepShake();
    EXPECT_GE(SceneOffsets.shakeX, -6);
    EXPECT_LT(SceneOffsets.shakeX, 6);
    EXPECT_GE(SceneOffsets.shakeY, -6);
    EXPECT_EQ(SceneOffsets.jitterX, 0);
  }
  EXPECT_EQ(GameState.effectBusy, 0);
  StartShake(3, 6, 100);
  // An offset stuck at 0 would satisfy both bounds, so at least one frame has to differ from 0.
  bool moved = false;
  for (int i = 0; i < 30; ++i) {
    StepShake();
    // Kind 3 moves the jitter instead, and whatever shake offset kind 2 left must be gone from its
    // first frame.
    EXPECT_EQ(SceneOffsets.shakeX, 0);
    EXPECT_GE(SceneOffsets.jitterX, -6);
    EXPECT_LT(SceneOffsets.jitterY, 6);
    moved = moved || SceneOffsets.jitterX != 0;
  }
  EXPECT_TRUE(moved);
  EXPECT_EQ(ShakeState.kind, ShakeKind::None);
}

}  // namespace
}  // namespace orvo::test
