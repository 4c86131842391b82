// Interpreter throughput on endless loops, LOOP V0 = V0 { body }:
//   arithmetic: !V1 = V1 + 1   !D2 = D2 * 3 + V1 % 7   !V3 = V1 / 3 - V2
//   commands:   commands left to the default reader of the command table
//               (plain, counted and form-dependent operands)
// Items are instructions executed. The arithmetic loop's yardstick is the
// same arithmetic as a plain C++ loop (BM_ArithmeticPlain, one item per
// pass of six instructions); "x_plain" is the interpreter's time for a pass
// over the plain loop's, both measured in the same process.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "script/commands.h"
#include "script/image/image.h"
#include "script/interpreter.h"
#include "script/script_error.h"
#include "script/variables.h"
#include "state/engine/global.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

uint32_t Ins(Bytes& code, uint8_t opcode, const Bytes& operands) {
  const auto at = static_cast<uint32_t>(code.size());
  Put16(code, 0);
  code.push_back(static_cast<uint8_t>(1 + operands.size()));
  code.push_back(opcode);
  code.insert(code.end(), operands.begin(), operands.end());
  return at;
}

Bytes Var(int32_t index) { return {static_cast<uint8_t>(index >> 8), static_cast<uint8_t>(index)}; }

Bytes Expr(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  out.push_back(255);
  return out;
}

// The loop around `body`, as a complete image without strings or labels.
Bytes LoopImage(const std::vector<std::pair<uint8_t, Bytes>>& body) {
  const Bytes eq{245};
  Bytes code;
  const uint32_t loop = Ins(code, 41, Expr({Var(0), eq, Var(0)}));
  const uint32_t open = Ins(code, 8, {2, 0, 0});
  for (const auto& [opcode, operands] : body) Ins(code, opcode, operands);
  Ins(code, 9, {2, static_cast<uint8_t>(loop), 0});
  const uint32_t after = static_cast<uint32_t>(code.size());
  code[open + 5] = static_cast<uint8_t>(after);
  code[open + 6] = static_cast<uint8_t>(after >> 8);
  code.push_back(0);
  Bytes image;
  Put16(image, static_cast<uint32_t>(code.size()));
  Put16(image, 0);
  Put16(image, static_cast<uint32_t>(code.size()));
  Put16(image, 0);
  for (int i = 0; i < 4; ++i) Put16(image, 0);
  image.insert(image.end(), code.begin(), code.end());
  return image;
}

Bytes ArithmeticImage() {
  using orvo::VariableBase::D;
  const Bytes add{238}, sub{239}, mul{240}, div{241}, rem{244}, eq{245};
  const Bytes three{235, 3}, seven{235, 7}, one{235, 1};
  return LoopImage({
      {6, Expr({Var(1), eq, Var(1), add, one})},
      {6, Expr({Var(D + 2), eq, Var(D + 2), mul, three, add, Var(1), rem, seven})},
      {6, Expr({Var(3), eq, Var(1), div, three, sub, Var(2)})},
  });
}

// Names are -1 (the empty text), so no string is copied.
Bytes CommandImage() {
  const Bytes none{0xFF, 0xFF};
  Bytes changeWindow = none;
  for (int i = 0; i < 10; ++i) changeWindow.insert(changeWindow.end(), {1, 0});
  return LoopImage({
      {21, none},                                        // SE
      {35, {1, 10, 0, 20, 0}},                           // SHAKE
      {23, {255}},                                       // SEOFF
      {61, {0, 1, 2, 0, 3, 0, 4, 0, 5, 0}},              // OBJ_IN
      {91, changeWindow},                                // CHG_TW
      {18, {1, 3, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},  // SPR
      {116, {100, 0, 1, 0xFF, 0xFF, 1, 0, 2, 0}},        // SYNC T
      {102, {1, 1, 0, 0, 0, 9, 0, 0, 0}},                // READFLAG
  });
}

// The variables of the arithmetic loop, kept in memory as the banks are.
struct PlainVariables {
  int16_t v1 = 0, v2 = 0, v3 = 0;
  int32_t d2 = 0;
};

int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

// One pass of the arithmetic loop's body, left to right and wrapping as the
// interpreter evaluates it (LOOP V0 = V0 always holds; the C++ loop around
// the passes stands for it).
void PlainPass(PlainVariables& x) {
  x.v1 = static_cast<int16_t>(x.v1 + 1);
  x.d2 = Wrap(Wrap(Wrap(int64_t{x.d2} * 3) + int64_t{x.v1}) % 7);
  x.v3 = static_cast<int16_t>(Wrap(x.v1 / 3 - int64_t{x.v2}));
}

constexpr int kPassesPerRun = 1000;

void RunPlainPasses(PlainVariables& x) {
  for (int i = 0; i < kPassesPerRun; ++i) {
    PlainPass(x);
    benchmark::DoNotOptimize(x);
    benchmark::ClobberMemory();
  }
}

// The median time of one pass of the plain loop, in seconds.
double MeasurePlainPass() {
  PlainVariables x;
  std::vector<double> runs;
  for (int i = 0; i < 300; ++i) {
    const auto start = std::chrono::steady_clock::now();
    RunPlainPasses(x);
    runs.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  runs.erase(runs.begin(), runs.begin() + 100);  // warming up
  std::sort(runs.begin(), runs.end());
  return runs[runs.size() / 2] / kPassesPerRun;
}

// Instructions of one pass of a loop image: LOOP, `{`, the body, `}`.
constexpr int kArithmeticPassInstructions = 6;

void RunLoop(benchmark::State& state, const Bytes& image, double plainPassSeconds = 0) {
  using namespace orvo;
  ResetEngineRecords();
  ResetVariables();
  ResetInterpreter();
  ResetCommandTable();
  AllocateScriptSlots();
  SetScriptErrorEcho(false);
  std::string error;
  if (!UnpackImage(image, ScriptSlots[0], &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  GameState.gameMode = GameMode::Script;
  constexpr int kBatch = 1000;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) benchmark::DoNotOptimize(ExecuteInstruction());
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!ScriptErrors().empty() || GameState.gameMode != GameMode::Script) {
    state.SkipWithError("the loop stopped");
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
  if (plainPassSeconds > 0) {
    const double perInstruction =
        seconds / static_cast<double>(std::max<int64_t>(state.iterations(), 1) * kBatch);
    state.counters["x_plain"] = perInstruction * kArithmeticPassInstructions / plainPassSeconds;
  }
}

void BM_ArithmeticLoop(benchmark::State& state) {
  RunLoop(state, ArithmeticImage(), MeasurePlainPass());
}
BENCHMARK(BM_ArithmeticLoop);

void BM_ArithmeticPlain(benchmark::State& state) {
  PlainVariables x;
  for (auto _ : state) RunPlainPasses(x);
  state.SetItemsProcessed(state.iterations() * kPassesPerRun);
}
BENCHMARK(BM_ArithmeticPlain);

void BM_CommandLoop(benchmark::State& state) { RunLoop(state, CommandImage()); }
BENCHMARK(BM_CommandLoop);

}  // namespace
