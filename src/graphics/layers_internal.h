#pragma once
// What the layer modules share: the links to the image store, the set lists
// and the sprite slots (each one small function, so that the module behind
// it can change without touching the layers), and common helpers.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvo::layers {

// --- Links ---

// A picture through the image store: the store's soft image (not ours to
// release) and its size, or -1 after reporting "GRA:" + name + " がない".
int LoadPicture(std::string_view name, int* width = nullptr, int* height = nullptr);
// Forgets every picture the store holds.
void ClearPictures();
// The costume substitution of scene names (upper-cases).
std::string SubstituteName(std::string_view name);

// The expanded set lists: a "#NAME" line followed by its member lines.
std::vector<std::string>& BgSetLines();
std::vector<std::string>& SpriteSetLines();
// The member lines of set `name` (up to `maxLines`, ending at a "#" line), or
// false when the list has no such set.
bool FindSetMembers(const std::vector<std::string>& list, std::string_view name, int maxLines,
                    std::vector<std::string>* members);

// The background-part cache: index or -1 (an empty name clears it).
struct BgPart {
  std::string name;
  int image = -1;      // image handle
  int softImage = -1;  // the store's
  int width = 0, height = 0;
  int age = 0;  // 0 = free
  int32_t partX = 0, partY = 0;
};
int BgPartLookup(std::string_view name);
BgPart* BgPartAt(int index);  // nullptr outside the cache
void ClearBgParts();
// After the part's image failed to draw: reports "描画リトライ:" + its name
// and loads it again (new soft image, size, handle, age 9). False for a
// part without a name, or when the load fails.
bool ReloadBgPart(int index);

// The sprite layer.
int LineUpCount();
void ClearSprites(int t);

// --- Helpers ---

void ApplyTransition(int t);  // t >= 0 starts it
bool Skipping();
bool FastEffects();
int ScreenWidth();
int ScreenHeight();
// "GRA:" + name + " がない".
void ReportMissing(std::string_view name);
// "<command>:番号が範囲外 <n>" for a slot number from a script.
void ReportSlotRange(std::string_view command, int number);
// Releases an image handle or soft image and sets it to -1.
void ReleaseImage(int* image);
void ReleaseSoftImage(int* softImage);
// A solid colour from "S" + hex digits: digit d gives d x 16, any other
// character 255. `digits` 3 (opaque) or 4 (with alpha).
uint32_t ColourFromName(std::string_view name, int digits);
bool IsColourName(std::string_view name);  // "S" and 3 or 4 more characters

}  // namespace orvo::layers
