#include "graphics/upcalls.h"

namespace orvo {

GraphicsUpcallTable GraphicsUpcalls;

}  // namespace orvo
