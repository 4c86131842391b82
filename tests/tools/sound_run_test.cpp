// End to end: games with sound built by the project's own tools, run
// headless with --audio, judged by the mix (level per 16 ms pass) and by
// their state files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <numbers>

#include "platform/audio/sound.h"
#include "platform/sound_fixtures.h"
#include "sound/wady/looped_sound.h"
#include "sound/wady/wady.h"
#include "sound/wady/wady_encode.h"
#include "support/test_support.h"

namespace orvo {
namespace {

namespace fs = std::filesystem;

constexpr int kRate = 44100;
constexpr double kFramesPerPass = 705.6;
constexpr std::string_view kFullVolumes = "fixedVolumeDefaults = 255, 255, 255, 255, 255\n";

// A stereo sine of whole periods per second, so a looped second is seamless.
platform::DecodedSound Tone(double hz, double amplitude, double seconds) {
  return test::Sine(kRate, 2, hz, amplitude, static_cast<int64_t>(seconds * kRate));
}

struct SoundFiles {
  std::map<std::string, platform::DecodedSound> effects, voices, music;  // se/, cv/, ogm/
  std::map<std::string, LoopedSound> streamed;                           // bgm/ (WAV -> WADY)
};

struct SoundRunResult {
  std::vector<int16_t> mix;  // 44100 Hz stereo
  std::map<int, std::string> states;
};

// Builds the game from one UTF-8 script and runs it headless for `frames`
// passes, keeping the mix and the states of the passes asked for.
SoundRunResult BuildAndRun(const std::string& script, const SoundFiles& files, int frames,
                           const std::vector<int>& stateFrames, const std::string& moreConfig = "",
                           const std::string& input = "") {
  const fs::path dir = test::ScratchDir();
  const fs::path source = dir / "src", game = dir / "game";
  test::WriteText(source / "config.ini", "gameTitle = \"Sound\"\nscreenSizeCode = 0\n" +
                                             std::string(kFullVolumes) + moreConfig);
  test::WriteText(source / "scripts" / "_DEF.S", "; definitions\n");
  test::WriteText(source / "scripts" / "_start.S", script);
  auto writeOgg = [&](const char* folder, const auto& sounds) {
    for (const auto& [name, sound] : sounds)
      test::WriteFile(source / folder / (name + ".ogg"), test::OggOf(sound));
  };
  writeOgg("se", files.effects);
  writeOgg("cv", files.voices);
  writeOgg("ogm", files.music);
  for (const auto& [name, wav] : files.streamed) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(WriteLoopedWav(wav, &bytes));
    test::WriteFile(source / "bgm" / (name + ".wav"), bytes);
  }
  std::string out;
  EXPECT_EQ(
      test::RunOrvo({"build-game", source.string(), game.string(), "--encoding", "utf-8"}, &out), 0)
      << out;
  std::vector<std::string> args = {"run",
                                   game.string(),
                                   "--headless",
                                   "--frames",
                                   std::to_string(frames),
                                   "--audio",
                                   (dir / "mix.wav").string()};
  for (int f : stateFrames)
    args.insert(args.end(), {"--state", std::to_string(f) + ":" +
                                            (dir / (std::to_string(f) + ".json")).string()});
  if (!input.empty()) {
    test::WriteText(dir / "input.txt", input);
    args.insert(args.end(), {"--input", (dir / "input.txt").string()});
  }
  EXPECT_EQ(test::RunOrvo(args, &out), 0) << out;
  SoundRunResult run;
  platform::DecodedSound mix;
  EXPECT_TRUE(platform::DecodeSound(test::ReadFile(dir / "mix.wav"), &mix, nullptr));
  run.mix = std::move(mix.samples);
  for (int f : stateFrames) {
    const auto bytes = test::ReadFile(dir / (std::to_string(f) + ".json"));
    run.states[f] = std::string(bytes.begin(), bytes.end());
  }
  return run;
}

size_t PassStart(int pass) { return static_cast<size_t>(std::lround(pass * kFramesPerPass)); }

// The left channel of passes [first, last).
std::vector<int16_t> Passes(const SoundRunResult& run, int first, int last) {
  return test::Channel(run.mix, 0, PassStart(first), PassStart(last));
}

double PassRms(const SoundRunResult& run, int pass) {
  return test::Rms(Passes(run, pass, pass + 1));
}

// Amplitude of one frequency in the left channel of a pass (Hann-windowed
// Goertzel), so two tones playing together are measured apart.
double ToneAmplitude(const SoundRunResult& run, int pass, double hz) {
  const std::vector<int16_t> x = Passes(run, pass, pass + 1);
  const size_t n = x.size();
  if (n < 2) return 0;
  double re = 0, im = 0, windowSum = 0;
  for (size_t i = 0; i < n; ++i) {
    const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / (n - 1));
    const double phase = 2 * std::numbers::pi * hz * i / kRate;
    re += w * x[i] * std::cos(phase);
    im += w * x[i] * std::sin(phase);
    windowSum += w;
  }
  return 2 * std::hypot(re, im) / windowSum;
}

