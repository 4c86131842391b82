#pragma once
// The image store: every picture of the scene is loaded by name through it.
// It keeps up to 50 soft images within a memory budget, applies the colour
// filter and the negative (S colourFilter, colourNegative) as pictures are loaded,
// and under it sit the three aging caches of image handles (bodies, set
// parts, background-set parts). Also the costume substitution of names.
//
// Soft-image and image handles are generational (platform/handle_table.h):
// a handle kept after the store or a cache released its picture finds
// nothing, and comparing two handles tells whether they are the same
// picture. Cache entries carry a generation of their own as well, bumped
// whenever the entry's picture goes or changes, so that a sprite slot can
// tell that the entry it points at now holds something else.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace orvo {

inline constexpr int kStoreEntryCount = 50;
inline constexpr int kStoreBudgetKb = 40000;
inline constexpr int kStoreReducedBudgetKb = 20000;
inline constexpr int kBodyCacheSize = 40;
inline constexpr int kPartCacheSize = 40;
inline constexpr int kBgPartCacheSize = 10;
// Ages given on a load or hit; drawing sets drawn entries to the refresh
// ages, a reload after a failed draw to kReloadAge.
inline constexpr int kBodyAge = 10;
inline constexpr int kPartAge = 39;
inline constexpr int kBgPartAge = 10;
inline constexpr int kBodyDrawnAge = 4;
inline constexpr int kPartDrawnAge = 8;
inline constexpr int kReloadAge = 9;
// The name a filtered or inverted picture gets, so that no load finds it.
inline constexpr std::string_view kFilteredName = "$$$$$";

// Report texts in CP932.
namespace PictureMessage {
// エンジンの設計ミス
inline constexpr std::string_view kDesignFault =
    "\x83\x47\x83\x93\x83\x57\x83\x93\x82\xCC\x90\xDD\x8C\x76\x83\x7E\x83\x58";
// 描画リトライ:
inline constexpr std::string_view kDrawRetry = "\x95\x60\x89\xE6\x83\x8A\x83\x67\x83\x89\x83\x43:";
// 描画エラー:
inline constexpr std::string_view kDrawError = "\x95\x60\x89\xE6\x83\x47\x83\x89\x81\x5B:";
}  // namespace PictureMessage

// "GRA:" + name + " がない".
std::string MissingPictureMessage(std::string_view name);

struct StoreEntry {
  std::string name;
  int softImage = -1;
  int sizeKb = 0;  // width * height * 4 >> 10
  int width = 0, height = 0;
};

struct ImageStoreRecord {
  std::array<StoreEntry, kStoreEntryCount> entries{};
  int totalKb = 0;
  int count = 0;  // entries 0..count-1 are searched
  int next = 0;   // the entry the next load writes
  int32_t filterSeen = 0, negativeSeen = 0;
  bool reducedMemory = false;  // the configuration's reduced-memory option
};
extern ImageStoreRecord ImageStore;

struct CacheEntry {
  std::string name;
  int image = -1;      // image handle
  int softImage = -1;  // the store's soft image it was made from
  int width = 0, height = 0;
  int age = 0;  // 0: free
  int partX = 0, partY = 0;
  uint32_t generation = 0;
};

extern std::array<CacheEntry, kBodyCacheSize> BodyCache;
extern std::array<CacheEntry, kPartCacheSize> PartCache;
extern std::array<CacheEntry, kBgPartCacheSize> BgPartCache;

struct StoreImage {
  int softImage = -1;
  int width = 0, height = 0;
};

// Where the store reads pictures: by default resource loading (LoadImage of
// archive/file.h). Tests put their own source here; the source returns a
// new soft-image handle that the store then owns, or -1.
extern std::function<int(std::string_view name)> StoreImageSource;

// Load image (name): the soft image, from the store or freshly loaded,
// filtered and counted against the budget. A missing picture reports
// "GRA:" + name + " がない" and gives softImage -1. An empty name empties
// the store.
[[nodiscard]] StoreImage LoadStoreImage(std::string_view name);
// Releases every soft image of the store and empties it.
void EmptyImageStore();
// True when the filter or the negative differ from what the store last saw.
bool ColourSettingsChanged();

// Cache lookups: the entry index, or -1 (the store reported why). An empty
// name clears the cache and gives -1.
[[nodiscard]] int BodyLookup(std::string_view name);
[[nodiscard]] int PartLookup(std::string_view name);
[[nodiscard]] int BgPartLookup(std::string_view name);
void ClearBodyCache();
void ClearPartCache();
void ClearBgPartCache();

// After a failed draw of a cache entry's picture: reports "描画リトライ:" +
// its name, loads it again through the store, stores the new soft image and
// size with age kReloadAge and makes a new image handle. False (nothing
// else done) for an entry without a name; false also when the load fails.
[[nodiscard]] bool ReloadCacheEntry(CacheEntry& entry);

// Costume substitution: the name upper-cased, with the body variant of the
// first selected costume key it contains replaced by the selected variant.
std::string SubstituteName(std::string_view name);

// Drops every image handle of the three caches (names and ages go too).
// Part of the rebuild after the platform lost its images.
void EmptyImageCaches();

}  // namespace orvo
