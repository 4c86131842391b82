// The system settings scripts' lines ("_sys_mes", "_system"), as a game's
// definition files deliver them: any bytes, split at line breaks. Besides
// not crashing, every rectangle the settings place must lie in the screen
// element table and the sound keys must stay within their tables.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "state/sound/sound_state.h"
#include "system/system_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orvo;
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') {
      lines.emplace_back();
    } else {
      lines.back() += static_cast<char>(data[i]);
    }
  }
  SystemSettingsRecord settings = DefaultSystemSettings();
  ReadConfirmTexts(lines, &settings);
  ReadSystemLines(lines, &settings);
  if (settings.textSpeed.steps > kMaxSpeedSteps || settings.autoSpeed.steps > kMaxSpeedSteps)
    std::abort();
  std::array<ScreenElement, kScreenElementCount> elements{};
  FillScreenElements(settings, true, &elements);
  ApplySoundKeys(settings);
  for (int32_t slot : SoundSettings.volumeSlot)
    if (slot < 0 || slot >= kSlotVolumeCount) std::abort();
  for (const VoiceFilter& f : SoundSettings.filters)
    if (f.linkedTo < -1 || f.linkedTo >= kVoiceFilterCount) std::abort();
  SoundSettings = {};
  return 0;
}
