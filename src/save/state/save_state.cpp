/*
 * Defines the save module's shared records and resets both to their defaults.
 */
#include "save/state/save_state.h"

namespace orvo {

SaveStateRecord SaveState;
SaveRecordsRecord SaveRecords;

void ResetSaveRecords() {
  SaveState = {};
  SaveRecords = {};
}

}  // namespace orvo
