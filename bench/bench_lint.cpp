// orvo lint and orvo build-game on a generated game of 100 000 source lines
// (19 story scripts of 5000 lines, a long definition file, the sets, 60
// pictures), against orvo compile alone; items are source lines. The game is
// left in $TMPDIR/orvo-bench-game/src, so the commands can be measured as a
// whole too (time and peak memory):
//   /usr/bin/time -v build/orvo lint $TMPDIR/orvo-bench-game/src
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/render/soft_image.h"
#include "tools/compile_tool.h"
#include "tools/game_build.h"
#include "tools/lint.h"

namespace {

namespace fs = std::filesystem;

constexpr int kStoryScripts = 19;
constexpr int kLinesPerScript = 5000;
// The sum over all the generated scripts. Game() pads _system.S until it is reached, and the
// benchmarks multiply by it for their item counts, so it must stay above what the other scripts
// add up to (95117 lines at present).
constexpr int kTotalLines = 100000;
constexpr int kBackgrounds = 40;
constexpr int kCharacters = 10;

// Ends the whole process instead of skipping one benchmark, because all of them work on the same
// generated game.
void Check(bool written) {
  if (written) return;
  std::fprintf(stderr, "bench_lint: the generated game cannot be written\n");
  std::exit(1);
}

// Binary mode keeps the "\r\n" endings and the UTF-8 bytes exactly as the strings hold them.
void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A story script of the usual lines, naming backgrounds, sets, scripts and
// labels that exist, so that the lint has all its work and nothing to say.
std::string Story(int index) {
  // These two lines, the loop's 4997 and the closing jump make exactly kLinesPerScript. The label
  // is the target of the "@GO again" lines and of the jumps from other scripts.
  std::string out = "; story " + std::to_string(index) + "\r\n:again\r\n";
  char line[160];
  // The last n is 4998, and 4998 % 16 is 6, so the script ends outside the LOOP block that cases 9
  // to 12 spread over four lines. A length whose last n falls on 9, 10 or 11 would leave that
  // block unfinished.
  for (int n = 2; n < kLinesPerScript - 1; ++n) {
    // Varies the operands between scripts and lines while staying in 0 to 8999. For index 1 and n
    // = 16 it is 7935, and 7935 % 40 = 15 names ROOM15.
    const int value = (index * 7919 + n) % 9000;
    switch (n % 16) {
      case 0:
        std::snprintf(line, sizeof line, "@BG ROOM%02d,1000", value % kBackgrounds);
        break;
      case 1:
        // Both remainders stay within what _sprset.S defines, sets C0 to C9 and faces 1 to 6: a
        // value of 7936 gives "#C6S5". Raising the 6 here needs more FACE lines there.
        std::snprintf(line, sizeof line, "@SPR #C%dS%d,2", value % kCharacters, 1 + value % 6);
        break;
      case 2:
        std::snprintf(line, sizeof line, "【遥】");
        break;
      case 3:
      case 4:
        std::snprintf(line, sizeof line, "Message line %d of the story, with a few more words.",
                      value);
        break;
      case 5:
        std::snprintf(line, sizeof line, "!V%d=V12+3*4", value);
        break;
      case 6:
        std::snprintf(line, sizeof line, "@IF V1=%d @GO again", value);
        break;
      case 7:
        // MOOD is the name that _DEF.S defines as V20.
        std::snprintf(line, sizeof line, "!#MOOD=%d", value);
        break;
      case 8:
        std::snprintf(line, sizeof line, "; a remark");
        break;
      case 9:
        std::snprintf(line, sizeof line, "@LOOP V3<%d", value % 5);
        break;
      case 10:
        std::snprintf(line, sizeof line, "{");
        break;
      case 11:
        std::snprintf(line, sizeof line, "!V3=V3+1");
        break;
      case 12:
        std::snprintf(line, sizeof line, "}");
        break;
      default:
        line[0] = '\0';
        break;
    }
    out += line;
    out += "\r\n";
  }
  // Chains the scripts: STORY0 jumps to STORY1 and so on, and STORY18, the last, goes back to
  // _start, so each jump has an existing target.
  out += index + 1 < kStoryScripts ? "@JMP STORY" + std::to_string(index + 1) + ":again\r\n"
                                   : "@JMP _start\r\n";
  return out;
}

orvo::platform::SoftImage Picture(int width, int height, uint32_t colour) {
  orvo::platform::SoftImage image;
  image.width = width;
  image.height = height;
  image.pixels.resize(static_cast<size_t>(width) * height);
  // The XOR changes only green, by a ramp along x that stays below 255, and blue, in steps of 16
  // rows. Alpha and red keep the values given in the colour.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.at(x, y) = colour ^ static_cast<uint32_t>((x * 255 / width) << 8 | (y & 0xF0));
  return image;
}

// Writes the game once per process: the source folder.
const fs::path& Game() {
  static const fs::path src = [] {
    const char* tmp = std::getenv("TMPDIR");
    const fs::path root = fs::path(tmp && tmp[0] ? tmp : "/tmp") / "orvo-bench-game";
    // Removes what an earlier process left, including the compiled, game and cache folders that
    // the benchmarks put beside src.
    fs::remove_all(root);
    const fs::path s = root / "src";
    Write(s / "config.ini",
          "gameTitle = \"Bench\"\nscreenSizeCode = 0\ntextWaitMode = 0\nnameBracketMode = 1\n"
          "textWindow0.charsPerLine = 21\ntextWindow0.rowsPerPage = 3\n"
          "textWindow0.linePitch = 36\nsaveScreen.quickSavePage = 10\n");
    Write(s / "scripts" / "_DEF.S", "; definitions\r\n#MOOD\tV20\r\n");
    Write(s / "scripts" / "_start.S", "; start\r\n!S1=1\r\n@SAVECTRL 0\r\n@JMP STORY0:again\r\n");
    // Running count of the lines written so far, needed for the padding below. Any line added to a
    // script here must be added to it too, or the total misses 100000.
    int lines = 7;  // _DEF.S, _start.S and the first line of _sprset.S
    for (int i = 0; i < kStoryScripts; ++i) {
      Write(s / "scripts" / ("STORY" + std::to_string(i) + ".S"), Story(i));
      lines += kLinesPerScript;
    }
    std::string sets = "#RULE_SPR\r\n";
    for (int c = 0; c < kCharacters; ++c) {
      // The prefix CH0_ with the part names BODY and FACE matches the files CH0_BODY.png and
      // CH0_FACE.png written into gra below.
      sets += "PREFIX:C" + std::to_string(c) + ":CH" + std::to_string(c) + "_\r\n{\r\n";
      sets += "BODY:S:BODY,0,40\r\nBODY:W:BODY,0,40\r\n";
      for (int f = 1; f <= 6; ++f)
        sets += "FACE:" + std::to_string(f) + ":FACE,60," + std::to_string(40 + f) + "\r\n";
      sets += "}\r\n";
      // PREFIX, the two braces, two BODY and six FACE lines.
      lines += 11;
    }
    Write(s / "scripts" / "_sprset.S", sets);
    // The rest of the lines: a long definition file of the kind the
    // gallery and the system settings use.
    std::string etc = "#RULE_ETC\r\n";
    // Starts at lines + 1 because the "#RULE_ETC" heading takes one line itself. With 95117 lines
    // before it, n runs from 95118 to 99999: 4882 entries and the heading bring the total to
    // 100000.
    for (int n = lines + 1; n < kTotalLines; ++n)
      etc += "ENTRY" + std::to_string(n) + ":name,1,2\r\n";
    Write(s / "scripts" / "_system.S", etc);
    fs::create_directories(s / "gra");
    for (int b = 0; b < kBackgrounds; ++b) {
      char name[32];
      std::snprintf(name, sizeof name, "ROOM%02d.png", b);
      Check(orvo::platform::WritePng(Picture(640, 480, 0xFF203040u + b), s / "gra" / name));
    }
    for (int c = 0; c < kCharacters; ++c) {
      Check(orvo::platform::WritePng(Picture(200, 400, 0xFF806040u + c),
                                     s / "gra" / ("CH" + std::to_string(c) + "_BODY.png")));
      Check(orvo::platform::WritePng(Picture(80, 80, 0xFF406080u + c),
                                     s / "gra" / ("CH" + std::to_string(c) + "_FACE.png")));
    }
    return s;
  }();
  return src;
}

void BM_CompileOnly(benchmark::State& state) {
  const fs::path scripts = Game() / "scripts";
  // A sibling of src, so the output never lands among the sources that the other benchmarks read.
  const fs::path out = Game().parent_path() / "compiled";
  for (auto _ : state) {
    if (orvo::RunCompileCommand({scripts.string(), "--out", out.string(), "--encoding", "utf-8"}) !=
        0) {
      state.SkipWithError("the generated scripts do not compile cleanly");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kTotalLines);
}
BENCHMARK(BM_CompileOnly)->Unit(benchmark::kMillisecond);

void BM_Lint(benchmark::State& state) {
  for (auto _ : state) {
    // Fresh for each pass, so the findings checked below belong to this pass alone. A single
    // finding fails the benchmark, since the figure is meant for a game with nothing to report.
    std::vector<orvo::Diagnostic> findings;
    orvo::ToolReport report{"lint", 0, 0, &findings};
    orvo::LintSummary summary;
    if (!orvo::LintFolder(Game(), {orvo::SourceEncoding::Auto}, report, &summary) ||
        !findings.empty()) {
      state.SkipWithError(findings.empty() ? "no game" : findings[0].message.c_str());
      break;
    }
    state.counters["lines"] = summary.lines;
  }
  state.SetItemsProcessed(state.iterations() * kTotalLines);
}
BENCHMARK(BM_Lint)->Unit(benchmark::kMillisecond);

void BM_BuildGame(benchmark::State& state) {
  orvo::GameBuild build;
  build.source = Game();
  // No stateDir is set here, unlike in BM_RebuildOneScript, which keeps its state and output under
  // a separate cache folder.
  build.out = Game().parent_path() / "game";
  build.reading = {orvo::SourceEncoding::Utf8};
  for (auto _ : state) {
    orvo::ToolReport report{"build-game"};
    if (!orvo::BuildGameFolder(build, report)) {
      state.SkipWithError("the generated game does not build");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kTotalLines);
}
BENCHMARK(BM_BuildGame)->Unit(benchmark::kMillisecond);

// Playing from source again after one script changed.
void BM_RebuildOneScript(benchmark::State& state) {
  orvo::GameBuild build;
  build.source = Game();
  build.stateDir = Game().parent_path() / "cache";
  build.out = build.stateDir / "game";
  build.reading = {orvo::SourceEncoding::Auto};
  orvo::ToolReport first{"run"};
  // An untimed full build, so that the rounds below start from a finished one and measure only
  // what a changed script costs.
  if (!orvo::BuildGameFolder(build, first)) {
    state.SkipWithError("the generated game does not build");
    return;
  }
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The rising number makes the text differ from the round before, and as a remark after the
    // closing jump it leaves the story's commands alone. Writing happens while the timer is
    // paused, so only the rebuild is measured.
    Write(Game() / "scripts" / "STORY3.S", Story(3) + "; edit " + std::to_string(++round) + "\r\n");
    state.ResumeTiming();
    orvo::ToolReport report{"run"};
    if (!orvo::BuildGameFolder(build, report)) {
      state.SkipWithError("the rebuild failed");
      break;
    }
  }
}
BENCHMARK(BM_RebuildOneScript)->Unit(benchmark::kMillisecond);

}  // namespace
