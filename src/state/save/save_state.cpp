/*
 * Holds the save module's records and returns all three to their member defaults.
 */
#include "state/save/save_state.h"

namespace orvo {

SaveStateRecord SaveState;
SaveRecordsRecord SaveRecords;
SaveNoticeRecord SaveNotice;

void ResetSaveRecords() {
  SaveState = {};
  SaveRecords = {};
  SaveNotice = {};
}

}  // namespace orvo