// The first pass whose level passes `threshold` (RMS), or -1.
int FirstSoundingPass(const SoundRunResult& run, double threshold = 50) {
  const int passes = static_cast<int>(run.mix.size() / 2 / kFramesPerPass);
  for (int p = 0; p < passes; ++p)
    if (PassRms(run, p) > threshold) return p;
  return -1;
}

void ExpectHas(const std::string& state, const std::string& part) {
  EXPECT_NE(state.find(part), std::string::npos) << "missing " << part << " in\n" << state;
}

// A script's SLEEP of 16 × k ms set on pass p lets the script go on at pass
// p + 1 + k; so after "@SLEEP 160" on pass 0 the next command runs on pass 11.
TEST(SoundRun, EffectStartsAndEndsOnTheFramesOfTheScript) {
  SoundFiles files;
  files.effects["BELL"] = Tone(500, 8000, 0.5);
  SoundRunResult run =
      BuildAndRun("; effect\n@SLEEP 160\n@SE BELL\n@SLEEP 2000\n", files, 60, {10, 11, 50});
  // Silent up to pass 10; the effect's first sample is inside pass 11's
  // 16 ms, and it lasts its half second (31.25 passes).
  EXPECT_EQ(test::SoundingFrames(Passes(run, 0, 11)), 0u);
  EXPECT_EQ(FirstSoundingPass(run), 11);
  EXPECT_GT(PassRms(run, 12), 4000);
  EXPECT_GT(PassRms(run, 41), 4000);
  EXPECT_LT(PassRms(run, 44), 10);
  ExpectHas(run.states[10], "\"effect\": \"\"");
  ExpectHas(run.states[11], "\"effect\": \"BELL\"");
  ExpectHas(run.states[11], "\"effectVolume\": 254");
  ExpectHas(run.states[50], "\"effect\": \"\"");
}

// Platform music at G91 = 128 plays at the documented curve's share of 255
// (the master of 255 makes the values 254 and 127).
TEST(SoundRun, MusicLevelFollowsTheVolumeCurve) {
  SoundFiles files;
  files.music["BGM01"] = Tone(400, 12000, 2);
  SoundRunResult run =
      BuildAndRun("; music\n@MUSIC 1\n@SLEEP 800\n!G91=128\n@SLEEP 800\n", files, 110, {20, 80});
  const double full = test::Rms(Passes(run, 10, 45)), half = test::Rms(Passes(run, 65, 100));
  const double expected = platform::VolumeGain(127) / platform::VolumeGain(254);
  EXPECT_GT(full, 5000);
  EXPECT_NEAR(half / full, expected, 0.02 * expected);
  ExpectHas(run.states[20], "\"music\": 1");
  ExpectHas(run.states[20], "\"musicVolume\": 254");
  ExpectHas(run.states[80], "\"musicVolume\": 127");
}

TEST(SoundRun, MusicFadesOutAndStops) {
  SoundFiles files;
  files.music["BGM01"] = Tone(400, 12000, 2);
  // A step of 300 empties the 3000 in ten ticks.
  SoundRunResult run =
      BuildAndRun("; fade\n@MUSIC 1\n@SLEEP 320\n@MUSIC -300\n@SLEEP 800\n", files, 60, {21, 40});
  const double before = PassRms(run, 18);
  EXPECT_GT(before, 5000);
  EXPECT_LT(PassRms(run, 25), before * 0.5);
  EXPECT_LT(PassRms(run, 35), 10);
  ExpectHas(run.states[21], "\"music\": 0");  // a save during the fade keeps no music
  ExpectHas(run.states[40], "\"musicVolume\": 0");
}

// S2 = 5 halves the loop volume while a voice plays; the voice here is
// silence, so the mix holds the loop alone.
TEST(SoundRun, LoopsDuckUnderAVoice) {
  SoundFiles files;
  files.effects["AMB"] = Tone(300, 10000, 1);
  files.voices["QUIET"] = Tone(300, 0, 1);
  SoundRunResult run =
      BuildAndRun("; ducking\n!S2=5\n@SELOOP AMB,0\n@SLEEP 480\n@CV QUIET\n@SLEEP 2000\n", files,
                  120, {40, 100});
  // The voice starts on pass 31 and ends about 62 passes later.
  const double alone = test::Rms(Passes(run, 5, 30));
  const double ducked = test::Rms(Passes(run, 34, 90));
  const double after = test::Rms(Passes(run, 97, 118));
  const double expected = platform::VolumeGain(126) / platform::VolumeGain(254);
  EXPECT_GT(alone, 5000);
  EXPECT_NEAR(ducked / alone, expected, 0.03 * expected);
  EXPECT_NEAR(after / alone, 1.0, 0.03);
  ExpectHas(run.states[40], "\"voice\": \"QUIET\"");
  ExpectHas(run.states[40], "\"loops\": [\"AMB\", \"\", \"\", \"\", \"\", \"\", \"\", \"\"]");
  ExpectHas(run.states[40], "\"loopVolumes\": [126,");
  ExpectHas(run.states[100], "\"loopVolumes\": [254,");
}

