#include "engine/init.h"

#include <cstdio>
#include <ctime>

#include "archive/file.h"
#include "engine/lifecycle.h"
#include "engine/rebuild.h"
#include "engine/state/global.h"
#include "engine/state/settings.h"
#include "graphics/image_store.h"
#include "graphics/sets.h"
#include "platform/backends/backend.h"
#include "platform/files/files.h"
#include "platform/files/text_convert.h"
#include "script/image/image.h"
#include "script/interpreter.h"
#include "script/variables.h"
#include "sound/sound.h"
#include "sound/volume.h"
#include "text/atlas.h"

namespace orvo {

// "起動に必要なファイルがみつかりません。" in CP932.
static const char kMissingFilesNotice[] =
    "\x8b\x4e\x93\xae\x82\xc9\x95\x4b\x97\x76\x82\xc8\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa"
    "\x82\xdd\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81\x42";

uint32_t SeedFromLocalTime() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return static_cast<uint32_t>(local.tm_mday * 86400 + local.tm_hour * 3600 + local.tm_min * 60 +
                               local.tm_sec);
}

void ShowStartupNotice(const std::string& textCp932) {
  // Drawn notices need the system text writer; until then the notice goes
  // to the terminal, where both backends' users see it.
  std::fprintf(stderr, "orvo: %s\n", platform::Cp932ToUtf8(textCp932).c_str());
}

// The records, tables and upcalls are already at their start-up state
// (ResetAtStartup, before the settings were read).
void RunStartup(std::optional<uint32_t> seed) {
  const uint32_t randomSeed = seed ? *seed : SeedFromLocalTime();
  SeedRandom(randomSeed);
  // The user-setting defaults of the configuration and the settings store;
  // the global save data read after them overrides what it holds.
  ApplyUserDefaults(Variables.g);
  platform::TempFolder();
  // Sound starts before the catalogs; without a device the game is silent.
  // The window's focus as it is now, which the sound tick follows.
  InputState.windowActive = platform::ActiveBackend().windowActive() ? 1 : 0;
  if (!StartSound()) std::fprintf(stderr, "orvo: no sound device; the game runs silent\n");
  if (!LoadCatalogs()) {
    ShowStartupNotice(kMissingFilesNotice);
    FrameTiming.quitRequested = 1;
    return;
  }
  SeedRandom(randomSeed);
  AllocateScriptSlots();
  // The volumes still all zero take their defaults, once the system settings
  // script has given the voice filters and volume slots.
  RestoreDefaultVolumes();
  if (!StartScript("_start")) {
    ShowStartupNotice(kMissingFilesNotice);
    FrameTiming.quitRequested = 1;
    return;
  }
  // Without any Japanese font the atlas stays blank: the game runs, its text
  // draws nothing, and the fonts service has said so once.
  (void)SetUpGlyphAtlas();
  EmptyImageStore();
  RebuildImageHandles(false);
  GameState.gameMode = GameMode::Script;
  ResetForNewGame();
  LoadSpriteAndBackgroundSets();
}

}  // namespace orvo
