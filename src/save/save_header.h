#pragma once
// The header block of a slot file: 32,768 bytes, zero-filled; a 16-bit
// count of backlog entries at offset 0; from offset 2 a run of texts, each
// its CP932 bytes and one NUL, in this order:
//   1        caption "Y/MM/DD hh:mm:ss\nTITLE"
//   2        script running in slot 0
//   3..12    the ten script names of the call stack
//   13..15   background, overlay, rule picture of MASK
//   16..55   sprite slots 0..39
//   56..59   name plate, last voice, thumbnail picture, message lines
//            joined by "\n"
//   60..65   name-table entries 4..9 (9 is the chapter title)
//   66       loop channels 0..7, each name followed by "."
//   67..98   object slots 0..31
//   99..104  face, window style, pending speaker, pending voices,
//            background animation, background voice
//   105..114 the five manpu effects, then the five they replaced
//   115..    backlog entries, newest first, four texts each: sprites,
//            background, speaker and voices, text
// The backlog run stops at the first entry after which the write position
// would exceed 32,767; that entry is not counted, and its bytes, cut at
// the block's end, may remain.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "save/save_format.h"
#include "state/engine/variable_map.h"
#include "text/upcalls.h"

namespace orvo::save {

inline constexpr int kSavedSprites = 40;
inline constexpr int kSavedObjects = 32;
inline constexpr int kSavedNames = 6;  // name-table entries 4..9
inline constexpr int kSavedManpu = 5;

struct SlotHeader {
  std::string caption;
  std::string script;
  std::array<std::string, kSavedCallFrames> callStack;
  std::string background, overlay, mask;
  std::array<std::string, kSavedSprites> sprites;
  std::string namePlate, lastVoice, thumbnailImage, message;
  std::array<std::string, kSavedNames> names;
  std::string loops;
  std::array<std::string, kSavedObjects> objects;
  std::string face, windowStyle, pendingSpeaker, pendingVoices, backgroundAnimation,
      backgroundVoice;
  std::array<std::string, kSavedManpu> manpu, manpuPrevious;
  std::vector<BacklogEntry> backlog;  // newest first
};

// The block for `header`, or nullopt when its fixed texts (everything but
// the backlog) do not fit; the backlog keeps the newest entries that fit.
std::optional<std::array<uint8_t, kHeaderBytes>> EncodeHeader(const SlotHeader& header);
// The texts of a block, or nullopt when a text runs past the block's end
// or the backlog count names more entries than the block holds.
std::optional<SlotHeader> DecodeHeader(std::span<const uint8_t, kHeaderBytes> block);
// The caption alone (the first text), as the caption cache reads it from
// the first bytes of a file: the bytes from offset 2 up to the first NUL or
// the end of `head`.
std::string CaptionOf(std::span<const uint8_t> head);

}  // namespace orvo::save