// LPSEXF 1200: 20 envelope ticks. The old loop falls as the new one rises;
// they cross at the tenth tick.
TEST(SoundRun, CrossFadePassesItsMidpointAtHalfItsTime) {
  SoundFiles files;
  files.effects["LOW"] = Tone(300, 10000, 1);
  files.effects["HIGH"] = Tone(1000, 10000, 1);
  SoundRunResult run = BuildAndRun(
      "; cross\n@SELOOP LOW,0\n@SLEEP 320\n@LPSEXF HIGH,1200\n@SLEEP 2000\n", files, 70, {60});
  // The command runs on pass 21; k ticks later the envelopes are k / 20 and
  // 1 − k / 20 (in steps of 0x10000 / 20), times the loop volume 254. The
  // device moves a gain across the 16 ms it renders next, so pass 21 + k
  // sounds at the mean of ticks k − 1 and k.
  const auto level = [](int k, bool rising) {
    const int32_t step = 0x10000 / 20;
    const int32_t envelope = rising ? std::min(step * k, 0x10000) : std::max(0x10000 - step * k, 0);
    return 10000 * platform::VolumeGain(static_cast<int>(int64_t{254} * envelope / 0x10000));
  };
  for (int k = 1; k <= 24; ++k) {
    const double high = ToneAmplitude(run, 21 + k, 1000), low = ToneAmplitude(run, 21 + k, 300);
    const double expectHigh = (level(k - 1, true) + level(k, true)) / 2;
    const double expectLow = k > 21 ? 0 : (level(k - 1, false) + level(k, false)) / 2;
    EXPECT_NEAR(high, expectHigh, 100 + 0.02 * expectHigh) << "tick " << k;
    EXPECT_NEAR(low, expectLow, 100 + 0.02 * expectLow) << "tick " << k;
    // The two cross as the tenth tick ends, half way through.
    if (k <= 10) {
      EXPECT_LT(high, low) << "tick " << k;
    } else {
      EXPECT_GT(high, low) << "tick " << k;
    }
  }
  ExpectHas(run.states[60], "\"loops\": [\"\", \"HIGH\",");
}

// The mix of a WADY entry that has passed its loop end holds exactly the
// frames from the loop start on: nothing lost, nothing doubled, no reset.
TEST(SoundRun, WadyMusicLoopsSeamlesslyAtItsLoopPoint) {
  // Five seconds whose amplitude swells with a four-second period, looped
  // over the last four: every position of the loop sounds different.
  LoopedSound wav;
  wav.sound = {kRate, 2, {}};
  const uint32_t frames = 5 * kRate;
  for (uint32_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double v = 9000 * (1 + 0.5 * std::sin(2 * std::numbers::pi * t / 4)) *
                     std::sin(2 * std::numbers::pi * 441 * t);
    wav.sound.samples.push_back(static_cast<int16_t>(std::lround(v)));
    wav.sound.samples.push_back(static_cast<int16_t>(std::lround(-v)));
  }
  wav.hasLoop = true;
  wav.loopStartFrame = kRate;
  wav.loopEndFrame = frames;
  SoundFiles files;
  files.streamed["M01"] = wav;
  SoundRunResult run = BuildAndRun("; stream\n@MUSIC 1\n@SLEEP 16000\n", files, 500, {400});
  ExpectHas(run.states[400], "\"music\": 1");
  ExpectHas(run.states[400], "\"musicStream\": 1");

  // The reference: the entry the packer makes, decoded.
  std::vector<uint8_t> entry;
  std::string error;
  std::vector<uint8_t> wavFile;
  ASSERT_TRUE(WriteLoopedWav(wav, &wavFile));
  ASSERT_TRUE(EncodeSoundFileAsWady(wavFile, {}, &entry, &error)) << error;
  WadyHeader header;
  std::span<const uint8_t> coded;
  ASSERT_TRUE(ParseWady(entry, &header, &coded, &error)) << error;
  std::vector<int16_t> decoded(size_t{frames} * 2);
  ASSERT_TRUE(DecodeWadyRange(header, coded, 0, frames, decoded));

  // The stream plays from pass 0; its first sounding frame is the mix's.
  size_t lead = 0;
  while (decoded[2 * lead] == 0) ++lead;
  size_t start = 0;
  while (start < run.mix.size() / 2 && run.mix[2 * start] == 0) ++start;
  start -= lead;
  ASSERT_LT(start, PassStart(2));
  const double gain = platform::AttenuationGain(2);
  const auto expectedAt = [&](size_t i) {
    const size_t loop = frames - kRate;
    const size_t frame = i < frames ? i : kRate + (i - frames) % loop;
    return decoded[2 * frame] * gain;
  };
  // Two seconds around the first wrap (at 5 s) and the second (at 9 s).
  int worst = 0;
  for (size_t i = 4 * kRate; i < 10 * kRate; ++i) {
    if (start + i >= run.mix.size() / 2) break;
    const int diff = static_cast<int>(std::lround(run.mix[2 * (start + i)] - expectedAt(i)));
    worst = std::max(worst, std::abs(diff));
  }
  EXPECT_LE(worst, 2);
}

