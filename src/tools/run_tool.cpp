/*
 * Runs a game from the command line, either as a scripted session with frame limits, input files,
 * shots and state dumps, or as plain play in a window. Both commands fill a RunOptions and end in
 * RunGame; play hands its words to run when it sees a recording or seed option. The run command
 * checks its words first, then sets up the input, recording and source build, and only then starts
 * the game. The script instruction cap is a global shared with the interpreter, set before the
 * game and cleared after it.
 */
#include "tools/run_tool.h"

#include <unistd.h>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <map>

#include "engine/gamemain.h"
#include "engine/init.h"
#include "engine/main.h"
#include "engine/state_file.h"
#include "platform/backends/headless.h"
#include "platform/backends/input_record.h"
#include "platform/files/files.h"
#include "platform/files/settings_store.h"
#include "platform/render/draw.h"
#include "platform/render/soft_image.h"
#include "script/interpreter.h"
#include "tools/options.h"
#include "tools/report.h"
#include "tools/source_play.h"

namespace orvo {

namespace fs = std::filesystem;

// The number must fill the whole text: "12x", " 12", "+12" and "" all fail, as does a value too
// large for long long. *value may have been changed even when the answer is false.
static bool ParseInt(const std::string& text, long long* value) {
  const char* end = text.data() + text.size();
  auto result = std::from_chars(text.data(), end, *value);
  return result.ec == std::errc() && result.ptr == end;
}

// "N:FILE" of --shot and --state.
static bool ParseFrameFile(const std::string& text, int* frame, std::string* file) {
  // The first colon splits the word, so the file name may hold more of them: "5:a:b.png" is frame
  // 5 and file "a:b.png".
  const size_t colon = text.find(':');
  long long n = 0;
  if (colon == std::string::npos || !ParseInt(text.substr(0, colon), &n) || n < 0 ||
      colon + 1 >= text.size())
    return false;
  *frame = static_cast<int>(n);
  *file = text.substr(colon + 1);
  return true;
}

static int Usage(const char* message) {
  std::fprintf(stderr, "orvo run: %s\n", message);
  std::fprintf(stderr,
               "usage: orvo run GAME_DIR [--headless] [--frames N] [--input FILE]\n"
               "                [--shot N:FILE.png]... [--state N:FILE.json]...\n"
               "                [--audio FILE.wav] [--settings FILE] [--seed N]\n"
               "                [--record FILE]\n");
  return 2;
}

static bool WriteText(const std::string& path, const std::string& text) {
  return platform::WriteFileAtomic(path, text.data(), text.size());
}

// A WAV file's 32-bit sizes hold about 6.7 hours of 44100 Hz stereo: 16 ms
// a pass gives round(passes × 705.6) frames of 4 bytes.
static bool AudioFitsWav(int32_t passes) {
  // 705.6 is kept in whole numbers as 7056 tenths, and the + 5 rounds: one pass gives 7061 / 10 =
  // 706 frames. The 36 is the header part that the RIFF size also counts. The largest count that
  // fits is 1521742 passes, the number named in the usage error, so both change together.
  const uint64_t frames = (uint64_t{static_cast<uint32_t>(passes)} * 7056 + 5) / 10;
  return frames * 4 + 36 <= UINT32_MAX;
}

// A window session recorded into `file`: the record backend, the seed
// chosen now (from the local time unless given) and written into the file.
static bool PrepareRecording(const std::string& file, const fs::path& game, RunOptions* options) {
  // The seed must be settled before the recording starts, because the file and the game have to
  // get the same one.
  if (!options->seed) options->seed = SeedFromLocalTime();
  std::string error;
  if (!platform::StartInputRecording(file, *options->seed, game.string(), &error)) {
    std::fprintf(stderr, "orvo: %s\n", error.c_str());
    return false;
  }
  options->backend = "record";
  // The window runs as a replay will: no 12 ms budget cuts a tick short.
  ScriptInstructionCap = kHeadlessInstructionCap;
  return true;
}

// Answers 2 for a usage error, 1 for a failure around the game, and otherwise the game's own
// status if that is not 0. The lambdas in the option table write straight into the locals declared
// here, so those must be declared before it.
int RunRunCommand(const std::vector<std::string>& args) {
  RunOptions options;
  bool headless = false;
  std::string inputFile, audioFile, recordFile;
  std::multimap<int, std::string> shots, states;
  std::vector<std::string> positional;
  constexpr std::string_view kFrames = "--frames needs a positive number";
  constexpr std::string_view kFrameFile = "--shot and --state take N:FILE";
  constexpr std::string_view kSeed = "--seed needs a number 0..4294967295";
  const auto text = [](std::string_view name, std::string* out, std::string_view missing) {
    // The comma expression stores the value and answers an empty string, which ReadToolOptions
    // takes as "no problem".
    return ToolOption{name, true, [out](const std::string& v) { return *out = v, std::string(); },
                      missing};
  };
  // A multimap lets one frame have several files, and repeated options add up instead of replacing
  // each other.
  const auto frameFile = [&](std::string_view name, std::multimap<int, std::string>* into) {
    return ToolOption{name, true,
                      [into, kFrameFile](const std::string& v) {
                        int frame;
                        std::string file;
                        if (!ParseFrameFile(v, &frame, &file)) return std::string(kFrameFile);
                        into->emplace(frame, file);
                        return std::string();
                      },
                      kFrameFile};
  };
  const ToolOption known[] = {
      {"--headless", false, [&](const std::string&) { return headless = true, std::string(); }},
      {"--frames", true,
       [&](const std::string& v) {
         long long n = 0;
         // ParseInt has filled n by the time the range is checked. Zero is refused because
         // options.frames == 0 means "not given" further down.
         if (!ParseInt(v, &n) || n < 1 || n > 100000000) return std::string(kFrames);
         options.frames = static_cast<int32_t>(n);
         return std::string();
       },
       kFrames},
      text("--input", &inputFile, "--input needs a file"),
      frameFile("--shot", &shots),
      frameFile("--state", &states),
      text("--audio", &audioFile, "--audio needs a file"),
      text("--record", &recordFile, "--record needs a file"),
      {"--settings", true,
       [](const std::string& v) { return platform::SetSettingsFile(v), std::string(); },
       "--settings needs a file"},
      {"--seed", true,
       [&](const std::string& v) {
         long long n = 0;
         if (!ParseInt(v, &n) || n < 0 || n > 0xFFFFFFFFLL) return std::string(kSeed);
         options.seed = static_cast<uint32_t>(n);
         return std::string();
       },
       kSeed},
  };
  if (const std::string problem = ReadToolOptions(args, known, &positional); !problem.empty())
    return Usage(problem.c_str());
  if (positional.size() != 1) return Usage("give exactly one GAME_DIR or SRC_DIR");
  for (const auto* frames : {&shots, &states}) {
    for (const auto& [frame, file] : *frames) {
      // Frames count from 0, so with --frames 100 the last one that can be captured is 99. Without
      // --frames there is no limit to compare with yet.
      if (options.frames > 0 && frame >= options.frames)
        return Usage(("frame " + std::to_string(frame) + " of " + file +
                      " is past the run's last frame (--frames " + std::to_string(options.frames) +
                      " runs frames 0.." + std::to_string(options.frames - 1) + ")")
                         .c_str());
    }
  }
  if (!fs::is_directory(positional[0])) {
    std::fprintf(stderr, "orvo run: %s: no such folder\n", positional[0].c_str());
    return kExitFailure;
  }
  options.gameFolder = positional[0];

  if (headless) {
    if (!recordFile.empty()) return Usage("--record plays in the window; leave out --headless");
    options.backend = "headless";
    platform::ResetHeadless();
    std::string error;
    if (!inputFile.empty() && !platform::LoadHeadlessInput(inputFile, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    // A recorded file carries its seed and ends with the pass it ended at.
    if (options.frames == 0 && platform::HeadlessInputQuitFrame() >= 0)
      options.frames = platform::HeadlessInputQuitFrame() + 1;
    if (options.frames == 0) return Usage("--headless needs --frames N (or an input that quits)");
    // The order is --seed, then the input file's seed, then 0, so a headless run does not depend
    // on the clock for its seed.
    if (!options.seed) options.seed = platform::HeadlessInputSeed().value_or(0);
    // The size is checked before the run, as the number of passes is already known here; a long
    // run would otherwise fail only when its sound is written.
    if (!audioFile.empty()) {
      if (!AudioFitsWav(options.frames))
        return Usage("--audio holds at most 1521742 frames (a WAV file's size limit)");
      platform::KeepHeadlessAudio(true);
    }
    ScriptInstructionCap = kHeadlessInstructionCap;
  } else if (!audioFile.empty()) {
    return Usage("--audio needs --headless");
  } else if (!inputFile.empty()) {
    // The file's events are pushed into the window as a player's would be.
    std::string error;
    if (!platform::LoadWindowInput(inputFile, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
  }
  // Headless runs with --record have returned above, so this replaces only the window backend.
  if (!recordFile.empty() && !PrepareRecording(recordFile, positional[0], &options))
    return kExitFailure;
  // A source folder is prepared after the usage checks, so a mistyped option costs no build.
  if (IsGameSource(positional[0]) && !PrepareSourcePlay(positional[0], "run", &options))
    return kExitFailure;

  bool writeFailed = false;
  // The callback holds references to locals of this function, which is sound because RunGame is
  // called within it. A file that cannot be written does not stop the game; it is remembered and
  // turns the exit status into 1 at the end.
  options.onPassEnd = [&](int32_t pass) {
    for (auto [it, end] = shots.equal_range(pass); it != end; ++it) {
      if (!platform::WritePng(platform::Frame(), it->second)) {
        std::fprintf(stderr, "orvo run: %s: cannot write the shot\n", it->second.c_str());
        writeFailed = true;
      }
    }
    for (auto [it, end] = states.equal_range(pass); it != end; ++it) {
      if (!WriteText(it->second, EngineStateJson(pass))) {
        std::fprintf(stderr, "orvo run: %s: cannot write the state\n", it->second.c_str());
        writeFailed = true;
      }
    }
  };
  const int status = RunGame(options);
  // The cap is a global, so it is put back to 0 for whatever runs later in this process.
  ScriptInstructionCap = 0;
  if (!recordFile.empty() && status == 0)
    std::fprintf(stderr,
                 "orvo: recorded into %s; replay it with: orvo run %s --headless --input %s\n",
                 recordFile.c_str(), positional[0].c_str(), recordFile.c_str());
  // A failed game's status is returned before the audio is written, so no sound file comes from
  // such a run.
  if (status != 0) return status;
  if (!audioFile.empty() && !platform::WriteHeadlessAudio(audioFile)) {
    std::fprintf(stderr, "orvo run: %s: cannot write the audio\n", audioFile.c_str());
    writeFailed = true;
  }
  return writeFailed ? 1 : 0;
}

// The demo game built beside the binary (build/demo_game).
static fs::path BundledDemo() {
  // /proc/self/exe is Linux's link to the running binary. If it cannot be read the path is empty,
  // which the caller takes as having no demo.
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path() / "demo_game";
}

// The name is compared in upper case, so "_config.ovd" counts as well. A folder that is missing or
// cannot be opened gives an empty walk and thus false.
static bool HoldsGame(const fs::path& folder) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    std::string name = entry.path().filename().string();
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (name == "_CONFIG.OVD") return true;
  }
  return false;
}

// Chooses what to play in this order: a recording or seeded session, a game source, a built game,
// the bundled demo.
int RunPlayCommand(const std::vector<std::string>& args) {
  // `orvo GAME --record FILE [--seed N]` is the run command's window session.
  for (const std::string& a : args) {
    if (a == "--record" || a == "--seed") {
      std::vector<std::string> runArgs = args;
      // The run command needs a folder, so the current one is put in front when the first word is
      // an option: in /g, "--record a.rec" becomes "/g --record a.rec".
      if (args.empty() || args[0].rfind("--", 0) == 0)
        runArgs.insert(runArgs.begin(), fs::current_path().string());
      return RunRunCommand(runArgs);
    }
  }
  RunOptions options;
  fs::path folder = args.empty() ? fs::current_path() : fs::path(args[0]);
  if (args.size() > 1) {
    std::fprintf(stderr,
                 "orvo: give one GAME_DIR or SRC_DIR\nusage: orvo [GAME_DIR|SRC_DIR] "
                 "[--record FILE [--seed N]]\n");
    return kExitUsage;
  }
  // Tested before HoldsGame, so a folder that is both a source and a built game is played from its
  // source.
  if (IsGameSource(folder)) {
    if (!PrepareSourcePlay(folder, "", &options)) return kExitFailure;
    return RunGame(options);
  }
  if (!HoldsGame(folder)) {
    const fs::path demo = BundledDemo();
    // The demo stands in only when no folder was named; a named folder without a game is an error,
    // so that a mistyped path does not quietly start another game.
    if (!args.empty() || demo.empty() || !HoldsGame(demo)) {
      if (!args.empty()) {
        std::fprintf(stderr,
                     "orvo: %s holds no game (_CONFIG.OVD) and no game source (config.ini and "
                     "scripts/)\n",
                     folder.c_str());
        return 1;
      }
      std::fprintf(stderr,
                   "orvo: no game here and no bundled demo; build it with tools/setup.sh\n");
      return 1;
    }
    folder = demo;
  }
  options.gameFolder = folder;
  return RunGame(options);
}

}  // namespace orvo
