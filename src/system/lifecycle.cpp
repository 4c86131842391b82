#include "system/lifecycle.h"

#include "system/system_settings.h"
#include "text/lifecycle.h"

namespace orvo {

void ResetSystemAtStartup() {
  ResetTextAtStartup();
  SystemSettings = DefaultSystemSettings();
}

}  // namespace orvo