TEST(SoundRun, UntilWaitsForTheVoiceAndTheEffect) {
  SoundFiles files;
  files.voices["LINE"] = Tone(300, 6000, 0.5);
  files.effects["DOOR"] = Tone(700, 6000, 0.25);
  SoundRunResult run =
      BuildAndRun("; waits\n@CV LINE\n@UNTIL CV\n!V1=1\n@SE DOOR\n@UNTIL SE\n!V2=1\n@SLEEP 2000\n",
                  files, 70, {5, 33, 40, 60});
  ExpectHas(run.states[5], "\"waitState\": 3");
  EXPECT_EQ(run.states[5].find("\"V1\""), std::string::npos);
  // The half-second voice ends after pass 31; the quarter-second effect
  // then plays for about 16 passes.
  ExpectHas(run.states[33], "\"V1\": 1");
  ExpectHas(run.states[40], "\"waitState\": 4");
  ExpectHas(run.states[40], "\"effect\": \"DOOR\"");
  EXPECT_EQ(run.states[40].find("\"V2\""), std::string::npos);
  ExpectHas(run.states[60], "\"V2\": 1");
}

// A left click advances the text and stops the voice, unless G63 lets it go
// on.
TEST(SoundRun, ClickStopsTheVoiceUnlessItMayContinue) {
  SoundFiles files;
  files.voices["LINE"] = Tone(300, 6000, 2);
  for (const bool continues : {false, true}) {
    const fs::path dir = test::ScratchDir();
    const std::string script =
        std::string("; click\n") + (continues ? "!G63=1\n" : "") + "@CV LINE\n@SLEEP 3000\n";
    SoundRunResult run = BuildAndRun(script, files, 20, {4, 12}, "", "10 click 20 20\n");
    ExpectHas(run.states[4], "\"voice\": \"LINE\"");
    ExpectHas(run.states[12], continues ? "\"voice\": \"LINE\"" : "\"voice\": \"\"");
    EXPECT_EQ(PassRms(run, 15) > 1000, continues);
  }
}

TEST(SoundRun, StateListsThePlayingChannels) {
  SoundFiles files;
  files.effects["AMB"] = Tone(300, 4000, 1);
  files.voices["HA01"] = Tone(300, 4000, 2);
  files.voices["MI01"] = Tone(500, 4000, 2);
  files.music["BGM02"] = Tone(200, 4000, 2);
  SoundRunResult run = BuildAndRun(
      "; state\n@MUSIC 2\n@SELOOP AMB,3\n@BGCV MI01\n@CV HA01\n@SLEEP 160\n@SE NOPE\n@SLEEP 160\n",
      files, 8, {4});
  const std::string& s = run.states[4];
  ExpectHas(s, "\"music\": 2");
  ExpectHas(s, "\"voice\": \"HA01\"");
  ExpectHas(s, "\"voiceVolume\": 254");
  ExpectHas(s, "\"loops\": [\"\", \"\", \"\", \"AMB\", \"\", \"\", \"\", \"\"]");
  ExpectHas(s, "\"backgroundVoice\": \"MI01\"");
  // Background voice A is silent while the voice plays.
  ExpectHas(s, "\"backgroundVoiceVolumes\": [0, 0]");
  EXPECT_EQ(s.find("NOPE"), std::string::npos);
}

TEST(SoundRun, MissingSoundsAreReportedAndTheGameGoesOn) {
  SoundRunResult run =
      BuildAndRun("; missing\n@SE NOPE\n@CV NOVOICE\n@SELOOP GONE,9\n!V1=7\n=\n", {}, 3, {2});
  const std::string& s = run.states[2];
  ExpectHas(s, "SE: NOPE がない");
  ExpectHas(s, "CV: NOVOICE がない");
  ExpectHas(s, "SE: ループチャンネル 9 は範囲外");
  ExpectHas(s, "\"V1\": 7");
}

}  // namespace
}  // namespace orvo
