#pragma once
// The modal confirmation panel: a yes/no question (quit, back to the title,
// end of scene replay, the save screen's questions), the timed notice after
// a quick save and the single-button notice. One at a time; while it is
// open GameState.confirmKind names its kind and the routers hand it every
// click and pointer move. Positions are game-screen pixels; drawing adds
// the screen origin.
//
// Pictures: "sys_panel_back" (optional backdrop over the whole screen),
// "sys_panel", "sys_panel_y1"/"_y2" (yes, normal and hovered; "_o1"/"_o2"
// when missing), "sys_panel_n1"/"_n2" (no), "sys_panel_o1"/"_o2" (the one
// button of a notice).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "state/engine/call_up.h"
#include "text/message_window.h"

namespace orvo {

namespace ConfirmPhase {
enum : int32_t {
  Steady = 0,
  Opening = 1,      // the panel grows from its middle line over 7 frames
  ClosingYes = 2,   // yes blinks, the panel closes after 20 frames
  BlinkingYes = 3,  // yes blinks and the panel stays
};
}

namespace ConfirmButton {
enum : int32_t { None = 0, Yes = 1, No = 2 };  // No is also a notice's only button
}

inline constexpr int32_t kConfirmOpeningFrames = 7;
inline constexpr int32_t kConfirmClosingFrames = 20;
inline constexpr int32_t kQuickSaveNoticeFrames = 32;

struct ConfirmPanelRecord {
  int32_t phase = ConfirmPhase::Steady;
  int32_t counter = 0;  // frames in the current phase
  int32_t hovered = ConfirmButton::None;
  int32_t panelWidth = 0, panelHeight = 0;
  int32_t buttonWidth = 0, buttonHeight = 0;
  int32_t panelX = 0, panelY = 0;
  int32_t yesX = 0, yesY = 0, noX = 0, noY = 0;
  bool imageMessage = false;  // the text named a picture (leading ">")
  std::string text;           // CP932, as opened
  WindowPicture backdrop, panel, message;
  std::array<WindowPicture, 2> yes, no, single;  // normal, hovered
};
extern ConfirmPanelRecord ConfirmPanel;

// What a yes does, in the layers above: the game ended (the common reset,
// full screen left, the main loop told to quit); back to the title; the
// title shown at once (title mode 2, no question); the scene replay ended;
// the save screen's question carried out.
struct ConfirmUpcallTable {
  void (*quitGame)() = nullptr;
  void (*returnToTitle)() = nullptr;
  void (*titleAtOnce)() = nullptr;
  void (*endReplay)() = nullptr;
  void (*answerSaveQuestion)(int kind) = nullptr;
};
extern ConfirmUpcallTable ConfirmUpcalls;

// Opens the panel of `kind` with its text (CP932, lines split at "\n"; a
// text starting with ">" names a picture shown instead). In title mode 2 a
// title question resets at once and a replay question ends the replay at
// once. True: the question is the panel's now (answered or open).
bool OpenConfirm(std::string_view textCp932, int kind);
// The panel of a kind with the text the system settings give it (quit,
// title, end of replay, the quick-save notice; others their question).
void OpenConfirmOfKind(int kind);
// A press (button bits) and a pointer move while the panel is open.
void ConfirmClick(int buttons);
void ConfirmHover();
// Called by the frame composition while the panel is open; advances its
// phases one frame.
void DrawConfirm();
void CloseConfirm();
// Image handles made again from the kept pictures (after a loss).
void RebuildConfirmImages();

// The yes and no buttons' rectangles as laid out for a panel of w x h in a
// game screen of gameWidth x gameHeight with buttons of bw x bh (tests and
// the state file read them from the record).
void LayOutConfirmPanel(int kind, int gameWidth, int gameHeight, ConfirmPanelRecord* panel);
// The quick-save notice's blend parameter at frame `counter` (1-based).
int32_t QuickSaveNoticeAlpha(int32_t counter);

}  // namespace orvo
