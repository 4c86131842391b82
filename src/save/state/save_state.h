#pragma once
// What the save module keeps that others read and write directly: the
// interpreter, the commands that set save captions, the gallery flags.
#include <array>
#include <cstdint>
#include <string>

namespace orvo {

inline constexpr int kSeenImageBitCount = 16384;

struct SaveStateRecord {
  // Set when a saved game has just been restored; the next instruction that
  // finishes normally clears it.
  int32_t justRestored = 0;
  // 1 while the window menu's state refuses saving (quick save refuses
  // then); written by the window menu.
  int32_t quickSaveRefused = 0;
  // The chapter title (name-table entry 9, shown in save captions; TITLE
  // sets it, the game reset empties it) and the picture a save's thumbnail
  // is made from (SAVE_THMB; empty: the scene). CP932.
  std::string chapterTitle;
  std::string thumbnailName;
  // The seen-image bits of the global save data: bit n for the picture at
  // position n of the gallery's picture list.
  std::array<uint8_t, kSeenImageBitCount / 8> seenImageBits{};
};

extern SaveStateRecord SaveState;

void ResetSaveRecords();

}  // namespace orvo
