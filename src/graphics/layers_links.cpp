// Links from the layers to the image store, the set lists and the sprite
// slots. Until those modules are in the build, the small stand-ins here do
// their part: a name-keyed picture list over LoadImage, set lists filled by
// whoever expands the definitions, and an empty sprite layer.
#include <algorithm>
#include <array>
#include <deque>

#include "archive/file.h"
#include "graphics/layers_internal.h"
#include "graphics/transition.h"
#include "platform/draw.h"
#include "platform/ov_archive.h"
#include "platform/soft_image.h"
#include "script/script_error.h"

namespace orvo::layers {

namespace {

// The store owns softImage and deletes it on eviction or in ClearPictures; callers only borrow the
// handle and must not release it.
struct StoredPicture {
  std::string name;
  int softImage = -1;
};

// The store keeps at most this many pictures; the oldest goes first.
constexpr size_t kStoreEntries = 50;
// Kept in load order. A hit does not move its entry, so a picture in frequent use is evicted as
// early as any other.
std::deque<StoredPicture> store;

// Flat lists: a line beginning with "#" names a set, and the lines up to the next such line are
// its members.
std::vector<std::string> bgSets, spriteSets;

// CP932 "描画リトライ:".
constexpr std::string_view kDrawRetry =
    "\x95\x60\x89\xE6\x83\x8A\x83g\x83\x89\x83"
    "C:";

// A part's age drops by one at each lookup with a name and returns to 10 when that part is the one
// found. Age 0 marks a free slot.
constexpr int kBgPartAge = 10;
constexpr int kRetryAge = 9;
std::array<BgPart, 10> bgParts{};

}  // namespace

// Names are matched in upper case. On failure -1 is returned and width and height stay untouched;
// an empty name fails without a report.
int LoadPicture(std::string_view name, int* width, int* height) {
  const std::string upper = platform::UpperCaseCp932(name);
  int handle = -1;
  for (const StoredPicture& p : store) {
    // An entry whose soft image no longer exists is no hit, so the picture is loaded again.
    if (p.name == upper && platform::GetSoftImage(p.softImage)) {
      handle = p.softImage;
      break;
    }
  }
  if (handle < 0 && !upper.empty()) {
    handle = LoadImage(upper);
    if (handle >= 0) {
      // Room is made only after a successful load, so a missing file costs no stored picture.
      if (store.size() >= kStoreEntries) {
        platform::DeleteSoftImage(store.front().softImage);
        store.pop_front();
      }
      store.push_back({upper, handle});
    }
  }
  if (handle < 0) {
    if (!upper.empty()) ReportMissing(upper);
    return -1;
  }
  const platform::SoftImage* image = platform::GetSoftImage(handle);
  if (width) *width = image->width;
  if (height) *height = image->height;
  return handle;
}

void ClearPictures() {
  for (const StoredPicture& p : store) platform::DeleteSoftImage(p.softImage);
  store.clear();
}

std::string SubstituteName(std::string_view name) { return platform::UpperCaseCp932(name); }

std::vector<std::string>& BgSetLines() { return bgSets; }
std::vector<std::string>& SpriteSetLines() { return spriteSets; }

// The name must match exactly, "#" included. Empty lines are skipped and do not count towards
// maxLines: "#A", "x", "", "y", "#B" with a limit of 2 gives x and y. A set without members still
// returns true.
bool FindSetMembers(const std::vector<std::string>& list, std::string_view name, int maxLines,
                    std::vector<std::string>* members) {
  members->clear();
  const auto at = std::find(list.begin(), list.end(), name);
  if (at == list.end()) return false;
  for (auto it = at + 1; it != list.end() && static_cast<int>(members->size()) < maxLines; ++it) {
    if (it->empty()) continue;
    if ((*it)[0] == '#') break;
    members->push_back(*it);
  }
  return true;
}

void ClearBgParts() {
  for (BgPart& p : bgParts) {
    if (p.age != 0) ReleaseImage(&p.image);
    p = BgPart{};
  }
}

// Ages all parts, then looks for the name. Ten new names in a row fill the slots with ages 1 to
// 10; the eleventh frees the first slot and takes it.
int BgPartLookup(std::string_view name) {
  if (name.empty()) {
    ClearBgParts();
    return -1;
  }
  for (BgPart& p : bgParts) {
    if (p.age == 0) continue;
    if (--p.age == 0) {
      ReleaseImage(&p.image);
      p.name.clear();
    }
  }
  // Starting above the highest age lets any slot qualify. Free slots have age 0 and so win over
  // parts in use.
  int victim = 0, lowest = 100;
  for (size_t i = 0; i < bgParts.size(); ++i) {
    if (bgParts[i].age != 0 && bgParts[i].name == name) {
      bgParts[i].age = kBgPartAge;
      return static_cast<int>(i);
    }
    if (bgParts[i].age < lowest) {
      lowest = bgParts[i].age;
      victim = static_cast<int>(i);
    }
  }
  int w = 0, h = 0;
  const int soft = LoadPicture(name, &w, &h);
  // The victim is still untouched here, so a failed load does not cost a cached part.
  if (soft < 0) return -1;
  BgPart& p = bgParts[static_cast<size_t>(victim)];
  ReleaseImage(&p.image);
  p.name = std::string(name);
  p.softImage = soft;
  p.image = platform::MakeImageHandle(soft);
  p.width = w;
  p.height = h;
  p.age = kBgPartAge;
  p.partX = p.partY = 0;
  return victim;
}

BgPart* BgPartAt(int index) {
  if (index < 0 || index >= static_cast<int>(bgParts.size())) return nullptr;
  return &bgParts[static_cast<size_t>(index)];
}

// Makes the image again in the same slot. The old handle goes only once the picture is found, and
// partX and partY stay, so the part is redrawn in its place.
bool ReloadBgPart(int index) {
  BgPart* p = BgPartAt(index);
  if (!p || p->name.empty()) return false;
  ReportScriptError(std::string(kDrawRetry) + p->name);
  int w = 0, h = 0;
  const int soft = LoadPicture(p->name, &w, &h);
  if (soft < 0) return false;
  ReleaseImage(&p->image);
  p->softImage = soft;
  p->width = w;
  p->height = h;
  p->age = kRetryAge;
  p->image = platform::MakeImageHandle(soft);
  return p->image >= 0;
}

int LineUpCount() { return 0; }

void ClearSprites(int t) { ApplyTransition(t); }

}  // namespace orvo::layers
