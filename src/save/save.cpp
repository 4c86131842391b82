#include "save/save.h"

namespace orvo {

// Stand-in until the slot files land: nothing is written.
void AutoSave() {}

}  // namespace orvo
