/*
 * Synthesises the demo's sound effects, voice lines and two music tracks and writes them as sound
 * files below a given folder. The generators compute waves of doubles, which Stereo and Mono turn
 * into 16-bit stereo samples; these are then encoded and handed to WriteBytes. WriteDemoSounds
 * drives it all and reports whether every file was written. A voice line is spoken by espeak-ng if
 * that program is found and succeeds, and otherwise replaced by the synthetic Murmur, so the
 * voices can differ between machines while the other waves are computed from fixed data.
 */
#include "demo_sounds.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "platform/audio/sound_codec.h"
#include "sound/wady/looped_sound.h"

// POSIX leaves this declaration to the program; Speak passes it on so that the child gets this
// process's environment.
extern char** environ;

namespace demo {

namespace {

namespace fs = std::filesystem;
using orvo::platform::DecodedSound;

constexpr int kRate = 44100;
constexpr double kTau = 2 * std::numbers::pi;

// The same noise on every build.
struct Noise {
  // The seed must not be 0: the shifts and xors would keep a zero state at zero, while from any
  // other value they never reach it.
  uint32_t state = 2463534242u;
  double Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // The state runs from 1 to 4294967295, so the result lies between -1 and 1.
    return static_cast<double>(state) / 2147483648.0 - 1.0;
  }
};

// Interleaves the waves, left first. The length of left sets the frame count, so right must be at
// least as long. Values outside -1 to 1 are clipped: 1.5 becomes 32000, while -0.5 becomes -16000.
DecodedSound Stereo(const std::vector<double>& left, const std::vector<double>& right) {
  DecodedSound sound{kRate, 2, {}};
  sound.samples.reserve(left.size() * 2);
  for (size_t i = 0; i < left.size(); ++i) {
    for (double v : {left[i], right[i]})
      sound.samples.push_back(static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32000)));
  }
  return sound;
}

DecodedSound Mono(const std::vector<double>& wave) { return Stereo(wave, wave); }

bool WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (out) return true;
  std::fprintf(stderr, "orvo_demo_assets: cannot write %s\n", path.c_str());
  return false;
}

bool WriteOgg(const fs::path& path, const DecodedSound& sound) {
  std::vector<uint8_t> bytes;
  if (!orvo::platform::EncodeOggVorbis(sound, 0.4f, &bytes)) {
    std::fprintf(stderr, "orvo_demo_assets: cannot encode %s\n", path.c_str());
    return false;
  }
  return WriteBytes(path, bytes);
}

// A struck bell: inharmonic partials dying away.
DecodedSound Chime() {
  // Whole-number arithmetic, product first: 264600 / 5 = 52920 frames, or 1.2 seconds, by when the
  // decay is down to about 0.015. The four levels add up to 0.93, so the sum cannot clip.
  const int n = kRate * 6 / 5;
  std::vector<double> w(n);
  const std::array<std::pair<double, double>, 4> partials = {
      {{880, 0.5}, {1760 * 1.01, 0.25}, {2640 * 0.99, 0.12}, {3520 * 1.02, 0.06}}};
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    for (const auto& [hz, level] : partials)
      w[i] += level * std::exp(-t * 3.5) * std::sin(kTau * hz * t);
  }
  return Mono(w);
}

// Two soft footsteps: low-passed noise bursts.
DecodedSound Steps() {
  const int n = kRate / 2;
  std::vector<double> w(n);
  Noise noise;
  double low = 0;
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    // Starts again from 0 at 0.25 s, which puts two bursts into the half second.
    const double since = std::fmod(t, 0.25);
    low += 0.08 * (noise.Next() - low);
    w[i] = 2.5 * low * std::exp(-since * 30);
  }
  return Mono(w);
}

// Wind: low-passed noise swelling over four seconds. The filter runs over
// the buffer twice so that its end flows into its start: the loop is seamless.
DecodedSound Wind() {
  const int n = kRate * 4;
  std::vector<double> left(n), right(n);
  Noise noise;
  // Kept in a buffer because both passes must filter the same noise; left and right values
  // alternate.
  std::vector<double> raw(n * 2);
  for (double& v : raw) v = noise.Next();
  double l = 0, r = 0;
  for (int pass = 0; pass < 2; ++pass) {
    // l and r are not reset between passes: the second pass starts from the filter state at the
    // buffer's end and overwrites the first pass's output.
    for (int i = 0; i < n; ++i) {
      l += 0.02 * (raw[2 * i] - l);
      r += 0.02 * (raw[2 * i + 1] - r);
      // Exactly one period over the buffer, so the swell also meets itself, at 0.6, where the loop
      // joins.
      const double swell = 0.6 + 0.4 * std::sin(kTau * i / n);
      left[i] = 3.0 * l * swell;
      right[i] = 3.0 * r * swell;
    }
  }
  return Stereo(left, right);
}

// Short blips of the system screens, rising in pitch with n.
DecodedSound Blip(int n) {
  const int frames = kRate / 12;
  std::vector<double> w(frames);
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kRate;
    // The pitch is 750 Hz for n = 1 and 1500 Hz for n = 6.
    w[i] = 0.3 * std::exp(-t * 40) * std::sin(kTau * (600 + 150 * n) * t);
  }
  return Mono(w);
}

