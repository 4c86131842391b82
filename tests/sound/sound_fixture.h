#pragma once
// Sound module tests: a scratch game folder with effect and voice sets in
// their folder form, the sound module started on the headless loopback
// device, full fixed volumes, and a tick that runs the sound tick and mixes
// 16 ms like a main-loop pass. Sounds are written as WAV bytes under their
// ".ogg" names: the loaders tell the formats apart by their first bytes.
#include <filesystem>
#include <string>

#include "archive/file.h"
#include "platform/files/files.h"
#include "platform/loopback_fixture.h"
#include "platform/sound_fixtures.h"
#include "script/script_error.h"
#include "script/variables.h"
#include "sound/sound.h"
#include "sound/volume.h"
#include "state/engine/global.h"
#include "state/engine/settings.h"
#include "state/sound/sound_state.h"
#include "support/test_support.h"

namespace orvo::test {

class SoundModuleTest : public LoopbackTest {
 public:
  static constexpr double kToneAmplitude = 6000;

 protected:
  // Tones that do not leak into one another over 20-frame multiples.
  static constexpr double kToneA = 2205, kToneB = 4410, kToneC = 11025;
  // Frames of one millisecond and of one 16 ms pass, rounded to whole
  // periods of the tones above.
  static constexpr size_t kMsFrames = 40, kPassFrames = 700;
  void SetUp() override {
    LoopbackTest::SetUp();
    dir_ = ScratchDir();
    platform::SetGameFolder(dir_);
    ResetSoundAtStartup();
    Config = {};
    Archives = {};
    SetScriptErrorEcho(false);
    Archives.effects[0] = {true, "ov_se\\"};
    Archives.voices[0] = {true, "ov_cv\\"};
    InputState.windowActive = 1;
    for (int g = 0; g < kFixedVolumeCount; ++g) Variables.g[G::FixedVolume(g)] = 255;
    ASSERT_TRUE(StartSound());
  }
  void TearDown() override {
    ShutdownSound();
    LoopbackTest::TearDown();
  }

  // A stereo tone of `hz` and `seconds` as effect NAME of set `set` (0: ov_se).
  void Effect(const std::string& name, double seconds = 1, int set = 0, double hz = 440) {
    Write(SetFolder("ov_se", set) / (name + ".ogg"), seconds, hz);
  }
  void Voice(const std::string& name, double seconds = 1, int set = 0, double hz = 440) {
    Archives.voices[static_cast<size_t>(set)] = {true, SetFolder("ov_cv", set).string() + "\\"};
    Write(SetFolder("ov_cv", set) / (name + ".ogg"), seconds, hz);
  }
  // Frames mixed so far: where the mix of what is done next begins.
  size_t MixedSoFar() const { return Mix().size() / 2; }
  // The amplitude of the `hz` tone in the left channel over frames
  // [from, from + frames) of the mix.
  double ToneAt(double hz, size_t from, size_t frames) const {
    const std::vector<int16_t> mix = Mix();
    return ToneAmplitude(Channel(mix, 0, from, from + frames), hz);
  }
  // n passes: the sound tick, then 16 ms mixed.
  void Tick(int n = 1) {
    for (int i = 0; i < n; ++i) {
      SoundTick();
      Present(1);
    }
  }
  const std::filesystem::path& Dir() const { return dir_; }

 private:
  // Set 0 is "ov_cv", set k the file number k + 1 ("ov_cv2").
  static std::filesystem::path SetFolder(const std::string& kind, int set) {
    return set == 0 ? kind : kind + std::to_string(set + 1);
  }
  void Write(const std::filesystem::path& relative, double seconds, double hz) {
    WriteFile(dir_ / relative,
              WavOf(Sine(44100, 2, hz, kToneAmplitude, static_cast<int64_t>(seconds * 44100))));
  }
  std::filesystem::path dir_;
};

}  // namespace orvo::test
