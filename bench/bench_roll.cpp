// A staff-roll frame at 1280 x 720: its step and its composition (two
// backgrounds cross-fading, the screen's 28 credit slots each holding a
// line of 300 x 44), shown as x_memcpy: its time over that of a memcpy of
// the frame's bytes, timed in alternation with it.
#include <benchmark/benchmark.h>

#include "bench_support.h"

#include <string>

#include "graphics/image_store.h"
#include "platform/render/draw.h"
#include "platform/render/soft_image.h"
#include "sequences/roll.h"
#include "state/engine/global.h"

namespace orvo {
namespace {

void SetUpRoll() {
  platform::SetFrameSize(bench::kW, bench::kH);
  ScreenInfo.gameWidth = bench::kW;
  ScreenInfo.gameHeight = bench::kH;
  StoreImageSource = [](std::string_view) {
    return platform::AdoptSoftImage(bench::Gradient(bench::kW, bench::kH));
  };
  StartRoll(640, 750, 40);
  RollBackgroundImage("A");
  for (int i = 0; i < 200; ++i) RollStep();
  RollBackgroundImage("B");
  for (int i = 0; i < 100; ++i) RollStep();
  int n = 0;
  for (CreditSlot& slot : StaffRoll.slots) {
    slot.picture.softImage = platform::AdoptSoftImage(bench::Gradient(300, 44, true));
    slot.picture.image = platform::MakeImageHandle(slot.picture.softImage);
    slot.text = "LINE";
    slot.x = 490;
    slot.life = 600 - 21 * n++;
    slot.alpha = 200;
  }
}

void BM_StaffRollFrame(benchmark::State& state) {
  SetUpRoll();
  bench::RunAgainstMemcpy(state, [] {
    RollStep();
    for (CreditSlot& slot : StaffRoll.slots)
      if (slot.life < 16) slot.life = 600;
    benchmark::DoNotOptimize(DrawRoll());
  });
  AbortRoll();
}
BENCHMARK(BM_StaffRollFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvo
