#pragma once
// Sprite and background sets: the definition files "_sprset" and "_bgset"
// expanded into flat lists of set entries, and the costume table that the
// name substitution of the image store reads.
//
// Definition lines (as the compiler stores them: upper-cased, tabs removed,
// comments cut), fields separated by "," or ":":
//   PREFIX:name,filePrefix      a costume key; files of its blocks get the prefix
//   {                           a block: lists of BODY, FACE, PARTS, PARTS2
//   BODY:name,file[,x,y]        (FACE:, PARTS:, PARTS2: alike)
//   }                           one set per combination, "#" + prefix + names
//   PASS_START / PASS_END       lines between them are left out
//   anything else outside a block is copied as it is (hand-written sets)
//
// An expanded list holds set entries: a line starting with "#" (the set's
// name) and its member lines up to the next "#" line or the end.
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/ov_archive.h"

namespace orvo {

namespace SetKind {
enum : int { Sprites = 0, Backgrounds = 1 };
}

struct SetList {
  std::vector<std::string> lines;
  platform::NameIndex index;  // over `lines`, rebuilt after expanding
};

// One PREFIX key and the BODY names of the blocks written under it, in file
// order. Variant k (from 1) is what selector value k stands for.
struct CostumeKey {
  std::string key;
  std::vector<std::string> variants;
};

extern SetList SpriteSetList;
extern SetList BgSetList;
// Keys of "_sprset" first, then those of "_bgset".
extern std::vector<CostumeKey> CostumeTable;
// The "#" names of each list up to "#END" (the rule lines left out). Kept
// for the developer tools; nothing in the engine reads them.
extern std::vector<std::string> SpriteSetNames;
extern std::vector<std::string> BgSetNames;

// Empties both lists, the name lists and the costume table.
void ClearSets();

// Expands definition lines into SpriteSetList (kind Sprites, which also
// starts a new costume table) or BgSetList (kind Backgrounds, which adds to
// it). The list is replaced.
void ExpandSetDefinitions(const std::vector<std::string>& lines, int kind);

// Index of the line equal to `name` (compared upper-cased) in the list, or
// -1. The set's member lines follow it.
[[nodiscard]] int FindSet(const SetList& list, std::string_view name);
// The member lines of the set at `index`: up to `maxLines`, ending at the
// end of the list or at a "#" line.
std::vector<std::string_view> SetMembers(const SetList& list, int index, int maxLines);

// True when the name is a line of either list (ImageExists asks this for
// "#" names).
bool SetNameKnown(std::string_view name);

// The start-up step: loads "_sprset" and then "_bgset" into script slot 1,
// expands each that exists, collects the set names and installs
// SetNameKnown as the archive layer's SetNameExists. A missing file leaves
// its list empty and is not reported. `log` (may be null) receives the
// start-up log lines " _SPRSET" and " _BGSET" before each load.
void LoadSpriteAndBackgroundSets(void (*log)(std::string_view line) = nullptr);

}  // namespace orvo
