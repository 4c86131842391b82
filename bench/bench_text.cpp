// The message page at the message size 26 in a 1280 x 720 window: laying
// out a full page (four lines of forty full-width characters), plain and
// with ruby, a colour tag and a size tag, whose large glyphs are rendered on
// demand; and drawing a typed page into the frame, as every frame does.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench_message.h"
#include "platform/files/files.h"
#include "platform/files/settings_store.h"
#include "platform/files/text_convert.h"
#include "platform/render/draw.h"
#include "script/variables.h"
#include "state/engine/global.h"
#include "state/engine/settings.h"
#include "state/text/text_state.h"
#include "text/atlas.h"
#include "text/glyph_service.h"
#include "text/lifecycle.h"
#include "text/message.h"

namespace orvo {
namespace {

using bench::Sj;

// A scratch game folder and the demo's window layout, once per run; false
// without a Japanese font.
bool PrepareText() {
  static const bool ready = [] {
    if (!bench::SetUpMessageAtlas()) return false;
    platform::SetFrameSize(1280, 720);
    bench::SetMessageLayout(40, 60, 500);
    return true;
  }();
  return ready;
}

// Forty full-width characters of ordinary text, kana and kanji mixed.
std::string Line(int n) {
  static const char* kLines[] = {
      "今日はいい天気だね。散歩に行こうか、それとも海まで足を伸ばしてみる？　風が気持ちいいよ",
      "「うん、行こう！」と彼女は笑った。坂道の向こうに、青い海がきらきらと光っているのが見えた",
      "ふたりで歩くのは久しぶりだった。夏の終わりの空はどこまでも高く、雲がゆっくりと流れていく",
      "あの日の約束を、まだ覚えているだろうか。胸の奥で、小さな鐘がひとつ鳴ったような気がした。",
  };
  return Sj(kLines[n % 4]);
}

void LayOutPage(bool tags) {
  for (int n = 0; n < 4; ++n) {
    std::string text = Line(n);
    if (tags && n == 0) text = "[~" + Sj("きょう") + "]" + text;
    if (tags && n == 1) text = "[C FC8]" + text + "[C FFF]";
    if (tags && n == 2) text = Sj("ふたり") + "[F 1]" + Sj("で") + "[F 0]" + text.substr(6);
    ShowMessage(text, 0xFFFFFF);
  }
}

void BM_LayOutPage(benchmark::State& state) {
  if (!PrepareText()) {
    state.SkipWithError("no Japanese font installed");
    return;
  }
  const bool tags = state.range(0) != 0;
  for (auto _ : state) {
    LayOutPage(tags);
    benchmark::DoNotOptimize(MessagePage.count);
    CloseMessagePage();
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(tags ? "ruby, colour and size tags" : "plain");
}
BENCHMARK(BM_LayOutPage)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A typed page (every glyph shown) drawn into the frame.
void BM_DrawTypedPage(benchmark::State& state) {
  if (!PrepareText()) {
    state.SkipWithError("no Japanese font installed");
    return;
  }
  LayOutPage(false);
  FinishTyping();
  for (auto _ : state) {
    DrawMessageText(255);
    benchmark::DoNotOptimize(platform::Frame().pixels.data());
  }
  CloseMessagePage();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawTypedPage)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvo
