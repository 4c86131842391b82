// The image store, its colour filter and the aging caches.
#include "graphics/image_store.h"

#include <algorithm>
#include <span>

#include "archive/file.h"
#include "graphics/sets.h"
#include "platform/files/ov_archive.h"
#include "platform/render/draw.h"
#include "platform/render/soft_image.h"
#include "script/script_error.h"
#include "state/engine/global.h"

namespace orvo {

ImageStoreRecord ImageStore;
std::array<CacheEntry, kBodyCacheSize> BodyCache;
std::array<CacheEntry, kPartCacheSize> PartCache;
std::array<CacheEntry, kBgPartCacheSize> BgPartCache;
std::function<int(std::string_view name)> StoreImageSource;

namespace {

int Budget() { return ImageStore.reducedMemory ? kStoreReducedBudgetKb : kStoreBudgetKb; }

// The product is taken in 64 bits so that large dimensions cannot overflow before the shift. The
// result rounds down: 800 x 600 gives 1920000 bytes, which is 1875.
int SizeKb(int width, int height) {
  return static_cast<int>((static_cast<int64_t>(width) * height * 4) >> 10);
}

// The filter works on the three colour bytes c0, c1, c2 in memory order
// (blue, green, red); alpha stays.
uint32_t FilterPixel(uint32_t p, int32_t filter) {
  const uint32_t f[3] = {static_cast<uint32_t>(filter) & 0xFF,
                         (static_cast<uint32_t>(filter) >> 8) & 0xFF,
                         (static_cast<uint32_t>(filter) >> 16) & 0xFF};
  uint32_t c[3] = {p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF};
  // Bits 24 to 26 choose the mode. Mode 0 averages the pixel to grey and tints it, mode 1 scales
  // each channel by its own filter byte, and other values leave the colours alone. Channels 30,
  // 60, 90 in mode 0 average to 60, and a filter byte of 128 then gives 60 * 128 / 256 = 30. A
  // byte of 255 still darkens slightly, 60 becoming 59.
  const int kind = (filter >> 24) & 7;
  if (kind == 0) {
    const uint32_t grey = (c[0] + c[1] + c[2]) / 3;
    for (int i = 0; i < 3; ++i) c[i] = grey * f[i] / 256;
  } else if (kind == 1) {
    for (int i = 0; i < 3; ++i) c[i] = c[i] * f[i] / 256;
  }
  return (p & 0xFF000000u) | (c[2] << 16) | (c[1] << 8) | c[0];
}

template <typename Fn>
void ForEachColour(platform::SoftImage& image, Fn fn) {
  for (uint32_t& p : image.pixels) p = fn(p);
  if (image.paletted)
    for (uint32_t& p : image.palette) p = fn(p);
}

// Drops the entry at next, or entry 0 when next stands at the end, and closes the gap so that
// 0..count-1 stays contiguous. The count must be above zero, because the last slot is addressed as
// count - 1.
void EvictOne() {
  ImageStoreRecord& s = ImageStore;
  const int victim = s.next < s.count ? s.next : 0;
  StoreEntry& v = s.entries[static_cast<size_t>(victim)];
  platform::DeleteSoftImage(v.softImage);
  s.totalKb -= v.sizeKb;
  for (int i = victim; i + 1 < s.count; ++i)
    s.entries[static_cast<size_t>(i)] = std::move(s.entries[static_cast<size_t>(i) + 1]);
  // Moving an entry only copies its integer handle, so without this reset the last slot would name
  // the same soft image as its neighbour and a later release would hit it twice.
  s.entries[static_cast<size_t>(s.count) - 1] = {};
  --s.count;
  if (s.next > s.count) s.next = s.count;
}

// Leaves the age to the caller: the aging loops arrive here with it already at 0, and ClearCache
// sets it afterwards.
void Release(CacheEntry& e) {
  platform::DeleteImageHandle(e.image);
  e.image = -1;
  e.name.clear();
  ++e.generation;
}

void ClearCache(std::span<CacheEntry> cache) {
  for (CacheEntry& e : cache) {
    // Slots that hold nothing are skipped, so their generation does not move when a cache is
    // cleared repeatedly.
    if (e.age != 0 || e.image >= 0 || !e.name.empty()) Release(e);
    e.age = 0;
    e.softImage = -1;
  }
}

// The cache owns the image handle it makes here, while softImage is only a note of the store's
// handle and is never deleted through the cache.
void Fill(CacheEntry& e, const std::string& upperName, const StoreImage& picture, int age) {
  platform::DeleteImageHandle(e.image);
  e.image = platform::MakeImageHandle(picture.softImage);
  e.name = upperName;
  e.softImage = picture.softImage;
  e.width = picture.width;
  e.height = picture.height;
  e.age = age;
  e.partX = e.partY = 0;
  ++e.generation;
}

// Bodies and background parts: a miss replaces the first entry of the
// lowest age.
int AgingLookup(std::span<CacheEntry> cache, int age, std::string_view name) {
  if (name.empty()) {
    ClearCache(cache);
    return -1;
  }
  // Aging comes before the search, so an entry can expire in the very lookup that asks for it and
  // is then loaded again. An entry given age 10 and not touched since is released by the tenth
  // lookup after it.
  for (CacheEntry& e : cache)
    if (e.age != 0 && --e.age == 0) Release(e);
  const std::string upper = platform::UpperCaseCp932(name);
  int victim = 0;
  // The start value lies above the ages given to entries, so the first slot becomes a candidate at
  // once. Free slots have age 0 and win over live ones, and the strict comparison below keeps the
  // first of equals.
  int lowest = 100;
  for (size_t i = 0; i < cache.size(); ++i) {
    CacheEntry& e = cache[i];
    if (e.age != 0 && e.name == upper) {
      e.age = age;
      return static_cast<int>(i);
    }
    if (e.age < lowest) {
      lowest = e.age;
      victim = static_cast<int>(i);
    }
  }
  const StoreImage picture = LoadStoreImage(name);
  // The victim is overwritten only after a successful load, so a missing picture does not push out
  // a live entry.
  if (picture.softImage < 0) return -1;
  Fill(cache[static_cast<size_t>(victim)], upper, picture, age);
  return victim;
}

std::string CostumeRangeMessage(int key, int32_t selector) {
  return "S" + std::to_string(S::CostumeSelector(key)) + " = " + std::to_string(selector) +
         ": no such costume variant";
}

}  // namespace

std::string MissingPictureMessage(std::string_view name) {
  return "GRA:" + std::string(name) + std::string(ScriptMessage::kMissingTail);
}

void EmptyImageStore() {
  ImageStoreRecord& s = ImageStore;
  for (StoreEntry& e : s.entries) {
    platform::DeleteSoftImage(e.softImage);
    e = {};
  }
  s.totalKb = s.count = s.next = 0;
}

bool ColourSettingsChanged() {
  return SystemFlags[S::colourFilter] != ImageStore.filterSeen ||
         SystemFlags[S::colourNegative] != ImageStore.negativeSeen;
}

StoreImage LoadStoreImage(std::string_view name) {
  ImageStoreRecord& s = ImageStore;
  const int32_t filter = SystemFlags[S::colourFilter];
  const int32_t negative = SystemFlags[S::colourNegative];
  // Stored pictures have the old filter baked into their pixels and the cached image handles were
  // made from them, so both levels are dropped together before anything is searched or loaded.
  if (ColourSettingsChanged()) {
    s.filterSeen = filter;
    s.negativeSeen = negative;
    EmptyImageStore();
    ClearPartCache();
    ClearBgPartCache();
    ClearBodyCache();
  }
  if (name.empty()) {
    EmptyImageStore();
    return {};
  }
  const std::string upper = platform::UpperCaseCp932(name);
  if (filter == 0 || (negative & 1) != 0) {
    for (int i = 0; i < s.count; ++i) {
      const StoreEntry& e = s.entries[static_cast<size_t>(i)];
      if (e.softImage >= 0 && e.name == upper) return {e.softImage, e.width, e.height};
    }
  }
  while ((s.totalKb > Budget() || s.count >= kStoreEntryCount) && s.count > 0) EvictOne();

  const int handle = StoreImageSource ? StoreImageSource(name) : LoadImage(name);
  platform::SoftImage* image = platform::GetSoftImage(handle);
  // Eviction has already run at this point, so a picture that turns out to be missing can still
  // cost the store some entries.
  if (!image) {
    ReportScriptError(MissingPictureMessage(name));
    return {};
  }
  // The filter goes first and the negative second, and the order matters. In mode 1 with a filter
  // byte of 128, a channel of 200 becomes 100 and then 155; inverted first it would become 55 and
  // then 27.
  if (filter != 0) ForEachColour(*image, [filter](uint32_t p) { return FilterPixel(p, filter); });
  if ((negative & 1) != 0) ForEachColour(*image, [](uint32_t p) { return p ^ 0x00FFFFFFu; });

  if (s.next < 0 || s.next > s.count) s.next = s.count;
  StoreEntry& e = s.entries[static_cast<size_t>(s.next)];
  // A slot still in use gives back its soft image and its size before it is overwritten, which
  // keeps totalKb equal to the sum over the held entries.
  if (e.softImage >= 0) {
    platform::DeleteSoftImage(e.softImage);
    s.totalKb -= e.sizeKb;
  }
  e.name = filter != 0 || negative != 0 ? std::string(kFilteredName) : upper;
  e.softImage = handle;
  e.width = image->width;
  e.height = image->height;
  e.sizeKb = SizeKb(e.width, e.height);
  s.totalKb += e.sizeKb;
  // Writing at the end extends the searched range, and filling slot 49 wraps next to 0. Replacing
  // an entry inside the range only moves next forward.
  if (s.next == s.count) {
    ++s.count;
    if (++s.next >= kStoreEntryCount) s.next = 0;
  } else {
    ++s.next;
  }
  return {handle, image->width, image->height};
}

int BodyLookup(std::string_view name) { return AgingLookup(BodyCache, kBodyAge, name); }
int BgPartLookup(std::string_view name) { return AgingLookup(BgPartCache, kBgPartAge, name); }

// Unlike AgingLookup, this never displaces a live entry. With age 39, lookups alone leave at most
// 38 entries live after the aging pass, so a slot is free unless ages are also refreshed
// elsewhere.
int PartLookup(std::string_view name) {
  if (name.empty()) {
    ClearPartCache();
    return -1;
  }
  int free = -1;
  for (size_t i = 0; i < PartCache.size(); ++i) {
    CacheEntry& e = PartCache[i];
    if (e.age != 0 && --e.age == 0) Release(e);
    if (e.age == 0 && free < 0) free = static_cast<int>(i);
  }
  // The free slot is demanded before the name is searched, so a cache full of live parts gives -1
  // even for a name it holds.
  if (free < 0) {
    ReportScriptError(PictureMessage::kDesignFault);
    return -1;
  }
  const std::string upper = platform::UpperCaseCp932(name);
  for (size_t i = 0; i < PartCache.size(); ++i) {
    CacheEntry& e = PartCache[i];
    if (e.age != 0 && e.name == upper) {
      e.age = kPartAge;
      return static_cast<int>(i);
    }
  }
  const StoreImage picture = LoadStoreImage(name);
  if (picture.softImage < 0) return -1;
  Fill(PartCache[static_cast<size_t>(free)], upper, picture, kPartAge);
  return free;
}

void ClearBodyCache() { ClearCache(BodyCache); }
void ClearPartCache() { ClearCache(PartCache); }
void ClearBgPartCache() { ClearCache(BgPartCache); }

void EmptyImageCaches() {
  ClearPartCache();
  ClearBgPartCache();
  ClearBodyCache();
}

bool ReloadCacheEntry(CacheEntry& entry) {
  if (entry.name.empty()) return false;
  ReportScriptError(std::string(PictureMessage::kDrawRetry) + entry.name);
  // The copy is needed because LoadStoreImage clears the caches when the colour settings have
  // changed, which would empty entry.name while it is still being read.
  const std::string name = entry.name;
  const StoreImage picture = LoadStoreImage(name);
  if (picture.softImage < 0) return false;
  // The old handle goes only once the new picture is there. The generation is not bumped here,
  // since the entry is being given the same picture again.
  platform::DeleteImageHandle(entry.image);
  entry.image = platform::MakeImageHandle(picture.softImage);
  entry.softImage = picture.softImage;
  entry.width = picture.width;
  entry.height = picture.height;
  entry.age = kReloadAge;
  return entry.image >= 0;
}

// For a key "#AY" with variants "A" and "B" and selector 2, the name "#aya1" is upper-cased to
// "#AYA1" and returned as "#AYB1". Selector 0 switches a key off.
std::string SubstituteName(std::string_view name) {
  std::string upper = platform::UpperCaseCp932(name);
  if (upper.empty()) return upper;
  const int keys = std::min(static_cast<int>(CostumeTable.size()), kMaxCostumeKeys);
  for (int k = 0; k < keys; ++k) {
    const int32_t selector = SystemFlags[S::CostumeSelector(k)];
    const CostumeKey& key = CostumeTable[static_cast<size_t>(k)];
    if (selector == 0 || upper.find(key.key) == std::string::npos) continue;
    // The variant is the body name written right after the key ("#AY" +
    // "A" + face "1"), so a face or part name equal to a variant, or a
    // variant letter inside the key itself, is never taken for it.
    for (const std::string& variant : key.variants) {
      if (variant.empty()) continue;
      // Variants are tried in table order and the first match wins, so a variant that is the
      // beginning of another takes its names if it is listed earlier.
      const size_t at = upper.find(key.key + variant);
      if (at == std::string::npos) continue;
      // The selector is checked only after a variant has matched, so a bad one is reported just
      // for names it would have changed.
      if (selector < 1 || static_cast<size_t>(selector) > key.variants.size()) {
        ReportScriptError(CostumeRangeMessage(k, selector));
        return upper;
      }
      upper.replace(at + key.key.size(), variant.size(),
                    key.variants[static_cast<size_t>(selector) - 1]);
      return upper;
    }
    // The first active key found in the name settles the matter: later keys are not tried even
    // when none of its variants matched.
    return upper;
  }
  return upper;
}

}  // namespace orvo
