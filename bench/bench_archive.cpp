// Packed-image decoding against PNG decoding of the same picture, packing
// speed, and name lookup in a large catalog.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>

#include "../tests/archive/fixtures.h"
#include "archive/file.h"
#include "archive/packed_image.h"
#include "platform/files/ov_archive.h"
#include "platform/render/soft_image.h"

namespace orvo {
namespace {

// A 1280 × 720 picture with a gradient sky, solid shapes, a noisy patch and a
// disc with soft alpha edges.
const platform::SoftImage& Picture() {
  // Built on the first call and kept until the program ends, so the packed and PNG benchmarks all
  // work on identical pixels.
  static const platform::SoftImage image = test::MakePicture(test::Picture::Mixed, 1280, 720, 3);
  return image;
}

// The packed form of Picture(), encoded once with the default options. An encoding error is
// printed and the run goes on, with whatever the encoder left in the vector.
const std::vector<uint8_t>& PackedPicture() {
  static const std::vector<uint8_t> entry = [] {
    std::vector<uint8_t> out;
    std::string error;
    if (!EncodePackedImage(Picture(), &out, &error)) std::fprintf(stderr, "%s\n", error.c_str());
    return out;
  }();
  return entry;
}

// The PNG form of the same picture, also made once. Here a failed encode stops the whole program.
const std::vector<uint8_t>& PngPicture() {
  static const std::vector<uint8_t> png = [] {
    std::vector<uint8_t> out;
    if (!platform::EncodePng(Picture(), &out)) std::abort();
    return out;
  }();
  return png;
}

void DecodePacked(benchmark::State& state) {
  // Fetched before the loop, so the one-time encoding stays out of the decode time.
  const auto& entry = PackedPicture();
  for (auto _ : state) {
    // A new image each time round, so allocating its pixels counts as part of the decode, as it
    // does in DecodePng.
    platform::SoftImage image;
    std::string error;
    if (!DecodePackedImage(entry, &image, &error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(image.pixels.data());
  }
  // Counts decoded pixels, 1280 * 720 * 4 = 3686400 bytes an iteration, not the entry's size, so
  // the rate compares directly with the PNG one. The cast comes first because 583 iterations would
  // already overflow a 32-bit int.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1280 * 720 * 4);
  state.counters["entry_bytes"] = static_cast<double>(entry.size());
  // Shows the entry's byte at index 2; an entry of two bytes or fewer reports 0 instead of being
  // read past its end.
  state.counters["flags"] = entry.size() > 2 ? entry[2] : 0;
}
BENCHMARK(DecodePacked)->Name("PackedImage/Decode1280x720")->Unit(benchmark::kMicrosecond);

void DecodePng(benchmark::State& state) {
  const auto& png = PngPicture();
  for (auto _ : state) {
    platform::SoftImage image;
    if (!platform::DecodeImageFile(png, &image)) state.SkipWithError("PNG decode failed");
    benchmark::DoNotOptimize(image.pixels.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1280 * 720 * 4);
  state.counters["png_bytes"] = static_cast<double>(png.size());
}
BENCHMARK(DecodePng)->Name("Png/Decode1280x720")->Unit(benchmark::kMicrosecond);

void EncodePacked(benchmark::State& state) {
  // The first field takes the effort from the Arg values registered below (0, 1 and 2); the second
  // stays at -1 in all three runs.
  const PackedImageOptions options{static_cast<int>(state.range(0)), -1};
  // Lives outside the loop because each output vector dies with its iteration; the counter shows
  // the size from the last one.
  size_t size = 0;
  for (auto _ : state) {
    std::vector<uint8_t> out;
    std::string error;
    if (!EncodePackedImage(Picture(), &out, &error, options)) state.SkipWithError(error.c_str());
    size = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1280 * 720 * 4);
  state.counters["entry_bytes"] = static_cast<double>(size);
}
BENCHMARK(EncodePacked)
    ->Name("PackedImage/Encode1280x720")
    ->ArgName("effort")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);

void EncodePngBench(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<uint8_t> out;
    if (!platform::EncodePng(Picture(), &out)) state.SkipWithError("PNG encode failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1280 * 720 * 4);
}
BENCHMARK(EncodePngBench)->Name("Png/Encode1280x720")->Unit(benchmark::kMillisecond);

// A catalog of 20000 entries, as a large image archive set would hold.
struct BigCatalog {
  Catalog catalog;
  std::vector<std::string> queries;  // upper-cased; every 8th one is absent
};

const BigCatalog& Big() {
  static const BigCatalog big = [] {
    BigCatalog b;
    char name[32];
    for (int i = 0; i < 20000; ++i) {
      // For i = 7301 this gives "ev301_v7301": 7301 % 500 is 301 and 7301 % 26 is 21, the letter
      // v. The trailing number is i itself, so no two names are equal. From 10000 on it has five
      // digits, at most 12 characters in all.
      std::snprintf(name, sizeof name, "ev%03d_%c%04d", i % 500, 'a' + i % 26, i);
      b.catalog.names.push_back(platform::UpperCaseCp932(name));
      b.catalog.offsets.push_back(static_cast<uint32_t>(i) * 1000);
      b.catalog.lengths.push_back(1000);
    }
    // Runs after the last name is added, so that the index covers the full list.
    b.catalog.BuildIndex();
    // A fixed seed gives the same queries in every run, which keeps timings comparable.
    std::mt19937 rng(5);
    // 4096 is a power of two, so the lookup loops can wrap around the queries with "& 4095"
    // instead of a division. Change both together.
    for (int i = 0; i < 4096; ++i) {
      const int k = static_cast<int>(rng() % 20000);
      std::snprintf(name, sizeof name, "ev%03d_%c%04d", k % 500, 'a' + k % 26, k);
      std::string q = platform::UpperCaseCp932(name);
      // Every catalog name ends in a digit, so a trailing X is certain to miss: "EV301_V7301X" is
      // in no entry. That makes 512 misses in 4096 queries.
      if (i % 8 == 7) q += "X";
      b.queries.push_back(q);
    }
    return b;
  }();
  return big;
}

void CatalogLookup(benchmark::State& state) {
  const BigCatalog& big = Big();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(big.catalog.Find(big.queries[i++ & 4095]));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(CatalogLookup)->Name("Catalog/Find20000");

// The same lookup with an upper-casing of the requested name, as LoadImage does.
void CatalogLookupWithUpperCase(benchmark::State& state) {
  const BigCatalog& big = Big();
  // Lower-case copies are made before timing, so the upper-casing in the loop has letters to
  // change. The queries are plain ASCII, which is why a byte-wise conversion is enough here.
  std::vector<std::string> lower;
  for (const auto& q : big.queries) {
    std::string l = q;
    for (char& c : l)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    lower.push_back(l);
  }
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(big.catalog.Find(platform::UpperCaseCp932(lower[i++ & 4095])));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(CatalogLookupWithUpperCase)->Name("Catalog/UpperCaseAndFind20000");

// The list search the original lookup made, for comparison.
void CatalogLinearLookup(benchmark::State& state) {
  const BigCatalog& big = Big();
  // Names, queries and their order match CatalogLookup; the empty index passed here is the
  // difference being measured.
  const platform::NameIndex none;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        platform::FindInNameIndex(big.catalog.names, none, big.queries[i++ & 4095]));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(CatalogLinearLookup)->Name("Catalog/LinearFind20000");

void CatalogParse(benchmark::State& state) {
  std::vector<test::FixtureEntry> entries;
  // Entries carry no data, so the archive is little more than its 20000 names and the time goes to
  // the catalog.
  for (const std::string& n : Big().catalog.names) entries.push_back({n, {}});
  const std::vector<uint8_t> file = test::MakeArchive("OVN1", entries, 8);
  for (auto _ : state) {
    platform::OvCatalog parsed;
    std::string error;
    if (!platform::ParseOvCatalog(file, 8, file.size(), &parsed, &error))
      state.SkipWithError(error.c_str());
    // Parsing and filling both start from empty objects each time, so nothing carries over from
    // the previous iteration.
    Catalog catalog;
    FillCatalog(parsed, &catalog);
    benchmark::DoNotOptimize(catalog.index.data());
  }
}
BENCHMARK(CatalogParse)->Name("Catalog/ParseAndIndex20000")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvo
