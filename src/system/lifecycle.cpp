#include "system/lifecycle.h"

#include "select/choices.h"
#include "system/confirm_panel.h"
#include "system/menus.h"
#include "system/system_settings.h"

namespace orvo {

void ResetSystemAtStartup() {
  ResetSelectAtStartup();
  SystemSettings = DefaultSystemSettings();
  // Their handles went with the platform's reset.
  ConfirmPanel = ConfirmPanelRecord{};
  Menu = MenuRecord{};
}

}  // namespace orvo
