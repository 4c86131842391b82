#include "engine/main.h"

#include <cstdio>

#include "engine/developer_logs.h"
#include "engine/gamemain.h"
#include "engine/init.h"
#include "engine/input.h"
#include "engine/lifecycle.h"
#include "engine/pacing.h"
#include "engine/standins.h"
#include "engine/state/global.h"
#include "engine/state/settings.h"
#include "engine/window_menu.h"
#include "graphics/makescr.h"
#include "platform/backends/backend.h"
#include "platform/files/files.h"
#include "platform/files/text_convert.h"
#include "platform/render/draw.h"
#include "save/save.h"
#include "sound/sound.h"

namespace orvo {

static const RunOptions* activeOptions = nullptr;

static void Present() { platform::ActiveBackend().present(platform::Frame()); }

static int64_t ElapsedSinceTickStart() { return platform::ClockMs() - FrameTiming.tickStartMs; }

void MainLoopPass() {
  FrameTiming.tickStartMs = platform::ClockMs();
  GameTick();
  const bool windowClosed = platform::ActiveBackend().processMessages() == -1;
  FrameTiming.framesToSkip = FramesToSkipAfterTick(ElapsedSinceTickStart());
  if (!windowClosed) {
    switch (FrameTiming.syncMode) {
      case SyncMode::PresentThenSleep:
      case SyncMode::SlowSleep: {
        Present();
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
        Present();
        break;
      default:
        Present();
        break;
    }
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

int RunGame(const RunOptions& options) {
  const platform::Backend* backend = platform::FindBackend(options.backend);
  if (!backend) {
    std::fprintf(stderr, "orvo: unknown backend \"%s\"\n", options.backend.c_str());
    return 1;
  }
  platform::UseBackend(backend);
  platform::SetGameFolder(options.gameFolder);
  ResetAtStartup();
  activeOptions = &options;

  // A second instance ends at once, as does a folder without a configuration.
  // Headless runs own no window and may run side by side (authors' test
  // suites run them in parallel), so only the window takes the guard.
  const bool guarded = options.backend != "headless";
  if (guarded && !platform::AcquireInstanceGuard("ORVO_EXEC")) return 0;
  int status = 0;
  if (LoadSettings()) {
    platform::WindowSettings window;
    window.gameWidth = ScreenInfo.gameWidth;
    window.gameHeight = ScreenInfo.gameHeight;
    window.titleUtf8 = platform::Cp932ToUtf8(Config.windowTitle);
    window.sizingPolicy = Config.windowSizingPolicy;
    ScreenInfo.windowScale = 1.0;
    window.windowScale = ScreenInfo.windowScale;
    platform::SetFrameSize(ScreenInfo.gameWidth, ScreenInfo.gameHeight);
    if (!backend->open(window)) {
      std::fprintf(stderr, "orvo: the %s backend could not start\n", backend->name);
      status = 1;
    } else {
      const double fit = WorkAreaFitScale(Config.windowSizingPolicy, backend->workAreaHeight(),
                                          ScreenInfo.gameHeight);
      if (fit != 1.0) {
        ScreenInfo.windowScale = fit;
        backend->setWindowScale(fit);
      }
      BuildWindowMenu(true);
      if (RunStartup(options.seed) == StartupEnd::Failed) status = 1;
      // SDL reports 0 when it cannot tell (virtual displays); such a display
      // is taken as the usual 60 Hz rather than the 20 Hz of a real report.
      int reportedRate = backend->refreshRateHz();
      if (reportedRate == 0) reportedRate = 60;
      const SyncChoice sync = ChooseSyncMode(reportedRate);
      SystemFlags[S::refreshRate] = reportedRate;
      FrameTiming.refreshRateHz = sync.refreshRateHz;
      FrameTiming.msPerRefresh = sync.msPerRefresh;
      FrameTiming.syncMode = sync.syncMode;
      while (FrameTiming.quitRequested == 0) MainLoopPass();
      WriteDeveloperLogs();
      (void)SaveGame(0);  // reported on failure
      ShutdownSound();
      backend->close();
    }
  }
  activeOptions = nullptr;
  if (guarded) platform::ReleaseInstanceGuard();
  return status;
}

}  // namespace orvo
