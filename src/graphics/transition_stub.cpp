// Stand-in until the transitions land: starting one does nothing.
#include "graphics/transition.h"

namespace orvo {

void StartTransition(int) {}

}  // namespace orvo
