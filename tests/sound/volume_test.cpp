// The volume model: where each kind's volume is kept in both modes, the
// scaling by the master volume, the mute tests and the start-up defaults.
#include <gtest/gtest.h>

#include "script/lifecycle.h"
#include "script/variables.h"
#include "sound/volume.h"
#include "state/engine/global.h"
#include "state/engine/settings.h"
#include "state/sound/sound_state.h"

namespace orvo {
namespace {

// Starts each test from reset script variables and an empty Config. Volumes and switches are plain
// script variables, so tests set them by number through Setting(). The Config reset also takes
// back the slot mode and swap flag that an earlier test may have switched on.
class VolumeTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetScriptAtStartup();
    Config = {};
  }
  // Turns slot mode on and gives kind k the slot slots[k]. Two kinds may share one slot. A refused
  // assignment ends only this helper, since ASSERT returns from the function it stands in.
  void SlotMode(std::array<int32_t, kChannelKindCount> slots) {
    Config.slotVolumeMode = 1;
    for (int k = 0; k < kChannelKindCount; ++k) ASSERT_TRUE(SetVolumeSlot(k, slots[k]));
  }
  // Hands out a reference into the script variables, so the same call serves for setting a value
  // and for reading it back.
  static int32_t& Setting(int n) { return Variables.g[static_cast<size_t>(n)]; }
};

// Under the given mode and swap flag, `kind` must take its volume from script variable `variable`.
struct VariableCase {
  bool slotMode;
  bool swapped;
  int kind;
  int variable;
};

class VolumeVariableTest : public VolumeTest, public testing::WithParamInterface<VariableCase> {};

// Slot n lives in variable 71 + n. With the slots below, kind 0 uses slot 9 and so variable 80,
// while kinds 5 and 6 share slot 4 and so variable 75.
TEST_P(VolumeVariableTest, KindReadsItsVariable) {
  const VariableCase& c = GetParam();
  Config.volumeSwapFlag = c.swapped ? 1 : 0;
  // Slot mode: kinds 0..6 read slots 9, 0, 1, 2, 3, 4, 4.
  if (c.slotMode) SlotMode({9, 0, 1, 2, 3, 4, 4});
  EXPECT_EQ(VolumeVariable(c.kind), c.variable);
  // Writing through the expected number and reading through the kind ties VolumeOf to the same
  // variable that VolumeVariable named.
  Setting(c.variable) = 77;
  EXPECT_EQ(VolumeOf(c.kind), 77);
}

// In fixed mode the swap flag exchanges only loop and system: loop moves from 94 to 93, system
// from 93 to 94, while effect stays at 93 and background voice at 94. In slot mode the flag
// changes nothing for the loop, which keeps slot 3, variable 74.
INSTANTIATE_TEST_SUITE_P(
    BothModes, VolumeVariableTest,
    testing::Values(VariableCase{false, false, ChannelKind::Master, 90},
                    VariableCase{false, false, ChannelKind::Music, 91},
                    VariableCase{false, false, ChannelKind::Voice, 92},
                    VariableCase{false, false, ChannelKind::Effect, 93},
                    VariableCase{false, false, ChannelKind::Loop, 94},
                    VariableCase{false, false, ChannelKind::System, 93},
                    VariableCase{false, false, ChannelKind::BackgroundVoice, 94},
                    VariableCase{false, true, ChannelKind::Loop, 93},
                    VariableCase{false, true, ChannelKind::System, 94},
                    VariableCase{false, true, ChannelKind::BackgroundVoice, 94},
                    VariableCase{false, true, ChannelKind::Effect, 93},
                    VariableCase{true, false, ChannelKind::Master, 80},
                    VariableCase{true, false, ChannelKind::Music, 71},
                    VariableCase{true, true, ChannelKind::Loop, 74},
                    VariableCase{true, false, ChannelKind::System, 75},
                    VariableCase{true, false, ChannelKind::BackgroundVoice, 75}));

