// The sound commands as the interpreter hands them over: operand order,
// the special values, and truncated instructions.
#include <gtest/gtest.h>

#include "script/image/opcodes.h"
#include "sound/effects.h"
#include "sound/loops.h"
#include "sound/music.h"
#include "sound/sound_commands.h"
#include "sound/voice.h"
#include "sound_fixture.h"
#include "state/text/text_state.h"
#include "support/script_command.h"

namespace orvo {
namespace {

using test::Instruction;
using test::RunCommand;

// Runs sound instructions through RunCommand and checks what they leave in SoundState and
// SystemFlags. Each test builds the operands with Instruction and passes the sound names
// separately. SetUp installs the commands and adds two effects and one voice, so a test can start
// these by name. Handles in SoundState are -1 while nothing plays. The parameterized fixture at
// the end reuses this setup for instructions that are cut short.
class SoundCommandsTest : public test::SoundModuleTest {
 protected:
  void SetUp() override {
    SoundModuleTest::SetUp();
    InstallSoundCommands();
    Effect("AMB");
    Effect("BELL");
    Voice("HA01");
  }
};

TEST_F(SoundCommandsTest, LoopCommandsTakeTheirOperandsInOrder) {
  // The duration comes before the channel: 600 / 60 gives 10 ticks, so channel 4 rises by 0x10000
  // / 10 a tick. With the operands swapped, neither the index nor the step would match.
  RunCommand(Opcode::LpSeFi, Instruction().S(0).S(600).B(4), {"AMB"});
  EXPECT_EQ(SoundState.loopStep[4], 0x10000 / 10);
  RunCommand(Opcode::LpSeFo, Instruction().S(120).B(4));
  EXPECT_EQ(SoundState.loopStep[4], 0);  // still rising from 0: 0 / 2
  RunCommand(Opcode::SeLoop, Instruction().S(0).B(2), {"AMB"});
  EXPECT_EQ(SoundState.loopSoundNames[2], "AMB");
  RunCommand(Opcode::SeLoop, Instruction().S(0).B(2), {"0"});  // "0" is the empty name
  EXPECT_EQ(SoundState.loop[2], -1);
  // LPSEXF has no channel operand. The cross-fade starts out on channel 0, so the new sound goes
  // to channel 1, and 1200 / 60 gives its 20 ticks.
  RunCommand(Opcode::LpSeXf, Instruction().S(0).S(1200), {"BELL"});
  EXPECT_EQ(SoundState.loopSoundNames[1], "BELL");
  EXPECT_EQ(SoundState.loopStep[1], 0x10000 / 20);
}

TEST_F(SoundCommandsTest, SeoffOfAllChannelsAlsoEndsTheEffect) {
  RunCommand(Opcode::SeLoop, Instruction().S(0).B(3), {"AMB"});
  RunCommand(Opcode::SeLoop, Instruction().S(0).B(5), {"AMB"});
  RunCommand(Opcode::Se, Instruction().S(0), {"BELL"});
  // A single channel number ends only that loop; channel 5 and the effect must survive it.
  RunCommand(Opcode::SeOff, Instruction().B(3));
  EXPECT_EQ(SoundState.loop[3], -1);
  EXPECT_GE(SoundState.loop[5], 0);
  EXPECT_GE(SoundState.effect, 0);
  // 255 stands for all loop channels, and only this form reaches the effect channel too.
  RunCommand(Opcode::SeOff, Instruction().B(255));
  EXPECT_EQ(SoundState.loop[5], -1);
  EXPECT_EQ(SoundState.effect, -1);
}

TEST_F(SoundCommandsTest, EffectPlaysOnlyWhileItCanBeHeard) {
  InputState.windowActive = 0;
  RunCommand(Opcode::Se, Instruction().S(0), {"BELL"});
  EXPECT_EQ(SoundState.effect, -1);
  // No tick runs between the two commands, so the variable must be honoured when the effect is
  // started.
  Variables.g[G::soundWhileInactive] = 1;
  RunCommand(Opcode::Se, Instruction().S(0), {"BELL"});
  EXPECT_GE(SoundState.effect, 0);
}

TEST_F(SoundCommandsTest, VoiceIsRecordedEvenWhileSkipping) {
  SystemFlags[S::playContext] = PlayContext::Play;
  RunCommand(Opcode::Cv, Instruction().S(0), {"HA01"});
  EXPECT_EQ(SoundState.voiceName, "HA01");
  EXPECT_EQ(SoundState.lastVoice, "HA01");
  EXPECT_EQ(SoundState.lastVoiceLine, 6);  // the instruction's line 7, less one
  EXPECT_EQ(SoundState.replayVoice, "HA01");
  // HA01 is ended first, so that the -1 expected below isn't confused with a voice left over from
  // the first command.
  StopVoiceFaded();
  MessageState.skip = 1;
  // SetUp adds no HA02. While skipping, the name is still recorded, but nothing plays and no error
  // is reported.
  RunCommand(Opcode::Cv, Instruction().S(0), {"HA02"});
  EXPECT_EQ(SoundState.voice, -1);
  EXPECT_EQ(SoundState.lastVoice, "HA02");
  EXPECT_TRUE(ScriptErrors().empty());
}

TEST_F(SoundCommandsTest, MusicNegativeFadesAndBackgroundVoiceOffClears) {
  RunCommand(Opcode::Music, Instruction().S(3));
  EXPECT_EQ(SystemFlags[S::musicRequested], 3);
  // A negative number is a fade-out time, not a track. The playing number drops to 0 at once,
  // without waiting for a tick.
  RunCommand(Opcode::Music, Instruction().S(-300));
  EXPECT_EQ(SystemFlags[S::musicPlaying], 0);
  RunCommand(Opcode::BgCv, Instruction().S(0), {"HA01"});
  EXPECT_EQ(SoundState.backgroundVoiceName, "HA01");
  EXPECT_GE(SoundState.backgroundVoice[0], 0);
  RunCommand(Opcode::BgCv, Instruction().S(0), {"OFF"});
  EXPECT_EQ(SoundState.backgroundVoiceName, "");
  EXPECT_EQ(SoundState.backgroundVoice[0], -1);
  RunCommand(Opcode::Multi, Instruction().S(0), {"BELL"});
  EXPECT_GE(SoundState.pool[0], 0);
}

// The operands are complete here; the last argument the test gives RunCommand is what cuts the
// instruction short.
struct Truncated {
  int opcode;
  Instruction operands;
};

class TruncatedSoundCommandTest : public SoundCommandsTest,
                                  public testing::WithParamInterface<Truncated> {};

TEST_P(TruncatedSoundCommandTest, ChangesNothing) {
  const Truncated& c = GetParam();
  const test::CommandRun run = RunCommand(c.opcode, c.operands, {"AMB"}, 1);
  EXPECT_TRUE(run.truncated);
  for (int h : SoundState.loop) EXPECT_EQ(h, -1);
  EXPECT_EQ(SoundState.effect, -1);
  EXPECT_EQ(SoundState.voice, -1);
  EXPECT_EQ(SoundState.pool[0], -1);
  // The request is checked instead of a handle, because MUSIC records its number even when no
  // music is available.
  EXPECT_EQ(SystemFlags[S::musicRequested], 0);
}

// The rows are commands that start a sound. A stop or fade-out would leave these idle values alone
// even if it ran.
INSTANTIATE_TEST_SUITE_P(Commands, TruncatedSoundCommandTest,
                         testing::Values(Truncated{Opcode::Cv, Instruction().S(0)},
                                         Truncated{Opcode::Se, Instruction().S(0)},
                                         Truncated{Opcode::SeLoop, Instruction().S(0).B(1)},
                                         Truncated{Opcode::Music, Instruction().S(1)},
                                         Truncated{Opcode::Multi, Instruction().S(0)},
                                         Truncated{Opcode::LpSeFi, Instruction().S(0).S(600).B(1)},
                                         Truncated{Opcode::LpSeXf, Instruction().S(0).S(600)},
                                         Truncated{Opcode::BgCv, Instruction().S(0)}));

}  // namespace
}  // namespace orvo
