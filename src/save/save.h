#pragma once
// Save data: the global file save00.sav and the numbered slot files.
#include <cstdint>

namespace orvo {

// The automatic save a choice or click map makes when it appears: rotation
// in the automatic-save page.
void AutoSave();

}  // namespace orvo
