// The gallery against a memcpy of a 1280 x 720 frame (x_memcpy): the
// start-up walk over a "_view" of 2000 pictures (40 pages of 50 entries),
// the opening parse of one of its views with every entry's state, and a page
// of 12 thumbnails composed and drawn. Items are pictures walked.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_support.h"
#include "gallery/gallery.h"
#include "platform/render/draw.h"
#include "platform/render/soft_image.h"
#include "script/image/image.h"
#include "script/upcalls.h"
#include "state/engine/global.h"

namespace {

using namespace orvo;

// Lays out one view with content, number 1, behind a bare VIEW_0. Its header names the one-letter
// pictures and the thumbnail size, twelve numbered positions follow, then 40 braced pages of 50
// entries: the 2000 pictures counted as items.
std::vector<std::string> BigView() {
  std::vector<std::string> lines = {":VIEW_0", "}",         ":VIEW_1", "{",
                                    "TYPE:0",  "GRA:B,C,H", "SET:40",  "THM_SIZE:160,120"};
  // Four columns 300 apart and three rows 200 apart: e = 11 gives "12:940,440", whose thumbnail
  // ends at 1100, 560, still inside the frame.
  for (int e = 0; e < 12; ++e)
    lines.push_back(std::to_string(e + 1) + ":" + std::to_string(40 + (e % 4) * 300) + "," +
                    std::to_string(40 + (e / 4) * 200));
  lines.push_back("}");
  for (int s = 0; s < 40; ++s) {
    lines.push_back("{");
    // Numbering runs on across pages, so no name repeats: s = 2, e = 3 gives "0:T103,EV103".
    for (int e = 0; e < 50; ++e)
      lines.push_back("0:T" + std::to_string(s * 50 + e) + ",EV" + std::to_string(s * 50 + e));
    lines.push_back("}");
  }
  return lines;
}

const std::vector<std::string> kLines = BigView();

void BM_StartupWalk(benchmark::State& state) {
  bench::RunAgainstMemcpy(state, [] { benchmark::DoNotOptimize(WalkGalleryPictures(kLines)); });
  state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_StartupWalk)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_OpeningParse(benchmark::State& state) {
  // Done once outside the timed body, which then holds the parse alone.
  SetGalleryPictures(WalkGalleryPictures(kLines));
  GalleryViewRecord view;
  bench::RunAgainstMemcpy(state, [&] { benchmark::DoNotOptimize(ParseView(kLines, 1, view, {})); });
  state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_OpeningParse)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Ignores the name asked for and fills the slot from memory, so no file is read.
bool Serve(std::string_view, int slot) {
  ScriptSlots[static_cast<size_t>(slot)].strings = kLines;
  return true;
}

// The name's length decides the size: B, C or H gets a whole frame, a longer name such as EV0 a
// picture of the THM_SIZE above.
int Picture(std::string_view name) {
  const bool page = name.size() == 1;
  return platform::AdoptSoftImage(page ? bench::Gradient(bench::kW, bench::kH)
                                       : bench::Gradient(160, 120, true));
}

void BM_PageOfTwelveThumbnails(benchmark::State& state) {
  AllocateScriptSlots();
  platform::SetFrameSize(bench::kW, bench::kH);
  ScreenInfo.gameWidth = bench::kW, ScreenInfo.gameHeight = bench::kH;
  SetGalleryPictures(WalkGalleryPictures(kLines));
  // Goes over the list installed just above, so the order of these two lines matters.
  for (const std::string& p : GalleryPictures()) RecordSeenPicture(p);
  ScriptUpcalls.loadScript = &Serve;
  GalleryPictureSource = &Picture;
  OpenGallery(1);
  bench::RunAgainstMemcpy(state, [] {
    BuildGalleryPage();
    DrawGallery();
  });
  DiscardGallery();
}
BENCHMARK(BM_PageOfTwelveThumbnails)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
