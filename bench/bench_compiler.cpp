// Compiler throughput in source lines per second ("items_per_second").
//
// A script's code stops at 60000 bytes, about 6000 lines of ordinary story
// script, so 100000 lines of script are compiled as 20 scripts of 5000 lines
// each (the way a game's story is split). The definition-file case stores
// 100000 lines in one string table; the oversized case compiles 100000 lines
// as one script and measures the cost of the lines past the code limit too.
//
// The whole-process case writes those 20 scripts to a folder and runs
// `orvo compile` on it as a process, beside `iconv -f UTF-8 -t CP932` of the
// same text; "x_iconv" is its time over iconv's, both measured in each
// iteration.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_process.h"
#include "script/compile.h"

namespace {

constexpr int kTotalLines = 100000;
constexpr int kLinesPerScript = 5000;

// A mix of the line forms a story script is made of, about 10 code bytes a
// line on average.
std::string StoryScript(int lines, int seed) {
  static const char* const kPattern[] = {
      ">Taro",
      "Text of a message line number %d, with a few more words.",
      "@CV taro%04d",
      "#REMARK %d",
      "",
      "!V%d=V12+3*4",
      "@IF V1=%d @JMP next",
      "@SELECT",
      "{",
      "<Go left %d",
      "Left.",
      "<(V2>%d)Go right",
      "Right.",
      "}",
      "@BG room%d,1000",
      "@SPR girl,boy,%d",
      ":label%d",
      "@LOOP V3<%d",
      "{",
      "!V3=V3+1",
      "}",
  };
  constexpr int kCount = static_cast<int>(std::size(kPattern));
  std::string out;
  char buf[128];
  int n = 0;
  while (n < lines) {
    for (int k = 0; k < kCount && n < lines; ++k, ++n) {
      // Labels must stay unique and under 256 a script.
      const int value = k == 16 ? (n / kCount) % 250 : (seed * 7919 + n) % 9000;
      std::snprintf(buf, sizeof buf, kPattern[k], value);
      out += buf;
      out += "\r\n";
    }
  }
  return out;
}

std::string DefinitionFile(int lines) {
  std::string out = "#RULE_ETC\r\n";
  char buf[96];
  for (int n = 1; n < lines; ++n) {
    std::snprintf(buf, sizeof buf, "ENTRY%d:name%d,%d,%d\t;; note\r\n", n, n, n * 3, n & 7);
    out += buf;
  }
  return out;
}

void BM_CompileStoryScripts(benchmark::State& state) {
  std::vector<std::string> scripts;
  for (int i = 0; i < kTotalLines / kLinesPerScript; ++i) {
    scripts.push_back(StoryScript(kLinesPerScript, i));
  }
  const orvo::MacroTable defs =
      orvo::ReadGlobalDefinitions("_DEF\r\n#TARO Taro\r\n#HANAKO Hanako\r\n");
  for (const std::string& s : scripts) {
    const orvo::CompileResult r = orvo::CompileScript("B", s, {}, defs);
    if (!r.messages.empty()) {
      std::fprintf(stderr, "benchmark script compiles with %zu messages, first: line %d\n",
                   r.messages.size(), r.messages[0].line + 1);
      std::abort();
    }
  }
  size_t bytes = 0;
  for (auto _ : state) {
    for (const std::string& s : scripts) {
      orvo::CompileResult r = orvo::CompileScript("B", s, {}, defs);
      bytes += r.image.size();
      benchmark::DoNotOptimize(r);
    }
  }
  state.SetItemsProcessed(state.iterations() * kTotalLines);
  state.counters["image_bytes"] = static_cast<double>(bytes) / state.iterations();
}
BENCHMARK(BM_CompileStoryScripts)->Unit(benchmark::kMillisecond);

void BM_CompileDefinitionFile(benchmark::State& state) {
  const std::string source = DefinitionFile(kTotalLines);
  for (auto _ : state) {
    orvo::CompileResult r = orvo::CompileScript("B", source, {}, {});
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations() * kTotalLines);
}
BENCHMARK(BM_CompileDefinitionFile)->Unit(benchmark::kMillisecond);

void BM_CompileOversizedScript(benchmark::State& state) {
  const std::string source = StoryScript(kTotalLines, 0);
  for (auto _ : state) {
    orvo::CompileResult r = orvo::CompileScript("B", source, {}, {});
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations() * kTotalLines);
}
BENCHMARK(BM_CompileOversizedScript)->Unit(benchmark::kMillisecond);

namespace fs = std::filesystem;
using orvo::bench::RunProcess;
using orvo::bench::WriteFile;

// The folder of the 20 story scripts and _DEF.S, and all.txt holding the
// same text in one file (for iconv); removed when the program ends.
struct StoryFolderRecord {
  fs::path dir;
  StoryFolderRecord() {
    dir = fs::temp_directory_path() / ("orvo_bench_compile_" + std::to_string(getpid()));
    fs::create_directories(dir / "src");
    const std::string def = "_DEF\r\n#TARO Taro\r\n#HANAKO Hanako\r\n";
    std::string all = def;
    WriteFile(dir / "src" / "_DEF.S", def);
    for (int i = 0; i < kTotalLines / kLinesPerScript; ++i) {
      const std::string script = StoryScript(kLinesPerScript, i);
      WriteFile(dir / "src" / ("STORY" + std::to_string(100 + i) + ".S"), script);
      all += script;
    }
    WriteFile(dir / "all.txt", all);
  }
  ~StoryFolderRecord() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

fs::path StoryFolder() {
  static const StoryFolderRecord folder;
  return folder.dir;
}

void BM_CompileCommandWholeProcess(benchmark::State& state) {
  const fs::path dir = StoryFolder();
  const std::vector<std::string> compile = {ORVO_EXECUTABLE, "compile", (dir / "src").string(),
                                            "--out", (dir / "out").string()};
  const std::vector<std::string> iconv = {
      "iconv", "-f", "UTF-8", "-t", "CP932", (dir / "all.txt").string(), "-o", "/dev/null"};
  double compileSeconds = 0, iconvSeconds = 0;
  for (auto _ : state) {
    const double c = RunProcess(compile);
    state.PauseTiming();
    const double i = RunProcess(iconv);
    state.ResumeTiming();
    if (c < 0 || i < 0) {
      state.SkipWithError("orvo compile or iconv did not run");
      break;
    }
    compileSeconds += c;
    iconvSeconds += i;
  }
  if (iconvSeconds > 0) {
    state.counters["x_iconv"] = compileSeconds / iconvSeconds;
    state.counters["iconv_ms"] =
        1000 * iconvSeconds / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  }
}
BENCHMARK(BM_CompileCommandWholeProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
