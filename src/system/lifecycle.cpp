#include "system/lifecycle.h"

#include "graphics/lifecycle.h"
#include "system/system_settings.h"

namespace orvo {

void ResetSystemAtStartup() {
  ResetGraphicsAtStartup();
  SystemSettings = DefaultSystemSettings();
}

}  // namespace orvo
