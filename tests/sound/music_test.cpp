// Music in both back ends: platform music from ov_ogm entries, the WADY
// stream from ov_bgm entries, fades, pausing and the mute changes.
#include <gtest/gtest.h>

#include "platform/audio/sound.h"
#include "sound/loops.h"
#include "sound/music.h"
#include "sound/music_stream.h"
#include "sound/wady/wady_encode.h"
#include "sound_fixture.h"

namespace orvo {
namespace {

class MusicTest : public test::SoundModuleTest {
 protected:
  // One archive file holding the given entries back to back.
  void Archive(Catalog* c,
               const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries) {
    std::vector<uint8_t> file;
    *c = {};
    for (const auto& [name, bytes] : entries) {
      c->names.push_back(name);
      c->offsets.push_back(static_cast<uint32_t>(file.size()));
      c->lengths.push_back(static_cast<uint32_t>(bytes.size()));
      file.insert(file.end(), bytes.begin(), bytes.end());
    }
    c->path = Dir() / "music.ovd";
    c->present = true;
    c->BuildIndex();
    test::WriteFile(c->path, file);
  }
  void PlatformMusic(double seconds = 2) {
    const auto wav = test::WavOf(test::Sine(44100, 2, 220, 5000, seconds * 44100));
    Archive(&Archives.extractedMusic, {{"BGM01", wav}, {"BGM02", wav}});
  }
  static std::vector<uint8_t> Wady(double seconds, int channels = 2) {
    const auto pcm = test::Sine(44100, channels, 330, 5000, seconds * 44100);
    std::vector<uint8_t> entry;
    std::string error;
    WadyEncodeOptions options;
    options.scale = 8;  // no search for the best scale: these tests need no fidelity
    EXPECT_TRUE(EncodeWady(pcm.samples, channels, 44100, options, &entry, &error)) << error;
    return entry;
  }
  void StreamMusic(std::vector<uint8_t> entry) {
    Archive(&Archives.streamedMusic, {{"M01", std::move(entry)}});
    Archives.streamedMusicInUse = true;
  }
  static int32_t Playing() { return SystemFlags[S::musicPlaying]; }
};

TEST_F(MusicTest, SameNumberGoesOnAndZeroStops) {
  PlatformMusic();
  PlayMusic(1);
  const int handle = SoundState.music;
  ASSERT_GE(handle, 0);
  EXPECT_EQ(Playing(), 1);
  EXPECT_EQ(SoundState.musicLevel, 254);
  PlayMusic(1);
  EXPECT_EQ(SoundState.music, handle);
  PlayMusic(2);
  EXPECT_NE(SoundState.music, handle);
  PlayMusic(0);
  EXPECT_EQ(SoundState.music, -1);
  EXPECT_EQ(Playing(), 0);
  EXPECT_EQ(SystemFlags[S::musicRequested], 0);
}

TEST_F(MusicTest, MutedOrMissingMusicIsSilentButRemembered) {
  PlatformMusic();
  Variables.g[G::musicOff] = 1;
  PlayMusic(2);
  EXPECT_EQ(SoundState.music, -1);
  EXPECT_EQ(Playing(), 2);
  EXPECT_EQ(SystemFlags[S::musicRequested], 2);
  Variables.g[G::musicOff] = 0;
  PlayMusic(7);
  EXPECT_EQ(SoundState.music, -1);
  EXPECT_TRUE(ScriptErrors().empty());
}

// ⌈3000 / 700⌉ = 5 ticks; the number is 0 from the start, so the same
// music starts again at once.
TEST_F(MusicTest, PlatformFadeLastsItsTicks) {
  PlatformMusic();
  PlayMusic(1);
  FadeOutMusic(700);
  EXPECT_EQ(Playing(), 0);
  Tick();
  EXPECT_EQ(SoundState.musicLevel, 254 * 2300 / 3000);
  Tick(3);
  EXPECT_GE(SoundState.music, 0);
  Tick();
  EXPECT_EQ(SoundState.music, -1);
  PlayMusic(1);
  FadeOutMusic(3000);
  PlayMusic(1);
  EXPECT_GE(SoundState.music, 0);
  EXPECT_EQ(SoundState.musicFadeLeft, 0);
}

TEST_F(MusicTest, PlayOnceFlagEndsPlatformMusic) {
  PlatformMusic(0.1);
  SystemFlags[S::musicOnce] = 1;
  PlayMusic(1);
  Tick(10);
  EXPECT_FALSE(platform::SoundPlaying(SoundState.music));
}

TEST_F(MusicTest, StreamPlaysPausesResumesAndStops) {
  StreamMusic(Wady(6));
  PlayMusic(1);
  ASSERT_TRUE(MusicStreamSourceExists());
  EXPECT_EQ(MusicStream.playState, MusicPlayState::Playing);
  EXPECT_EQ(MusicStream.attenuation, 2);  // 5420 − 255 × 255 / 12
  EXPECT_EQ(platform::QueuedStreamBlocks(MusicStream.source), 4);
  // A second played out is replaced by the next one.
  Tick(70);
  EXPECT_EQ(platform::QueuedStreamBlocks(MusicStream.source), 4);
  EXPECT_EQ(MusicStream.cursor.writeChunk, 1);
  PauseMusicStream();
  EXPECT_EQ(MusicStream.playState, MusicPlayState::Paused);
  ResumeMusicStream();
  EXPECT_EQ(MusicStream.playState, MusicPlayState::Playing);
  PlayMusic(0);
  EXPECT_FALSE(MusicStreamSourceExists());
  EXPECT_EQ(MusicStream.playState, MusicPlayState::None);
}

TEST_F(MusicTest, StreamVolumeAndFade) {
  StreamMusic(Wady(6));
  Variables.g[VolumeVariable(ChannelKind::Music)] = 0;
  PlayMusic(1);
  EXPECT_EQ(MusicStream.attenuation, 9999);
  Variables.g[VolumeVariable(ChannelKind::Music)] = 255;
  Tick();
  EXPECT_EQ(MusicStream.attenuation, 2);
  // 100 at the start and 100 a tick: past 1000 on the tenth tick.
  FadeOutMusic(100);
  EXPECT_EQ(Playing(), 0);
  Tick(9);
  EXPECT_TRUE(MusicStreamSourceExists());
  Tick();
  EXPECT_FALSE(MusicStreamSourceExists());
}

TEST_F(MusicTest, ShortStreamPlaysOnceAndIsNeverRefilled) {
  StreamMusic(Wady(1.5));
  PlayMusic(1);
  ASSERT_TRUE(MusicStream.cursor.shortSound);
  Tick(300);
  EXPECT_EQ(platform::QueuedStreamBlocks(MusicStream.source), 0);
  EXPECT_EQ(MusicStream.playState, MusicPlayState::Playing);
}

struct LyingHeader {
  const char* name;
  size_t offset;
  uint32_t value;
  int bytes;
};

class LyingStreamTest : public MusicTest, public testing::WithParamInterface<LyingHeader> {};

// Every size taken from the header is checked against the entry: a lie
// gives silence and a report, never a read past the entry.
TEST_P(LyingStreamTest, IsSilentAndReported) {
  std::vector<uint8_t> entry = Wady(5);
  const LyingHeader& lie = GetParam();
  for (int i = 0; i < lie.bytes; ++i)
    entry[lie.offset + static_cast<size_t>(i)] = static_cast<uint8_t>(lie.value >> (8 * i));
  StreamMusic(entry);
  PlayMusic(1);
  EXPECT_FALSE(MusicStreamSourceExists());
  EXPECT_EQ(MusicStream.playState, MusicPlayState::None);
  ASSERT_EQ(ScriptErrors().size(), 1u);
  EXPECT_NE(ScriptErrors()[0].find("BGM: M01: "), std::string::npos);
  Tick(3);
}

INSTANTIATE_TEST_SUITE_P(Headers, LyingStreamTest,
                         testing::Values(LyingHeader{"Magic", 0, 'X', 1},
                                         LyingHeader{"Channels", 6, 3, 2},
                                         LyingHeader{"RateTimesChannels", 8, 48000, 4},
                                         LyingHeader{"DataSize", 12, 0x7FFFFFFF, 4},
                                         LyingHeader{"LoopEnd", 20, 0x7FFFFFF0, 4},
                                         LyingHeader{"LoopStartPastEnd", 24, 0x7FFFFFF0, 4}),
                         [](const testing::TestParamInfo<LyingHeader>& c) {
                           return std::string(c.param.name);
                         });

TEST_F(MusicTest, PauseAndResumeTakeTheLoopsAlong) {
  StreamMusic(Wady(6));
  Effect("AMB");
  PlayMusic(1);
  PlayLoop("AMB", 0);
  PauseMusicAndLoops();
  EXPECT_EQ(MusicStream.playState, MusicPlayState::Paused);
  EXPECT_EQ(SoundState.loop[0], -1);
  // Stopping every loop forgot the name to resume from.
  ResumeMusicAndLoops();
  EXPECT_EQ(MusicStream.playState, MusicPlayState::Playing);
  EXPECT_EQ(SoundState.loop[0], -1);
}

TEST_F(MusicTest, MuteChangesPauseAndResume) {
  StreamMusic(Wady(6));
  Effect("AMB");
  PlayMusic(1);
  PlayLoop("AMB", 0);
  Variables.g[G::musicOff] = 1;
  ApplyMuteChanges();
  EXPECT_EQ(MusicStream.playState, MusicPlayState::Paused);
  Variables.g[G::musicOff] = 0;
  Variables.g[G::loopSystemOff] = 1;
  ApplyMuteChanges();
  EXPECT_EQ(MusicStream.playState, MusicPlayState::Playing);
  EXPECT_EQ(SoundState.loop[0], -1);
  EXPECT_EQ(SoundState.currentLoopName, "AMB");  // kept to come back
  Variables.g[G::loopSystemOff] = 0;
  ApplyMuteChanges();
  EXPECT_GE(SoundState.loop[0], 0);
}

TEST_F(MusicTest, SlotModeUnmuteRestartsPlatformMusic) {
  PlatformMusic();
  Config.slotVolumeMode = 1;
  for (int g = 71; g <= 80; ++g) Variables.g[g] = 255;
  PlayMusic(1);
  const int first = SoundState.music;
  ApplyMuteChanges();
  EXPECT_NE(SoundState.music, first);
  EXPECT_GE(SoundState.music, 0);
  EXPECT_EQ(Playing(), 1);
}

// The loudest sample of the second half of the last pass (the first half
// may still carry the gain change at its start).
int LastPassPeak(const std::vector<int16_t>& mix) {
  const size_t end = mix.size() / 2;
  return test::Peak(test::Channel(mix, 0, end - 350, end));
}

// MUSIC −100 lasts ten ticks as it always has; the level falls every pass
// by the square law, reaches silence a pass before the stream stops, and
// the stop is no click.
TEST_F(MusicTest, StreamFadeRampsToSilenceBeforeItStops) {
  StreamMusic(Wady(6));
  PlayMusic(1);
  Tick(3);
  const int full = LastPassPeak(Mix());
  ASSERT_GT(full, 4000);
  FadeOutMusic(100);
  std::vector<int> peaks;
  while (MusicStreamSourceExists() && peaks.size() < 20) {
    Tick();
    peaks.push_back(LastPassPeak(Mix()));
  }
  ASSERT_EQ(peaks.size(), 10u);
  // Set by tick k: the share r = 1 − (k + 1) / 10, at amplitude r²; the
  // device glides to each new gain within the pass.
  for (size_t k = 1; k < 9; ++k) {
    const double r = 1 - (k + 1) / 10.0, before = r + 0.1;
    EXPECT_GE(peaks[k - 1], full * r * r - 0.02 * full) << k;
    EXPECT_LE(peaks[k - 1], full * before * before + 0.02 * full) << k;
  }
  EXPECT_LT(peaks[8], 30);
  EXPECT_EQ(peaks[9], 0);
}

struct MusicEndCase {
  const char* name;
  bool stream;
  int next;  // 0: MUSIC 0; 2: a change of music
};

class MusicEndTest : public MusicTest, public testing::WithParamInterface<MusicEndCase> {};

// Music stopped or changed goes down over a few milliseconds instead of
// being cut in one sample.
TEST_P(MusicEndTest, RampsDownInsteadOfCutting) {
  const MusicEndCase& c = GetParam();
  if (c.stream) {
    auto entry = Wady(6);
    Archive(&Archives.streamedMusic, {{"M01", entry}, {"M02", entry}});
    Archives.streamedMusicInUse = true;
  } else {
    PlatformMusic(3);
  }
  PlayMusic(1);
  Tick(3);
  const int full = LastPassPeak(Mix());
  ASSERT_GT(full, 4000);
  const size_t end = MixedSoFar();
  PlayMusic(c.next);
  ASSERT_GE(MixedSoFar(), end + kMusicRampMs * 44);
  const std::vector<int16_t> mix = Mix();
  EXPECT_GT(test::Peak(test::Channel(mix, 0, end, end + 2 * 44)), full / 2);
  EXPECT_LT(test::Peak(test::Channel(mix, 0, MixedSoFar() - 44, MixedSoFar())), full / 8);
  EXPECT_EQ(Playing(), c.next);
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, MusicEndTest,
                         testing::Values(MusicEndCase{"StreamStop", true, 0},
                                         MusicEndCase{"StreamChange", true, 2},
                                         MusicEndCase{"PlatformStop", false, 0},
                                         MusicEndCase{"PlatformChange", false, 2}),
                         [](const testing::TestParamInfo<MusicEndCase>& c) {
                           return std::string(c.param.name);
                         });

// Switching music off in fixed volume mode silences platform music as it
// pauses a stream; the music plays on and is heard again when switched on.
TEST_F(MusicTest, MutedPlatformMusicIsSilentAndComesBack) {
  PlatformMusic(3);
  PlayMusic(1);
  Tick(2);
  ASSERT_GT(LastPassPeak(Mix()), 4000);
  Variables.g[G::musicOff] = 1;
  ApplyMuteChanges();
  Tick(2);
  EXPECT_EQ(SoundState.musicLevel, 0);
  EXPECT_EQ(LastPassPeak(Mix()), 0);
  EXPECT_TRUE(platform::SoundPlaying(SoundState.music));
  Variables.g[G::musicOff] = 0;
  ApplyMuteChanges();
  Tick(2);
  EXPECT_EQ(SoundState.musicLevel, 254);
  EXPECT_GT(LastPassPeak(Mix()), 4000);
}

}  // namespace
}  // namespace orvo
