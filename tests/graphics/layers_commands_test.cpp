// The layer commands: how each ends its step, what it records, and that a
// truncated instruction changes nothing.
#include "graphics/layers_fixture.h"

namespace orvo::test {
namespace {

// Script commands run one at a time through RunCommand and are judged by how they end, what they
// leave in the global layer state and what they record in LayerDebug. Two parameterised suites
// share this row type: one compares the step end and stopAfterStep with the row, the other reads
// opcode and operands alone and checks that a cut-off instruction left the state untouched. The
// remaining tests first set up sprites, the game mode or fast effects, since a background command
// has to respect them.
struct EndCase {
  const char* label;
  int opcode;
  Instruction operands;
  int end;
  int32_t stopAfterStep;
};

class CommandEndTest : public LayersTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(CommandEndTest, EndsAsTheCommandDoes) {
  const EndCase& c = GetParam();
  AddPicture("PIC", 4, 4, 0xFFFFFFFF);
  const CommandRun run = RunCommand(c.opcode, c.operands, {"PIC"});
  EXPECT_EQ(run.end, c.end);
  EXPECT_FALSE(run.truncated);
  // Holds only if the handler consumed exactly its own operands; reading one too few or too many
  // would make the script continue at the wrong byte.
  EXPECT_EQ(run.pc, run.instructionEnd);
  EXPECT_EQ(GameState.stopAfterStep, c.stopAfterStep);
}

// Rows that share an opcode show which operand decides the end. Opcode 16 with transition 0 gives
// Next and stopAfterStep 0, with 1 it gives Stop and 1. The face with a transition sets
// stopAfterStep too but ends with Next, and opcode 99 turns from Extra to Next when its second
// operand, the duration, goes from 0 to 160.
INSTANTIATE_TEST_SUITE_P(
    Commands, CommandEndTest,
    ::testing::Values(
        EndCase{"BgAtOnce", 16, Instruction().B(0).S(0), StepEnd::Next, 0},
        EndCase{"BgWithTransition", 16, Instruction().B(1).S(0), StepEnd::Stop, 1},
        EndCase{"BgKeep", 17, Instruction().B(0).S(0), StepEnd::Next, 0},
        EndCase{"BgKeepWithTransition", 17, Instruction().B(200).S(0), StepEnd::Stop, 1},
        EndCase{"Shake", 35, Instruction().B(0).S(0).S(0), StepEnd::Next, 0},
        EndCase{"Overlay", 56, Instruction().B(1).S(0), StepEnd::Next, 1},
        EndCase{"SetObject", 59, Instruction().B(0).S(0).S(0).S(0).B(2), StepEnd::Extra, 0},
        EndCase{"DeleteObject", 60, Instruction().B(255), StepEnd::Extra, 0},
        EndCase{"MoveObject", 61, Instruction().B(2).B(0).S(0).S(1).S(1).S(0), StepEnd::Next, 0},
        EndCase{"FaceAtOnce", 71, Instruction().B(0).S(0), StepEnd::Extra, 0},
        EndCase{"FaceWithTransition", 71, Instruction().B(3).S(0), StepEnd::Next, 1},
        EndCase{"ObjectValues", 73, Instruction().B(3).S(0).S(0).S(0), StepEnd::Next, 0},
        EndCase{"Scroll", 75, Instruction().S(0).B(0).B(1), StepEnd::Next, 0},
        EndCase{"ZoomAtOnce", 99, Instruction().S(2000).S(0).S(0).S(0), StepEnd::Extra, 0},
        EndCase{"ZoomOverTime", 99, Instruction().S(2000).S(160).S(0).S(0), StepEnd::Next, 0}),
    [](const auto& test) { return std::string(test.param.label); });

class TruncatedCommandTest : public LayersTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(TruncatedCommandTest, ChangesNothing) {
  const EndCase& c = GetParam();
  AddPicture("PIC", 4, 4, 0xFFFFFFFF);
  // The trailing 1 is the difference from the run in CommandEndTest, and it must make the run
  // report truncated.
  const CommandRun run = RunCommand(c.opcode, c.operands, {"PIC"}, 1);
  EXPECT_TRUE(run.truncated);
  EXPECT_EQ(BgLayer.name, "");
  EXPECT_EQ(OverlayLayer.name, "");
  EXPECT_EQ(FaceLayer.name, "");
  EXPECT_EQ(ShakeState.kind, ShakeKind::None);
  EXPECT_EQ(GameState.effectBusy, 0);
  // Only object 0 is examined, so the object rows below must aim at slot 0; a stray write to
  // another slot would go unnoticed.
  for (int f = 0; f < ObjectField::count; ++f) EXPECT_EQ(SystemFlags[S::Object(0, f)], 0);
  EXPECT_EQ(SystemFlags[S::bgMode], 0);
  EXPECT_EQ(SystemFlags[S::bgZoom], 0);
}

// The rows leave end and stopAfterStep out, which makes them zero; this test reads neither.
INSTANTIATE_TEST_SUITE_P(
    Commands, TruncatedCommandTest,
    ::testing::Values(EndCase{"Bg", 16, Instruction().B(0).S(0)},
                      EndCase{"Shake", 35, Instruction().B(0).S(0).S(0)},
                      EndCase{"Overlay", 56, Instruction().B(1).S(0)},
                      EndCase{"SetObject", 59, Instruction().B(0).S(0).S(0).S(0).B(2)},
                      EndCase{"MoveObject", 61, Instruction().B(0).B(0).S(0).S(9).S(9).S(0)},
                      EndCase{"Face", 71, Instruction().B(0).S(0)},
                      EndCase{
                          "ObjectValues", 73,
                          Instruction().B(3).S(VariableBase::Q + 0).S(VariableBase::Q + 5).S(0)},
                      EndCase{"Zoom", 99, Instruction().S(2000).S(0).S(0).S(0)}),
    [](const auto& test) { return std::string(test.param.label); });

TEST_F(LayersTest, BackgroundCommandRecordsAndRemovesTheSpeaker) {
  // Being static, the counter is reachable from a lambda without captures. It outlives the test,
  // so it is set back to 0 for a repeated run in the same process.
  static int removed = 0;
  removed = 0;
  GraphicsUpcalls.removeSpeakerName = [] { ++removed; };
  RunCommand(17, Instruction().B(5).S(0), {"S00F"});
  EXPECT_EQ(BgLayer.name, "S00F");
  EXPECT_EQ(removed, 1);
  EXPECT_EQ(LayerDebug.backgroundLine, 7);
  EXPECT_TRUE(LayerDebug.backgroundKeptSprites);
  EXPECT_EQ(LayerDebug.backgroundTransition, 5);
  // Opcode 16 after 17 shows that the kept-sprites record is rewritten by each background command
  // and does not stay true.
  RunCommand(16, Instruction().B(0).S(0), {"S0F0"});
  EXPECT_FALSE(LayerDebug.backgroundKeptSprites);
  RunCommand(71, Instruction().B(3).S(-1));
  EXPECT_EQ(LayerDebug.faceLine, 7);
  EXPECT_EQ(LayerDebug.faceTransition, 3);
  RunCommand(99, Instruction().S(1500).S(320).S(1).S(2));
  EXPECT_EQ(LayerDebug.zoomLine, 7);
  EXPECT_EQ(LayerDebug.zoomDuration, 320);
}

struct SpriteClearCase {
  const char* label;
  int opcode;
  int count;  // the sprite count before the command
  int countAfter;
};

class BackgroundSpriteClearTest : public LayersTest,
                                  public ::testing::WithParamInterface<SpriteClearCase> {};

TEST_P(BackgroundSpriteClearTest, ClearsOnlyALineUp) {
  const SpriteClearCase& c = GetParam();
  AddPicture("MAN", 4, 8, 0xFFFF0000);
  // Puts the body into the cache; without an entry there, the age check below would say nothing
  // about clearing.
  ASSERT_GE(BodyLookup("MAN"), 0);
  Sprites.count = c.count;
  RunCommand(c.opcode, Instruction().B(0).S(0), {"S00F"});
  EXPECT_EQ(Sprites.count, c.countAfter);
  // With a count going from 2 to 0 the age must be 0. In the row with no sprites the count stays
  // 0, so nothing is cleared and the cached body must survive.
  EXPECT_EQ(BodyCache[0].age != 0, c.countAfter == c.count);  // the bodies go with a clear
  EXPECT_EQ(BgLayer.name, "S00F");
}

INSTANTIATE_TEST_SUITE_P(Commands, BackgroundSpriteClearTest,
                         ::testing::Values(SpriteClearCase{"BgClearsALineUp", 16, 2, 0},
                                           SpriteClearCase{"BgKeepKeepsIt", 17, 2, 2},
                                           SpriteClearCase{"BgLeavesCharacterMode", 16,
                                                           kCharacterMode, kCharacterMode},
                                           SpriteClearCase{"BgWithNoSprites", 16, 0, 0}),
                         [](const auto& test) { return std::string(test.param.label); });

// The same operands end with Next in normal play. Here the name is handed to the staff roll
// upcall, the step ends with Stop even though the transition is 0, and the background layer keeps
// its empty name.
TEST_F(LayersTest, BackgroundInStaffRollModeGoesToTheRoll) {
  static std::string rolled;
  rolled.clear();
  GraphicsUpcalls.staffRollImage = [](std::string_view name) { rolled = std::string(name); };
  GameState.gameMode = GameMode::StaffRoll;
  const CommandRun run = RunCommand(16, Instruction().B(0).S(0), {"CREDIT1"});
  EXPECT_EQ(run.end, StepEnd::Stop);
  EXPECT_EQ(rolled, "CREDIT1");
  EXPECT_EQ(BgLayer.name, "");
}

// Fast effects must not alter the step end: transition 0 still gives Next and 9 still gives Stop.
TEST_F(LayersTest, ShortenedTransitionsStillEndTheTick) {
  Variables.g[G::fastEffects] = 1;
  const CommandRun atOnce = RunCommand(16, Instruction().B(0).S(0), {"S00F"});
  EXPECT_EQ(atOnce.end, StepEnd::Next);
  const CommandRun timed = RunCommand(16, Instruction().B(9).S(0), {"S00F"});
  EXPECT_EQ(timed.end, StepEnd::Stop);
  EXPECT_EQ(LayerDebug.backgroundTransition, 9);  // as written
}

}  // namespace
}  // namespace orvo::test
