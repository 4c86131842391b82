#include "system/lifecycle.h"

#include "select/choices.h"
#include "system/system_settings.h"

namespace orvo {

void ResetSystemAtStartup() {
  ResetSelectAtStartup();
  SystemSettings = DefaultSystemSettings();
}

}  // namespace orvo
