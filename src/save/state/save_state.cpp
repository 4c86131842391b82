#include "save/state/save_state.h"

namespace orvo {

SaveStateRecord SaveState;

void ResetSaveRecords() { SaveState = {}; }

}  // namespace orvo
