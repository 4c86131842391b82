#pragma once
// What the layer modules share: the links to the sprite layer used by the
// background commands, and common helpers. Pictures, sets and the
// background-part cache come straight from image_store.h and sets.h.
#include <cstdint>
#include <string>
#include <string_view>

#include "graphics/image_store.h"

namespace orvo::layers {

// --- Links ---

// The sprite layer's line-up count (kCharacterMode in character mode) and
// CLRS, for BG and GRA.
int LineUpCount();
void ClearSprites(int t);

// --- Helpers ---

// A picture through the image store. An empty name (an object or a set line
// without a file) is reported as missing and loads nothing: the store takes
// an empty name as the request to empty itself.
[[nodiscard]] StoreImage LoadFromStore(std::string_view name);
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
