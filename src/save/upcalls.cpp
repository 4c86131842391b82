#include "save/upcalls.h"

namespace orvo {

SaveUpcallTable SaveUpcalls;

}  // namespace orvo