// ---- Music: a chord pad, a bass and a plucked melody over whole bars.

double Note(int semitonesFromA4) { return 440 * std::pow(2.0, semitonesFromA4 / 12.0); }

// The number of chords sets the length of the track; the first note of each chord also gives the
// bass.
struct Track {
  double barSeconds;
  std::vector<std::array<int, 3>> chords;  // per bar, semitones from A4
  std::vector<int> melody;                 // eight notes a bar; 99 rests
};

DecodedSound Music(const Track& track) {
  const int bars = static_cast<int>(track.chords.size());
  // The day track has 88200 frames a bar and 8 bars: 705600 frames, or 16 seconds.
  const int n = static_cast<int>(track.barSeconds * kRate) * bars;
  std::vector<double> left(n), right(n);
  const double eighth = track.barSeconds / 8;
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    // The limit keeps a quotient rounded up at the very end from indexing past the last chord.
    const int bar = std::min(static_cast<int>(t / track.barSeconds), bars - 1);
    const double inBar = t - bar * track.barSeconds;
    double pad = 0;
    for (int s : track.chords[bar]) pad += std::sin(kTau * Note(s) * t) / 3;
    // Two octaves below the chord's first note, loudest at the bar line and down to 0.6 in
    // mid-bar.
    const double bass = std::sin(kTau * Note(track.chords[bar][0] - 24) * t) *
                        (0.8 + 0.2 * std::cos(kTau * inBar / track.barSeconds));
    // In the day track t = 2.6 s is bar 1, 0.6 s into it; with eighths of 0.25 s that is step 8 +
    // 2 = 10, whose melody value 12 sounds at 880 Hz.
    const size_t step = static_cast<size_t>(bar * 8 + static_cast<int>(inBar / eighth));
    const double since = std::fmod(inBar, eighth);
    double lead = 0;
    // Steps beyond the melody's end are silent, just like rests. A rest also cuts off whatever is
    // left of the note before it.
    if (step < track.melody.size() && track.melody[step] != 99) {
      const double hz = Note(track.melody[step]);
      lead = std::exp(-since * 6) * (std::sin(kTau * hz * t) + 0.3 * std::sin(kTau * 2 * hz * t));
    }
    // The lead is louder on the left, which places the melody off centre. Even there the parts add
    // up to at most about 0.83, below clipping.
    left[i] = 0.22 * pad + 0.25 * bass + 0.28 * lead;
    right[i] = 0.22 * pad + 0.25 * bass + 0.20 * lead;
  }
  return Stereo(left, right);
}

const Track kDayTrack = {
    2.0,
    {{3, 7, 10}, {-2, 2, 5}, {0, 3, 7}, {-4, 0, 3}, {3, 7, 10}, {-2, 2, 5}, {-4, 0, 3}, {-2, 2, 5}},
    {15, 99, 14, 12, 10, 99, 12, 14, 14, 99, 12, 10, 9,  99, 10, 12, 12, 99, 10, 12, 15, 99,
     14, 12, 7,  99, 8,  10, 12, 99, 99, 99, 15, 99, 14, 12, 10, 99, 12, 14, 14, 99, 17, 15,
     14, 99, 12, 10, 8,  99, 10, 12, 10, 99, 7,  8,  10, 99, 99, 99, 99, 99, 99, 99}};
const Track kNightTrack = {3.0,
                           {{0, 3, 7}, {-4, 0, 3}, {-7, -3, 0}, {-5, -1, 2}},
                           {12, 99, 99, 15, 99, 14, 99, 99, 12, 99, 99, 10, 99, 8,  99, 99,
                            7,  99, 99, 8,  99, 10, 99, 99, 11, 99, 99, 99, 99, 99, 99, 99}};

// ---- Voices

struct Line {
  const char* name;
  const char* textUtf8;
  bool high;  // 遥 speaks higher than 湊
};

constexpr Line kLines[] = {
    {"HA0001", "今日はいい天気だね。", true},
    {"MI0001", "うん、散歩に行こうか。", false},
    {"HA0002", "ただいま……ちょっと寒いね。", true},
    {"MI0002", "また明日ね。", false},
};

