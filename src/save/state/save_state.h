#pragma once
// What the save module keeps that the interpreter reads and clears directly.
#include <cstdint>

namespace orvo {

struct SaveStateRecord {
  // Set when a saved game has just been restored; the next instruction that
  // finishes normally clears it.
  int32_t justRestored = 0;
};

extern SaveStateRecord SaveState;

void ResetSaveRecords();

}  // namespace orvo
