#include "text/upcalls.h"

namespace orvo {

TextUpcallTable TextUpcalls;

}  // namespace orvo
