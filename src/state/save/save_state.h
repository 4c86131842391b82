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
  // Name-table entries 4..8, which travel with a save slot and nothing else
  // reads (entry 9 is the chapter title). CP932.
  std::array<std::string, 5> savedNames;
  // The global file's reserved fields, written back as they were read.
  uint32_t globalReserved = 0;
  std::array<uint8_t, 512> globalReservedArea{};
};

extern SaveStateRecord SaveState;

// Slots 1..kCaptionSlots are the ones the caption cache and the screens know.
inline constexpr int kCaptionSlots = 200;

// The slots as the save and load screens see them. Slot n is entry n - 1.
struct SaveRecordsRecord {
  std::array<std::string, kCaptionSlots> captions;  // CP932, as read from the files
  std::array<bool, kCaptionSlots> used{};           // the file exists
  // The file exists but cannot be loaded (wrong size or damaged header).
  std::array<bool, kCaptionSlots> unusable{};
  int32_t slotsPerPage = 0, totalSlots = 0;  // 0 until first used
  int32_t currentPage = 0;                   // page the screens show, 0-based
  int32_t latestSave = 0;                    // slot last saved on an ordinary page, 0 none
  int32_t latestPage = 0;                    // page to open the screens on
  // The damaged save00.sav of this run was copied aside (it may be
  // replaced now).
  bool damagedGlobalKept = false;
  // Why the last save or load failed (ASCII and CP932 names), empty after a success.
  std::string lastFailure;
};

extern SaveRecordsRecord SaveRecords;

// The notice that tells the player of a failed save or load
// (save/save_notice.h draws it).
struct SaveNoticeRecord {
  std::string text;       // CP932; lines split at "\n"
  int32_t stepsLeft = 0;  // 16 ms steps still to show; 0: none shown
};
extern SaveNoticeRecord SaveNotice;

void ResetSaveRecords();

}  // namespace orvo
