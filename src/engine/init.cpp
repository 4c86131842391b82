#include "engine/init.h"

#include <cstdio>
#include <ctime>

#include "archive/file.h"
#include "engine/developer_logs.h"
#include "engine/lifecycle.h"
#include "engine/rebuild.h"
#include "engine/services.h"
#include "engine/startup_log.h"
#include "engine/startup_notice.h"
#include "engine/startup_timings.h"
#include "engine/window_menu.h"
#include "graphics/image_store.h"
#include "graphics/sets.h"
#include "platform/backends/backend.h"
#include "platform/files/files.h"
#include "platform/files/save_folder.h"
#include "platform/files/text_convert.h"
#include "save/save.h"
#include "script/image/image.h"
#include "script/interpreter.h"
#include "script/script_error.h"
#include "script/variables.h"
#include "sound/sound.h"
#include "sound/volume.h"
#include "state/debug/debug_state.h"
#include "state/engine/global.h"
#include "state/engine/settings.h"
#include "system/screen_modes.h"
#include "system/system_settings.h"
#include "text/atlas.h"

namespace orvo {

namespace {

constexpr int kLeftShift = 0x2A, kRightShift = 0x36;

// Log lines and notices are CP932, as every engine text; written here in
// UTF-8.
std::string Cp932(std::string_view utf8) { return platform::Utf8ToCp932(utf8).value_or(""); }

void Log(std::string_view utf8) {
  NoteStartupStep(utf8);
  LogStartup(Cp932(utf8));
}

constexpr std::string_view kMissingFilesNotice = "起動に必要なファイルがみつかりません。";
constexpr std::string_view kFullScreenResetNotice =
    "全画面モードを解除しました。\n全画面で問題が生じる環境では最大化をご利用ください。";

// The notice on the screen and, for whoever started the game from a
// terminal or a CI job, on standard error with the reason.
int Fail(std::string_view noticeUtf8, const std::string& reason) {
  std::fprintf(stderr, "orvo: %.*s\norvo: %s\n", static_cast<int>(noticeUtf8.size()),
               noticeUtf8.data(), reason.c_str());
  ShowStartupNotice(Cp932(noticeUtf8));
  FrameTiming.quitRequested = 1;
  return StartupEnd::Failed;
}

bool ShiftHeld() {
  const platform::Backend& backend = platform::ActiveBackend();
  // The window reports keys held at its opening once its events are read.
  (void)backend.processMessages();
  uint8_t keys[256] = {};
  backend.keySnapshot(keys);
  return keys[kLeftShift] != 0 || keys[kRightShift] != 0;
}

void PrepareSaves() {
  const std::string key = platform::Cp932ToUtf8(Config.registryKeyName);
  if (platform::PrepareSaveFolder(key).empty())
    std::fprintf(stderr, "orvo: no folder for the save files (%s/save or %s): saving is off\n",
                 platform::GameFolder().c_str(), platform::UserSaveFolder(key).c_str());
  else
    RecoverSaveFolder();
}

}  // namespace

// The window opened in window mode; the stored mode is taken now, the
// window staying when that fails.
void ApplyStoredScreenMode() { EnterStoredScreenMode(); }

uint32_t SeedFromLocalTime() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return static_cast<uint32_t>(local.tm_mday * 86400 + local.tm_hour * 3600 + local.tm_min * 60 +
                               local.tm_sec);
}

// The records, tables and upcalls are already at their start-up state
// (ResetAtStartup, before the settings were read), and the platform's window
// (or virtual screen) is open.
int RunStartup(std::optional<uint32_t> seed) {
  const uint32_t randomSeed = seed ? *seed : SeedFromLocalTime();
  SeedRandom(randomSeed);
  BeginStartupLog(Registry.initLog != 0 || Registry.logInit != 0);
  BeginDeveloperLogs(Registry.logErrors != 0, Registry.logSequence != 0);
  SetLogPanelHeight(Registry.debugHeight);
  Log("初期化開始");
  Log("DXLIB初期化成功");
  PrepareSaves();

  Log("共通データ読み込み開始");
  // The speeds count as unset until the global data or the settings give
  // them; the system settings may still replace their defaults.
  ApplyUserDefaults(Variables.g);
  Variables.g[G::textSpeed] = -1;
  Variables.g[G::autoSpeed] = -1;
  LoadGlobalData();
  ReadLatest();

  // Holding Shift while starting is the way out of a full-screen mode that
  // does not work on the machine.
  if (ShiftHeld()) {
    Registry.screenMode = ScreenMode::Window;
    (void)WriteTitleSettingInt("CFG_SCR", 0);
    ShowStartupNotice(Cp932(kFullScreenResetNotice));
    FrameTiming.quitRequested = 1;
    EndStartupLog();
    return StartupEnd::Quit;
  }
  Log("スクリーンモード変更");
  ApplyStoredScreenMode();
  platform::TempFolder();

  Log("DXサウンド初期化開始");
  // Sound starts before the catalogs; without a device the game is silent.
  // The window's focus as it is now, which the sound tick follows.
  InputState.windowActive = platform::ActiveBackend().windowActive() ? 1 : 0;
  if (!StartSound()) {
    Log("DXサウンド初期化失敗");
    std::fprintf(stderr, "orvo: no sound device; the game runs silent\n");
  }

  Log("FAT読み込み開始");
  if (!LoadCatalogs())
    return Fail(kMissingFilesNotice, "the script archive ov_scr.ovd cannot be opened in " +
                                         platform::GameFolder().string());
  Log("FAT読み込み終了");
  SeedRandom(randomSeed);

  Log("バッファ作成開始");
  AllocateScriptSlots();
  LoadSystemSettings();
  // The side menu replaces the window menu's items once it is built; until
  // then the items stay, the game's way to quit.
  if (SystemSettings.sideMenuOn) BuildWindowMenu(true);
  // The volumes still all zero take their defaults, once the system settings
  // script has given the voice filters and volume slots.
  RestoreDefaultVolumes();
  if (Variables.g[G::textSpeed] == -1) Variables.g[G::textSpeed] = Config.defaultTextSpeed;
  if (Variables.g[G::autoSpeed] == -1) Variables.g[G::autoSpeed] = Config.defaultAutoSpeed;

  Log("初期スクリプト");
  SetScriptErrorSource("ov_scr.ovd");
  const bool started = StartScript("_start");
  SetScriptErrorSource("");
  if (!started) {
    std::string why;
    (void)LoadScript("_start", 0, &why);  // fails again, now saying why
    return Fail(kMissingFilesNotice, why);
  }

  Log("フォント1");
  Log("ウィンドウ関係");
  Log("フォント2");
  // Without any Japanese font the atlas stays blank: the game runs, its text
  // draws nothing, and the fonts service has said so once.
  (void)SetUpGlyphAtlas();

  Log("鑑賞データ");
  CallUp(Services.loadGalleryDefinitions);
  EmptyImageStore();
  RebuildImageHandles(false);
  GameState.gameMode = GameMode::Script;
  ResetForNewGame();
  Log("フォント3");
  Log("タイトル初期化");
  LoadSpriteAndBackgroundSets(&LogStartup);
  Log("初期化完了");
  EndStartupLog();
  return StartupEnd::Started;
}

}  // namespace orvo