TEST_F(VolumeTest, ScaleVolumeTakesTheMasterShareAndGoesSilentWhenInactive) {
  Setting(90) = 128;
  EXPECT_EQ(ScaleVolume(255), 127);  // 255 × 128 / 256
  EXPECT_EQ(ScaleVolume(1), 0);      // truncated
  Setting(90) = 255;
  // 255 × 255 / 256 truncates to 254, so even a full master volume takes one step off a full
  // volume.
  EXPECT_EQ(ScaleVolume(255), 254);
  // The factor is a share of 256: 200 × 128 / 256 = 100.
  EXPECT_EQ(WithFactor(200, 128), 100);
  SoundState.soundActive = 0;
  EXPECT_EQ(ScaleVolume(255), 0);
  // Sound is made active again first, so that the next zero can only come from the overlay screen.
  SoundState.soundActive = 1;
  GameState.overlayScreen = OverlayScreen::Panic;
  EXPECT_EQ(ScaleVolume(255), 0);
}

// Valid kinds are 0 to 6, slots 0 to 9 and filters 0 to 31; the calls try the first number past
// each end. A filter's link to another filter is held to the same limit, so linking to 32 is
// refused although filter 0 itself exists.
TEST_F(VolumeTest, SlotSettersRefuseNumbersOutOfRange) {
  EXPECT_FALSE(SetVolumeSlot(7, 0));
  EXPECT_FALSE(SetVolumeSlot(0, 10));
  EXPECT_FALSE(SetVolumeSlot(-1, 0));
  EXPECT_FALSE(SetVolumeSlotDefault(10, 100));
  EXPECT_TRUE(SetVolumeSlotDefault(3, 0));
  EXPECT_EQ(SoundSettings.slotDefault[3], 255);  // 0 means full
  EXPECT_FALSE(SetVoiceFilter(32, {}));
  EXPECT_FALSE(SetVoiceFilter(0, {"HA", 32, 0}));
}

// One switch or volume set on top of full volumes; the rule's answer.
struct MuteCase {
  // Becomes the test's name through the lambda at the end of the suite, so it must be unique and
  // hold only letters, digits and underscores.
  const char* name;
  bool slotMode;
  int variable;  // set to `value`; 0: nothing set
  int value;
  int rule;
  bool muted;
};

class MuteTest : public VolumeTest, public testing::WithParamInterface<MuteCase> {};

TEST_P(MuteTest, RuleRefusesWhenItsSwitchOrVolumeSaysSo) {
  const MuteCase& c = GetParam();
  // After the reset the volumes are 0, which several rules take as muted. All are raised first,
  // and the case's own variable is set last so that this does not overwrite it.
  for (int g = 71; g <= 80; ++g) Setting(g) = 255;
  for (int g = 90; g <= 94; ++g) Setting(g) = 255;
  // Each kind gets a slot of its own, kind k in variable 71 + k, so zeroing one volume touches one
  // kind: 72 is music, 73 voice, 75 loop.
  if (c.slotMode) SlotMode({0, 1, 2, 3, 4, 5, 6});
  if (c.variable != 0) Setting(c.variable) = c.value;
  EXPECT_EQ(Muted(c.rule), c.muted);
}

