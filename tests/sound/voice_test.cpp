// Voice lookup and playback: filters, per-character factors, the speed, the
// voice sets, the voice channel and the background voices.
#include <gtest/gtest.h>

#include <cmath>

#include "archive/packer.h"
#include "platform/audio/sound.h"
#include "platform/files/ov_archive.h"
#include "sound/effects.h"
#include "sound/voice.h"
#include "sound_fixture.h"

namespace orvo {
namespace {

class VoiceTest : public test::SoundModuleTest {
 protected:
  static void Filter(int i, const std::string& pattern, int linkedTo = -1) {
    ASSERT_TRUE(SetVoiceFilter(i, {pattern, linkedTo, 0}));
  }
  static void Group(int i, const std::string& name, int factor) {
    Config.voiceGroupNames[static_cast<size_t>(i)] = name;
    Config.voiceGroupFactors[static_cast<size_t>(i)] = factor;
  }
  static int32_t& Setting(int n) { return Variables.g[static_cast<size_t>(n)]; }
  // Every error report so far, joined.
  static std::string Errors() {
    std::string all;
    for (const std::string& e : ScriptErrors()) all += e + "\n";
    return all;
  }
};

TEST_F(VoiceTest, FiltersMuteByTheirBitAndPattern) {
  Filter(0, "HA");
  Filter(3, "mi");
  Filter(4, "");
  Setting(G::filterMuteMask) = 1 << 0;
  EXPECT_TRUE(IsFilterMuted("HA0001"));
  EXPECT_TRUE(IsFilterMuted("XHA01"));    // anywhere in the name
  EXPECT_FALSE(IsFilterMuted("ha0001"));  // case counts
  EXPECT_FALSE(IsFilterMuted("mi01"));    // bit 3 clear
  Setting(G::filterMuteMask) = 1 << 3 | 1 << 4;
  EXPECT_TRUE(IsFilterMuted("mi01"));
  EXPECT_FALSE(IsFilterMuted("XYZ"));  // an empty pattern is no filter
  // Matching at the start only: a pattern in the middle no longer mutes,
  // while the factor still finds it anywhere.
  SoundSettings.filterMatchAtStart = 1;
  Setting(G::filterMuteMask) = 1 << 0;
  EXPECT_TRUE(IsFilterMuted("HA01"));
  EXPECT_FALSE(IsFilterMuted("XHA01"));
  Setting(G::voiceVolumes) = 90;
  EXPECT_EQ(CharacterFactor("XHA01"), 90);
}

TEST_F(VoiceTest, FactorComesFromTheGroupFirstThenTheFilters) {
  Group(0, "HA", 256);
  Group(1, "MI", 128);
  Filter(0, "HA");
  Filter(5, "KO");
  Filter(6, "RE", 5);
  Setting(10) = 255;                         // group 0 and filter 0
  Setting(11) = 102;                         // group 1
  Setting(15) = 40;                          // filter 5
  EXPECT_EQ(CharacterFactor("ha001"), 256);  // upper-cased; 256 × 255 / 255
  EXPECT_EQ(CharacterFactor("MI001"), 128 * 102 / 255);
  EXPECT_EQ(CharacterFactor("KO001"), 40);
  EXPECT_EQ(CharacterFactor("RE001"), 40);  // linked to filter 5's volume
  EXPECT_EQ(CharacterFactor("ZZ001"), 256);
  // The group list ends at its first empty name.
  Group(3, "ZZ", 256);
  EXPECT_EQ(CharacterFactor("ZZ001"), 256);
}

TEST_F(VoiceTest, SpeedStretchesTheVoice) {
  EXPECT_DOUBLE_EQ(VoiceStretch(), 1.0);
  Setting(G::voiceSpeed) = 255;
  EXPECT_DOUBLE_EQ(VoiceStretch(), 128 / 255.0);
  Voice("LINE", 1);
  const int handle = FindVoice("LINE");
  ASSERT_GE(handle, 0);
  EXPECT_NEAR(static_cast<double>(platform::SoundFrames(handle)), 44100 * 128 / 255.0, 2);
  platform::DeleteSound(handle);
}

TEST_F(VoiceTest, HighestSetWinsAndTheSecondSetCanBeSuppressed) {
  Voice("LINE", 1, 0);
  Voice("LINE", 2, 1);  // ov_cv2
  int handle = FindVoice("LINE");
  EXPECT_EQ(platform::SoundFrames(handle), 2 * 44100);
  platform::DeleteSound(handle);
  Setting(G::suppressSecondVoiceSet) = 1;
  EXPECT_EQ(FindVoice("LINE"), -1);
  EXPECT_EQ(SoundState.voiceSuppressed, 1);
  EXPECT_EQ(PlayVoice("LINE"), VoiceResult::Skipped);
  EXPECT_EQ(Errors(), "");
}

TEST_F(VoiceTest, ChangedNamesPreferTheVariantFile) {
  Voice("LINE", 1);
  SystemFlags[S::namesChanged] = 1;
  EXPECT_EQ(PlayVoice("LINE"), VoiceResult::Playing);  // only the plain file
  EXPECT_EQ(platform::SoundFrames(SoundState.voice), 44100);
  Voice("LINEX", 0.5);
  EXPECT_EQ(PlayVoice("LINE"), VoiceResult::Playing);
  EXPECT_EQ(platform::SoundFrames(SoundState.voice), 22050);
  EXPECT_EQ(SoundState.voiceName, "LINE");
}

TEST_F(VoiceTest, MutedVoiceLeavesThePlayingOneAndAnEmptyNameCutsIt) {
  Voice("HA01");
  Voice("MI01");
  Filter(1, "MI");
  Setting(G::filterMuteMask) = 1 << 1;
  ASSERT_EQ(PlayVoice("HA01"), VoiceResult::Playing);
  EXPECT_EQ(SoundState.voicePlaying, 1);
  EXPECT_EQ(PlayVoice("MI01"), VoiceResult::Skipped);
  EXPECT_EQ(SoundState.voiceName, "HA01");
  EXPECT_TRUE(IsVoicePlaying());
  EXPECT_EQ(PlayVoice(""), VoiceResult::Skipped);
  EXPECT_FALSE(IsVoicePlaying());
  EXPECT_EQ(SoundState.voiceOccupied, 1);  // until a voice stop with fade
  StopVoiceFaded();
  EXPECT_EQ(SoundState.voiceOccupied, 0);
}

TEST_F(VoiceTest, MissingVoiceIsReported) {
  EXPECT_EQ(PlayVoice("NOPE"), VoiceResult::Missing);
  EXPECT_NE(Errors().find("CV: NOPE \x82\xaa\x82\xc8\x82\xa2"), std::string::npos) << Errors();
}

TEST_F(VoiceTest, VoiceEndsByItselfAndTheFlagsFollow) {
  Voice("SHORT", 0.1);  // 4410 frames: about six passes
  ASSERT_EQ(PlayVoice("SHORT"), VoiceResult::Playing);
  EXPECT_EQ(SoundState.voiceLevel, 254);
  Tick(3);
  EXPECT_EQ(SoundState.voicePlaying, 1);
  Tick(6);
  EXPECT_EQ(SoundState.voicePlaying, 0);
  EXPECT_EQ(SoundState.voiceOccupied, 1);
}

TEST_F(VoiceTest, TwoBackgroundVoicesAndTheVoiceSilencesA) {
  Voice("A1", 2);
  Voice("B1", 2);
  Voice("LINE", 0.2);
  PlayBackgroundVoice("A1.B1");
  ASSERT_GE(SoundState.backgroundVoice[0], 0);
  ASSERT_GE(SoundState.backgroundVoice[1], 0);
  EXPECT_EQ(SoundState.backgroundVoiceLevel[0], 254);
  ASSERT_EQ(PlayVoice("LINE"), VoiceResult::Playing);
  EXPECT_EQ(SoundState.backgroundVoiceLevel[0], 0);
  EXPECT_EQ(SoundState.backgroundVoiceLevel[1], 0);
  Tick(3);
  EXPECT_EQ(SoundState.backgroundVoiceLevel[0], 0);
  // Once the voice has ended both are heard again with their factor.
  Tick(15);
  EXPECT_EQ(SoundState.backgroundVoiceLevel[0], 254);
  EXPECT_EQ(SoundState.backgroundVoiceLevel[1], 254);
  StopVoiceFaded();
  EXPECT_EQ(SoundState.backgroundVoiceLevel[1], 254);
  PlayBackgroundVoice("OFF");
  EXPECT_EQ(SoundState.backgroundVoice[0], -1);
  EXPECT_EQ(SoundState.backgroundVoice[1], -1);
}

TEST_F(VoiceTest, MissingFirstBackgroundVoiceStartsNeither) {
  Voice("B1", 2);
  PlayBackgroundVoice("NOPE.B1");
  EXPECT_EQ(SoundState.backgroundVoice[0], -1);
  EXPECT_EQ(SoundState.backgroundVoice[1], -1);
  EXPECT_NE(Errors().find("CV: NOPE"), std::string::npos);
}

TEST_F(VoiceTest, PoolTakesVoicesWithTheirFactor) {
  Voice("HA01");
  Group(0, "HA", 256);
  Setting(10) = 128;
  PlayPooled("HA01");
  ASSERT_GE(SoundState.pool[0], 0);
  EXPECT_EQ(platform::SoundFrames(SoundState.pool[0]), 44100);
}

// A background voice whose character has half the voice volume sounds the
// same before a voice, while the finished voice keeps the channel occupied,
// and after the voice stop.
TEST_F(VoiceTest, BackgroundVoiceKeepsItsFactorAroundAVoice) {
  Voice("BG01", 3, 0, kToneA);
  Voice("LINE", 0.1, 0, kToneB);
  Group(0, "BG", 256);
  Setting(10) = 128;  // factor 256 × 128 / 255 = 128
  PlayBackgroundVoice("BG01");
  const auto heard = [&] { return ToneAt(kToneA, MixedSoFar() - kPassFrames, kPassFrames); };
  Tick(2);
  const double before = heard();
  const double share = ScaleVolume(WithFactor(255, 128)) / 255.0;
  EXPECT_NEAR(before, kToneAmplitude * share * share, 0.03 * before);
  ASSERT_EQ(PlayVoice("LINE"), VoiceResult::Playing);
  Tick(12);
  ASSERT_EQ(SoundState.voicePlaying, 0);
  EXPECT_NEAR(heard(), before, 0.03 * before);
  StopVoiceFaded();
  Tick(4);
  EXPECT_NEAR(heard(), before, 0.03 * before);
}

// "A.B" started while a voice plays: once the voice has ended B is heard
// again as A is.
TEST_F(VoiceTest, SecondBackgroundVoiceComesBackLikeTheFirst) {
  Voice("A1", 3, 0, kToneA);
  Voice("B1", 3, 0, kToneB);
  Voice("LINE", 0.1, 0, kToneC);
  ASSERT_EQ(PlayVoice("LINE"), VoiceResult::Playing);
  PlayBackgroundVoice("A1.B1");
  Tick(2);
  EXPECT_LT(ToneAt(kToneB, MixedSoFar() - kPassFrames, kPassFrames), 30);
  Tick(10);
  ASSERT_EQ(SoundState.voicePlaying, 0);
  const size_t from = MixedSoFar() - kPassFrames;
  const double a = ToneAt(kToneA, from, kPassFrames);
  EXPECT_GT(a, 0.9 * kToneAmplitude);
  EXPECT_NEAR(ToneAt(kToneB, from, kPassFrames), a, 0.03 * a);
}

// A voice whose file is there but cannot be decoded is reported with its
// archive and what is wrong, not as missing.
TEST_F(VoiceTest, DamagedVoiceIsReportedWithItsArchiveAndWhy) {
  std::vector<uint8_t> ogg = test::OggOf(test::Sine(22050, 1, 300, 8000, 3 * 22050));
  ogg[ogg.size() * 2 / 3] ^= 0x5A;
  test::WriteFile(Dir() / "src" / "HA0001.ogg", ogg);
  std::string error;
  ASSERT_TRUE(PackFolder(ArchiveKind::Platform, Dir() / "src", Dir() / "ov_cv.ovd", &error))
      << error;
  platform::ForgetGameArchives();
  EXPECT_EQ(PlayVoice("HA0001"), VoiceResult::Missing);
  ASSERT_EQ(ScriptErrors().size(), 1u) << Errors();
  EXPECT_NE(ScriptErrors()[0].find("ov_cv.ovd: HA0001: "), std::string::npos) << Errors();
  EXPECT_EQ(Errors().find("\x82\xaa\x82\xc8\x82\xa2"), std::string::npos);  // no "がない"
  // The same file in the folder form of the set names the folder.
  test::WriteFile(Dir() / "ov_cv" / "HA0002.ogg", ogg);
  EXPECT_EQ(PlayVoice("HA0002"), VoiceResult::Missing);
  ASSERT_EQ(ScriptErrors().size(), 2u) << Errors();
  EXPECT_NE(ScriptErrors()[1].find("ov_cv: HA0002: "), std::string::npos) << Errors();
}

// Where sounds decode on a worker (the window), damage found after the load
// returned is reported by the next sound tick in the same form.
TEST_F(VoiceTest, DamageFoundByTheWorkerIsReportedByTheTick) {
  std::vector<uint8_t> ogg = test::OggOf(test::Sine(22050, 1, 300, 8000, 3 * 22050));
  ogg[ogg.size() * 2 / 3] ^= 0x5A;
  test::WriteFile(Dir() / "ov_cv" / "HA0003.ogg", ogg);
  platform::ForceBackgroundSoundDecodes(true);
  testing::internal::CaptureStderr();
  const int result = PlayVoice("HA0003");
  if (SoundState.voice >= 0) (void)platform::SoundFrames(SoundState.voice);  // the decode's end
  SoundTick();
  (void)testing::internal::GetCapturedStderr();
  platform::ForceBackgroundSoundDecodes(false);
  EXPECT_EQ(result, VoiceResult::Playing);
  ASSERT_EQ(ScriptErrors().size(), 1u) << Errors();
  EXPECT_NE(ScriptErrors()[0].find("ov_cv: HA0003: OGG "), std::string::npos) << Errors();
}

}  // namespace
}  // namespace orvo
