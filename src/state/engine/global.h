#pragma once
// The engine's process-wide records. Every subsystem reads them and several
// write them; each field's writer is named beside it. All start zeroed.
#include <array>
#include <cstdint>

#include "state/engine/variable_map.h"

namespace orvo {

namespace GameMode {
enum : int32_t {
  Idle = 0,
  Script = 1,
  Choice = 2,
  ClickMap = 3,
  Battle = 4,
  Gallery = 5,
  StaffRoll = 7,
  Blank = 8,  // nothing but the letterbox bars
  SelectionTree = 9,
  TitleScreen = 10,  // the title's own screen
};
}

namespace OverlayScreen {
enum : int32_t {
  None = 0,
  WindowHidden = 1,
  BacklogScreen = 2,
  BacklogInWindow = 3,
  Config = 4,
  SaveLoad = 5,
  TitleOverlay = 6,  // the title's own overlay screen
  Panic = 7,
};
}

namespace WaitState {
enum : int32_t {
  Running = 0,
  MessageClick = 1,
  Click = 2,
  VoiceEnd = 3,
  SoundEnd = 4,
  BothEnd = 5,
  ZoomEnd = 7,
};
}

namespace SyncMode {
enum : int32_t {
  PresentThenSleep = 0,  // 120 Hz and above: halves the rate
  PresentFast = 1,       // 61..119 Hz
  Present60 = 2,         // 59..60 Hz
  TwoTicks = 3,          // 29..58 Hz
  TwoOrThreeTicks = 4,   // 24..28 Hz: a third tick on every fourth pass
  SlowSleep = 5,         // 20..23 Hz: as mode 0
};
}

// GameState.effectBusy: what holds the script while an effect runs.
namespace EffectBusy {
enum : int32_t {
  None = 0,
  // A click does not cut it: a full-screen animation or movie, a shake, a
  // transition while S effectsUnskippable is set.
  Uncuttable = 1,
  Cuttable = 2,  // a transition a click cuts short (CutTransition)
  LineUp = 3,    // set by the line-up command after its transition
};
}

// GameState.sideMenuState: which in-game menu is open.
namespace SideMenu {
enum : int32_t {
  None = 0,
  RightButton = 1,
  Bar = 2,
  Side = 3,  // takes the whole tick while open
};
}

// GameState.confirmKind: the open confirmation panel's question, 0 none.
namespace ConfirmKind {
enum : int32_t {
  None = 0,
  NameEntry = 1,
  Quit = 2,
  Title = 3,
  Overwrite = 4,  // the save screen: save over an existing slot
  Delete = 5,
  QuickSaveNotice = 6,
  Load = 7,
  ReplayEnd = 8,
  CopyOver = 9,
  Notice = 10,  // a notice with one button
};
}

// GameState.titleMode, set by TITLEMODE.
namespace TitleModeValue {
enum : int32_t { PlayStarted = 0, TitleScreen = 1, NoGame = 2, OwnSequence = 3 };
}

// S playContext: whether a game runs.
namespace PlayContext {
enum : int32_t { NoGame = 0, Play = 1, Replay = 2 };
}

struct FrameTimingRecord {
  int64_t tickStartMs = 0;  // platform clock at the start of the main-loop pass
  int32_t frameCounter = 0;
  int32_t framesToSkip = 0;  // extra 16 ms steps timed effects catch up this tick
  int32_t refreshRateHz = 0;
  int32_t msPerRefresh = 0;
  int32_t syncMode = 0;
  int32_t quitRequested = 0;
};

struct ScreenInfoRecord {
  int32_t gameWidth = 0, gameHeight = 0;
  int32_t displayWidth = 0, displayHeight = 0, colourDepth = 0;
  int32_t originX = 0, originY = 0;
  double windowScale = 1.0;
  int32_t barFlags = 0;  // BarFlag bits, from the origins after every screen mode change
};

namespace BarFlag {
enum : int32_t { Sides = 1, TopAndBottom = 2 };
}

struct InputStateRecord {
  int32_t mouseX = 0, mouseY = 0;
  int32_t rawMouseX = 0, rawMouseY = 0;
  int32_t mouseButtons = 0;     // bit 0 left, bit 1 right, bit 2 middle
  int32_t previousButtons = 0;  // the bits of the previous poll, to find presses and releases
  int32_t wheelDelta = 0;       // notches away from the user; keys store +2 / -2
  int32_t shiftHeld = 0, ctrlHeld = 0;
  std::array<std::array<uint8_t, 256>, 2> keyState{};  // DirectInput key codes
  int32_t keyBufferIndex = 0;
  uint8_t windowActive = 0;
};

struct GameStateRecord {
  int32_t gameMode = GameMode::Idle;
  int32_t overlayScreen = OverlayScreen::None;
  int32_t previousOverlay = OverlayScreen::None;
  int32_t waitState = WaitState::Running;
  int32_t inGame = 0;
  int32_t confirmKind = ConfirmKind::None;
  int32_t sideMenuState = SideMenu::None;
  int32_t manpuHold = 0;
  int32_t pageClickMark = 0;
  int32_t effectBusy = EffectBusy::None;
  int32_t extraSteps = 0;
  int32_t stopAfterStep = 0;
  int32_t sleepRemainingMs = 0;
  int32_t rollRunsScript = 0;
  int32_t titleMode = TitleModeValue::PlayStarted;
};

extern FrameTimingRecord FrameTiming;
extern ScreenInfoRecord ScreenInfo;
extern InputStateRecord InputState;
extern GameStateRecord GameState;
// The S variables of the scripts; their names are in variable_map.h.
extern std::array<int32_t, kSystemFlagCount> SystemFlags;

inline bool InReplay() { return SystemFlags[S::playContext] == PlayContext::Replay; }

// Puts every record of this library back to its start-up state, the screen
// table included (start-up; the lifecycle of each library above calls it).
void ResetEngineRecords();

}  // namespace orvo

namespace orvo {

struct RandomStateRecord {
  uint32_t state = 1;
};
extern RandomStateRecord RandomState;

// The one pseudo-random generator of the engine (Q variables, random
// patterns). Same recurrence and 15-bit range as the C library the games
// were made for, so `Q n` keeps its distribution.
void SeedRandom(uint32_t seed);
int32_t NextRandom();  // 0..32767

}  // namespace orvo
