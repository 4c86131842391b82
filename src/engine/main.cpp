#include "engine/main.h"

#include <algorithm>
#include <csignal>
#include <cstdio>

#include "engine/developer_logs.h"
#include "engine/developer_notice.h"
#include "engine/frame_activity.h"
#include "engine/gamemain.h"
#include "engine/init.h"
#include "engine/input.h"
#include "engine/lifecycle.h"
#include "engine/pacing.h"
#include "engine/startup_timings.h"
#include "engine/window_menu.h"
#include "graphics/makescr.h"
#include "platform/backends/backend.h"
#include "platform/files/files.h"
#include "platform/files/text_convert.h"
#include "platform/fonts/fonts.h"
#include "platform/os/process_environment.h"
#include "platform/render/draw.h"
#include "save/save.h"
#include "sound/sound.h"
#include "state/engine/global.h"
#include "state/engine/settings.h"

namespace orvo {

static const RunOptions* activeOptions = nullptr;

// A still screen waits for input at most this long between ticks, so that
// the music stream and the volumes keep being served.
constexpr int kStillWaitMs = 100;

static void Present() {
  DrawDeveloperNotice();
  platform::ActiveBackend().present(platform::Frame());
  NoteFramePresented();
}

// A still screen whose click-wait icon moved on uploads only the icon.
static void PresentUpdate(int update) {
  const ClickWaitIconDrawnRecord& icon = ClickWaitIconDrawn;
  if (update != FrameUpdate::IconStepped || !DeveloperNotice.textCp932.empty()) return Present();
  platform::ActiveBackend().presentArea(platform::Frame(), icon.x, icon.y, icon.width, icon.height);
  NoteFramePresented();
}

static int64_t ElapsedSinceTickStart() { return platform::ClockMs() - FrameTiming.tickStartMs; }

// A window waits for input until the next tick is due: a pass later while
// timers or sounds need ticks, else when the click-wait icon steps next or
// after a while.
static void WaitForNextPass(const platform::Backend& backend) {
  const int64_t passMs = FrameTiming.msPerRefresh > 0 ? FrameTiming.msPerRefresh : 16;
  int64_t due = FrameTiming.tickStartMs + kStillWaitMs;
  if (CurrentFrameActivity().needsTicks) due = FrameTiming.tickStartMs + passMs;
  const int64_t iconDue = StillIconDueMs();
  if (iconDue >= 0) due = std::min(due, iconDue);
  const int64_t wait = std::clamp<int64_t>(due - platform::ClockMs(), 0, kStillWaitMs);
  backend.waitForEvents(static_cast<int>(wait));
}

void MainLoopPass() {
  const platform::Backend& backend = platform::ActiveBackend();
  // A window shows a still screen without composing and presenting it
  // again; a headless run composes every pass.
  const bool idles = backend.waitForEvents != nullptr;
  FrameTiming.tickStartMs = platform::ClockMs();
  int update = FrameUpdate::Composed;
  if (idles) {
    GameTickWork();
    update = UpdateFrameWhenChanged();
  } else {
    GameTick();
  }
  const bool windowClosed = backend.processMessages() == -1;
  const bool damaged = idles && backend.takeDamage();
  bool show = update != FrameUpdate::Kept || damaged;
  FrameTiming.framesToSkip = FramesToSkipAfterTick(ElapsedSinceTickStart());
  if (!windowClosed) {
    switch (FrameTiming.syncMode) {
      case SyncMode::PresentThenSleep:
      case SyncMode::SlowSleep: {
        if (!show) break;
        PresentUpdate(damaged ? FrameUpdate::Composed : update);
        SlowModeResult slow =
            SlowModeAfterPresent(FrameTiming.framesToSkip, ElapsedSinceTickStart());
        if (slow.sleepMs > 0) platform::SleepMs(slow.sleepMs);
        FrameTiming.framesToSkip = slow.framesToSkip;
        break;
      }
      case SyncMode::TwoTicks:
      case SyncMode::TwoOrThreeTicks:
        // The extra ticks keep the pass's tickStartMs and process no messages.
        FrameTiming.framesToSkip = 0;
        GameTick();
        if (FrameTiming.syncMode == SyncMode::TwoOrThreeTicks &&
            RunsThirdTick(FrameTiming.frameCounter))
          GameTick();
        FrameTiming.framesToSkip = FramesToSkipAfterExtraTicks(ElapsedSinceTickStart());
        ResetStillFrame();
        show = true;
        Present();
        break;
      default:
        if (show) PresentUpdate(damaged ? FrameUpdate::Composed : update);
        break;
    }
    if (!show) WaitForNextPass(backend);
  }
  const int32_t pass = FrameTiming.frameCounter;
  FrameTiming.frameCounter += 1;
  if (activeOptions && activeOptions->onPassEnd) activeOptions->onPassEnd(pass);
  if (windowClosed) FrameTiming.quitRequested = 1;
  if (activeOptions && activeOptions->frames > 0 && pass + 1 >= activeOptions->frames)
    FrameTiming.quitRequested = 1;
}

int32_t StepFrameInline() {
  FrameTiming.tickStartMs = platform::ClockMs();
  PollInputInline();
  SoundTick();
  ComposeFrame();
  FrameTiming.framesToSkip = FramesToSkipInline(ElapsedSinceTickStart());
  Present();
  return FrameTiming.framesToSkip;
}

int32_t PresentInline() {
  SoundTick();
  FrameTiming.framesToSkip = FramesToSkipInline(ElapsedSinceTickStart());
  Present();
  return FrameTiming.framesToSkip;
}

void MeasureRefresh() {
  // SDL reports 0 when it cannot tell (virtual displays); such a display
  // is taken as the usual 60 Hz rather than the 20 Hz of a real report.
  int reportedRate = platform::ActiveBackend().refreshRateHz();
  if (reportedRate == 0) reportedRate = 60;
  const SyncChoice sync = ChooseSyncMode(reportedRate);
  SystemFlags[S::refreshRate] = reportedRate;
  FrameTiming.refreshRateHz = sync.refreshRateHz;
  FrameTiming.msPerRefresh = sync.msPerRefresh;
  FrameTiming.syncMode = sync.syncMode;
}

int RunGame(const RunOptions& options) {
  // A file-size limit makes a write fail (EFBIG), reported as a full disk
  // is, instead of ending the game.
  std::signal(SIGXFSZ, SIG_IGN);
  const platform::Backend* backend = platform::FindBackend(options.backend);
  if (!backend) {
    std::fprintf(stderr, "orvo: unknown backend \"%s\"\n", options.backend.c_str());
    return 1;
  }
  BeginStartupTimings();
  // What the window's libraries read as they start; headless runs start none.
  const bool windowed = options.backend != "headless";
  if (windowed) platform::PrepareProcessEnvironment();
  platform::UseBackend(backend);
  platform::SetGameFolder(options.gameFolder);
  ResetAtStartup();
  ResetStillFrame();
  activeOptions = &options;

  int status = 0;
  SettingsReport settings;
  const bool configured = LoadSettings(&settings);
  // A second start of the same game ends at once (its first window is asked
  // to come to the front), as does a folder without a configuration. The
  // guard is the game's own, named by its settings key, so that other games
  // run beside it. Headless runs own no window and may run side by side
  // (authors' test suites run them in parallel), so only the window takes it.
  const std::string gameKey = platform::Cp932ToUtf8(Config.registryKeyName);
  if (configured && windowed && !platform::AcquireInstanceGuard("ORVO_EXEC", gameKey)) {
    std::fprintf(stderr, "orvo: %s is already running in another window\n",
                 platform::Cp932ToUtf8(Config.gameTitle).c_str());
    activeOptions = nullptr;
    return 0;
  }
  for (const std::string& warning : settings.warnings)
    std::fprintf(stderr, "orvo: warning: %s\n", warning.c_str());
  if (!configured) {
    std::fprintf(stderr, "orvo: %s\n", settings.problem.c_str());
    status = 1;
  } else {
    platform::WindowSettings window;
    window.gameWidth = ScreenInfo.gameWidth;
    window.gameHeight = ScreenInfo.gameHeight;
    window.titleUtf8 = platform::Cp932ToUtf8(Config.windowTitle);
    window.sizingPolicy = Config.windowSizingPolicy;
    ScreenInfo.windowScale = 1.0;
    window.windowScale = ScreenInfo.windowScale;
    window.menuBarHeight = kMenuStripHeight;
    platform::SetFrameSize(ScreenInfo.gameWidth, ScreenInfo.gameHeight);
    if (!backend->open(window)) {
      std::fprintf(stderr, "orvo: the %s backend could not start\n", backend->name);
      status = 1;
    } else {
      NoteWindowOpen();
      // The window starts reading it as it opens; headless, it is read
      // beside the start-up from here on.
      platform::StartReadingFontCatalog();
      const double fit = WorkAreaFitScale(Config.windowSizingPolicy, backend->workAreaHeight(),
                                          ScreenInfo.gameHeight);
      if (fit != 1.0) {
        ScreenInfo.windowScale = fit;
        backend->setWindowScale(fit);
      }
      BuildWindowMenu(true);
      if (RunStartup(options.seed) == StartupEnd::Failed) status = 1;
      MeasureRefresh();
      while (FrameTiming.quitRequested == 0) MainLoopPass();
      WriteDeveloperLogs();
      (void)SaveGame(0);  // reported on failure
      ShutdownSound();
      backend->close();
    }
  }
  activeOptions = nullptr;
  if (windowed) platform::ReleaseInstanceGuard();
  return status;
}

}  // namespace orvo
