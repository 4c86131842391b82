// Stand-in until the transition module is in the build: no effect runs.
#include "graphics/transition.h"

namespace orvo {

void StartTransition(int) {}

}  // namespace orvo