// Fixed mode listens to the switches: 53 for everything, 95 music, 96 both voice kinds, 97
// effects, 98 loops and system sounds. Slot mode ignores 53 and reads the bit mask in variable 81,
// where bit 0 mutes all and bit k mutes kind k, as 1 << 4 does for loops. A zero volume counts as
// muted only for some rules: platform music refuses it in slot mode but not in fixed mode, and
// stream music starts regardless in slot mode.
INSTANTIATE_TEST_SUITE_P(
    BothModes, MuteTest,
    testing::Values(
        MuteCase{"FixedNothingOff", false, 0, 0, MuteRule::Effect, false},
        MuteCase{"FixedMusicOff", false, 95, 1, MuteRule::StreamMusic, true},
        MuteCase{"FixedAllOffMusic", false, 53, 1, MuteRule::PlatformMusic, true},
        MuteCase{"FixedMusicVolumeZeroStillStarts", false, 91, 0, MuteRule::PlatformMusic, false},
        MuteCase{"FixedEffectOff", false, 97, 1, MuteRule::Effect, true},
        MuteCase{"FixedEffectVolumeZero", false, 93, 0, MuteRule::Effect, true},
        MuteCase{"FixedLoopVolumeZero", false, 94, 0, MuteRule::Loop, true},
        // One loop switch for SELOOP, LPSEFI and LPSEXF alike.
        MuteCase{"FixedLoopSwitchStopsEveryLoop", false, 98, 1, MuteRule::Loop, true},
        MuteCase{"FixedAllOffStopsLoops", false, 53, 1, MuteRule::Loop, true},
        MuteCase{"FixedEffectSwitchSparesLoops", false, 97, 1, MuteRule::Loop, false},
        MuteCase{"FixedLoopSwitchStopsSystem", false, 98, 1, MuteRule::System, true},
        MuteCase{"FixedVoiceOff", false, 96, 1, MuteRule::Voice, true},
        MuteCase{"FixedVoiceOffStopsBackgroundVoices", false, 96, 1, MuteRule::BackgroundVoice,
                 true},
        MuteCase{"FixedVoiceVolumeZeroStillStarts", false, 92, 0, MuteRule::Voice, false},
        MuteCase{"SlotNothingMuted", true, 0, 0, MuteRule::Voice, false},
        MuteCase{"SlotMasterBitMutesAll", true, 81, 1 << 0, MuteRule::System, true},
        MuteCase{"SlotMusicBit", true, 81, 1 << 1, MuteRule::StreamMusic, true},
        MuteCase{"SlotStreamIgnoresVolumeZero", true, 72, 0, MuteRule::StreamMusic, false},
        MuteCase{"SlotPlatformMusicVolumeZero", true, 72, 0, MuteRule::PlatformMusic, true},
        MuteCase{"SlotVoiceVolumeZero", true, 73, 0, MuteRule::Voice, true},
        MuteCase{"SlotEffectBit", true, 81, 1 << 3, MuteRule::Effect, true},
        MuteCase{"SlotOtherBitLeavesEffect", true, 81, 1 << 4, MuteRule::Effect, false},
        MuteCase{"SlotLoopBit", true, 81, 1 << 4, MuteRule::Loop, true},
        MuteCase{"SlotLoopVolumeZero", true, 75, 0, MuteRule::Loop, true},
        MuteCase{"SlotBackgroundVoiceBit", true, 81, 1 << 6, MuteRule::BackgroundVoice, true},
        MuteCase{"SlotFixedSwitchIgnored", true, 53, 1, MuteRule::Effect, false}),
    [](const testing::TestParamInfo<MuteCase>& c) { return std::string(c.param.name); });

// With the swap flag the loops read the effect volume, and the effect
// switch is theirs.
TEST_F(VolumeTest, SwapFlagMakesTheEffectSwitchTheLoopSwitch) {
  // Loops are also muted by a zero volume, so the volumes are raised to leave the switches as the
  // only cause.
  for (int g = 90; g <= 94; ++g) Setting(g) = 255;
  Config.volumeSwapFlag = 1;
  // This switch stays on to the end; the loops pass with it set, so the later refusal is due to
  // the effect switch alone.
  Setting(G::loopSystemOff) = 1;
  EXPECT_FALSE(Muted(MuteRule::Loop));
  Setting(G::effectOff) = 1;
  EXPECT_TRUE(Muted(MuteRule::Loop));
}

TEST_F(VolumeTest, DefaultsFillOnlyGroupsThatAreAllZero) {
  Config.fixedVolumeDefaults = {200, 180, 160, 140, 120};
  // Filter i's default goes to variable 10 + i: filter 31 has 131, expected below in variable 41.
  for (int i = 0; i < kVoiceFilterCount; ++i)
    SoundSettings.filters[static_cast<size_t>(i)].defaultVolume = 100 + i;
  // Only slot 0 gets a default of its own; the others come out full, as slot 9 shows in variable
  // 80.
  ASSERT_TRUE(SetVolumeSlotDefault(0, 50));
  RestoreDefaultVolumes();
  EXPECT_EQ(Setting(90), 200);
  EXPECT_EQ(Setting(94), 120);
  EXPECT_EQ(Setting(10), 100);
  EXPECT_EQ(Setting(41), 131);
  EXPECT_EQ(Setting(71), 50);
  EXPECT_EQ(Setting(80), 255);

  // A group with one value set keeps every value; the slots need the voice
  // volumes to be all zero as well.
  ResetScriptAtStartup();
  // One non-zero value blocks its whole group, so 90 stays 0 beside it.
  Setting(92) = 9;
  // Variable 20 belongs to the voice volumes 10 to 41. It holds back both that group and the
  // slots, although the slots themselves are all zero.
  Setting(20) = 1;
  RestoreDefaultVolumes();
  EXPECT_EQ(Setting(90), 0);
  EXPECT_EQ(Setting(92), 9);
  EXPECT_EQ(Setting(10), 0);
  EXPECT_EQ(Setting(71), 0);
}

}  // namespace
}  // namespace orvo
