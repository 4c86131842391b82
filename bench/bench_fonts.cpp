// Glyph rendering speed at the message size: one pass over the 9264 cells of
// a glyph atlas (every code the atlas holds, the rest of the 9264 renders
// taken again from the start) must stay well under a second on one core.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "platform/files/text_convert.h"
#include "platform/fonts/fonts.h"
#include "text/atlas.h"

namespace orvo {
namespace {

constexpr int kAtlasCells = 9264;
constexpr int kMessageSize = 26;

int MessageFont() {
  static const int font = [] {
    platform::FontChoice choice =
        platform::OpenFont(platform::Utf8ToCp932("ＭＳ ゴシック").value_or(""), false);
    if (!choice.notice.empty())
      std::fprintf(stderr, "%s\n", platform::Cp932ToUtf8(choice.notice).c_str());
    return choice.font;
  }();
  return font;
}

// The message font, or -1 with the benchmark marked skipped.
int FontOrSkip(benchmark::State& state) {
  const int font = MessageFont();
  if (font < 0) state.SkipWithError("no Japanese font installed");
  return font;
}

void BM_AtlasPass(benchmark::State& state) {
  const int font = FontOrSkip(state);
  if (font < 0) return;
  const std::vector<uint16_t> codes = AtlasCodes();
  platform::Glyph glyph;
  int rendered = 0;
  for (auto _ : state) {
    rendered = 0;
    for (int i = 0; i < kAtlasCells; ++i)
      rendered += platform::RenderCp932Glyph(font, kMessageSize, codes[i % codes.size()], &glyph);
    benchmark::DoNotOptimize(glyph.levels.data());
  }
  state.SetItemsProcessed(state.iterations() * kAtlasCells);
  state.counters["codes"] = static_cast<double>(codes.size());
  state.counters["with_glyph"] = rendered;
}
BENCHMARK(BM_AtlasPass)->Unit(benchmark::kMillisecond);

void BM_OneGlyph(benchmark::State& state) {
  const int font = FontOrSkip(state);
  if (font < 0) return;
  platform::Glyph glyph;
  for (auto _ : state)
    benchmark::DoNotOptimize(platform::RenderGlyph(font, state.range(0), U'漢', &glyph));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OneGlyph)->Arg(16)->Arg(26)->Arg(48)->Arg(78);

void BM_TextLine(benchmark::State& state) {
  const int font = FontOrSkip(state);
  if (font < 0) return;
  platform::SoftImage image;
  image.width = 640;
  image.height = 40;
  image.pixels.assign(640 * 40, 0);
  platform::TextStyle style;
  style.font = font;
  style.size = 16;
  const std::string line =
      platform::Utf8ToCp932("セーブデータ 01  2024/05/01 12:34  第三章「夜明け」").value_or("");
  for (auto _ : state) benchmark::DoNotOptimize(platform::DrawText(image, 4, 4, line, style));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TextLine);

}  // namespace
}  // namespace orvo
