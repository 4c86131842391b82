#include "engine/services.h"

namespace orvo {

ServiceTable Services;

}  // namespace orvo