std::string FindOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= folders.size()) {
    // find gives npos after the last colon, and min turns that into the end of the string; start
    // then moves past the size and the loop ends. Empty entries are skipped, and an empty result
    // means not found.
    const size_t end = std::min(folders.find(':', start), folders.size());
    const std::string candidate = folders.substr(start, end - start) + "/" + program;
    if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

// espeak-ng speaking the line into a WAV file (no shell: an argument vector).
bool Speak(const std::string& espeak, const Line& line, const fs::path& wav, DecodedSound* out) {
  std::vector<std::string> args = {espeak, "-v",  "ja", "-p",         line.high ? "78" : "30",
                                   "-s",   "145", "-w", wav.string(), line.textUtf8};
  // argv points into the strings of args, so args must be complete before this loop and stay
  // unchanged until the spawn.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  const bool spawned =
      posix_spawn(&pid, espeak.c_str(), &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  // The order matters: pid is set only by a successful spawn, and status can be read only after
  // waitpid succeeds.
  if (!spawned || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return false;
  std::ifstream in(wav, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  std::error_code ec;
  fs::remove(wav, ec);
  return orvo::platform::DecodeSound(bytes, out, nullptr) && !out->samples.empty();
}

// A voice-like murmur: a pulse at the speaker's pitch through two vowel
// formants, one syllable per character of the line.
DecodedSound Murmur(const Line& line) {
  static constexpr std::array<std::pair<double, double>, 5> kVowels = {
      {{800, 1200}, {300, 2300}, {350, 1300}, {500, 1900}, {500, 900}}};
  // Kana, kanji and full stops take three bytes each in UTF-8, so a line of 30 bytes gives 10
  // syllables and 1.9 seconds with the tail.
  const int syllables = std::max(3, static_cast<int>(std::string(line.textUtf8).size() / 3));
  const double syllable = 0.16;
  const int n = static_cast<int>((syllables * syllable + 0.3) * kRate);
  std::vector<double> w(n);
  const double f0 = line.high ? 250 : 135;
  double phase = 0;
  std::array<double, 4> state{};  // two resonators, two samples each
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const int s = static_cast<int>(t / syllable);
    const double inSyllable = std::fmod(t, syllable) / syllable;
    // Zero at both ends of a syllable, which hides the jump to the next vowel, and zero throughout
    // the 0.3 s tail.
    const double envelope = s < syllables ? std::sin(std::numbers::pi * inSyllable) : 0;
    // The phase is summed up step by step because the pitch moves: a 5 Hz vibrato over a fall of a
    // tenth across the line. Multiplying the current pitch by t would distort it.
    phase += (f0 * (1 + 0.03 * std::sin(kTau * 5 * t) - 0.1 * t / (n / double(kRate)))) / kRate;
    const double pulse = 2 * (phase - std::floor(phase)) - 1;
    // Steps through the vowels in the order 0, 2, 4, 1, 3, so neighbouring syllables differ.
    const auto& [f1, f2] = kVowels[static_cast<size_t>(s * 7 % 5)];
    double out = 0;
    for (int k = 0; k < 2; ++k) {
      const double f = k == 0 ? f1 : f2, r = 0.985;
      // r must stay below 1, or the resonator's output would grow without end; closer to 1 it
      // rings longer.
      const double a1 = 2 * r * std::cos(kTau * f / kRate), a2 = -r * r;
      const double y = (1 - r) * pulse + a1 * state[2 * k] + a2 * state[2 * k + 1];
      // The older sample has to be moved before the new output replaces it.
      state[2 * k + 1] = state[2 * k];
      state[2 * k] = y;
      out += y;
    }
    w[i] = 1.6 * envelope * out;
  }
  return Mono(w);
}

}  // namespace

// Returns false once a file cannot be encoded or written, and writes no further files after that.
// A folder that cannot be created throws instead.
bool WriteDemoSounds(const fs::path& out, bool streamedMusic) {
  const fs::path se = out / "se", cv = out / "cv";
  fs::create_directories(se);
  fs::create_directories(cv);
  bool ok = WriteOgg(se / "CHIME.ogg", Chime()) && WriteOgg(se / "STEPS.ogg", Steps()) &&
            WriteOgg(se / "WIND.ogg", Wind());
  char name[16];
  for (int n = 1; n <= 6 && ok; ++n) {
    std::snprintf(name, sizeof name, "SSE%02d.ogg", n);
    ok = WriteOgg(se / name, Blip(n));
  }

  const std::string espeak = FindOnPath("espeak-ng");
  for (const Line& line : kLines) {
    DecodedSound voice;
    // The fallback is chosen line by line, so one failed call does not silence the others.
    if (espeak.empty() || !Speak(espeak, line, cv / (std::string(line.name) + ".wav"), &voice))
      voice = Murmur(line);
    ok = ok && WriteOgg(cv / (std::string(line.name) + ".ogg"), voice);
  }

  const DecodedSound tracks[] = {Music(kDayTrack), Music(kNightTrack)};
  for (int i = 0; i < 2 && ok; ++i) {
    // Streamed music is written as bgm/M01.wav and M02.wav, the other form as ogm/BGM01.ogg and
    // BGM02.ogg, with the day track first in both.
    if (streamedMusic) {
      fs::create_directories(out / "bgm");
      // Without a loop of its own the track loops over the whole sound.
      std::vector<uint8_t> wav;
      std::snprintf(name, sizeof name, "M%02d.wav", i + 1);
      ok = orvo::platform::EncodeWav(tracks[i], &wav) && WriteBytes(out / "bgm" / name, wav);
    } else {
      fs::create_directories(out / "ogm");
      std::snprintf(name, sizeof name, "BGM%02d.ogg", i + 1);
      ok = WriteOgg(out / "ogm" / name, tracks[i]);
    }
  }
  return ok;
}

}  // namespace demo
