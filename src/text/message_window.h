#pragma once
// The message window: its pictures and the other system parts the engine
// loads once, the three window types (0 the window picture "sys_tw", 1
// full-screen text without a picture, 2 a picture named by CHG_TW), the fade
// in and out, the name plate, the quick buttons with hover, zoom and their
// actions, hiding the window and the panic picture.
//
// The window's geometry lives in SystemFlags 182..195 (S::windowX ...); its size
// comes from the window picture. The fade record is the composition's
// (WindowFade, graphics/makescr.h), which steps it once a frame; the window
// starts it. Pictures are soft images kept for rebuilding, each with an
// image handle made from it; all are owned here.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/soft_image.h"

namespace orvo {

// The quick buttons by number, each named for its action.
namespace QuickAction {
enum : int {
  Skip = 1,
  Hide = 2,
  Backlog = 3,
  Auto = 4,
  QuickSave = 5,
  QuickLoad = 6,
  Save = 7,
  Load = 8,
  Config = 9,
  ReplayVoice = 10,
  Title = 11,
  Nothing12 = 12,
  Nothing13 = 13,
  Title14 = 14,
  Title15 = 15,
  Panic = 16,
};
}

inline constexpr int kQuickButtonCount = 16;

struct WindowPicture {
  int softImage = -1;  // owned
  int image = -1;      // owned, made from softImage
  int width = 0, height = 0;
  bool present() const { return softImage >= 0; }
};

inline constexpr int kBacklogPartCount = 11;

struct SystemPartsRecord {
  WindowPicture base;         // "sys_tw" (type 0) or the CHG_TW picture (type 2)
  WindowPicture second;       // "sys_tw2", over the window
  WindowPicture faceOverlay;  // "sys_tw_face", while a face is shown
  WindowPicture frameParts;   // "win_parts", or its grey replacement
  WindowPicture namePlate;    // "sys_np"
  WindowPicture clickWait;    // "sys_clickw", frames side by side
  WindowPicture choiceBase;   // "sys_sel", or a frame built from win_parts
  WindowPicture choiceBase2;  // "sys_sel2"
  std::array<WindowPicture, kBacklogPartCount> backlogParts;  // "sys_bl_bar" ... "sys_bl_line"
  WindowPicture panic;  // "PANIC.BMP" while the panic picture is up
};
extern SystemPartsRecord SystemParts;

namespace QuickButtonState {
enum : int32_t { Absent = -1, Normal = 0, Hover = 1, Pressed = 2 };
}

struct QuickButton {
  int32_t state = QuickButtonState::Absent;
  int32_t width = 0, height = 0;          // of the normal picture
  int32_t zoom = 0;                       // 0 .. the configured maximum
  std::array<WindowPicture, 3> pictures;  // "SYS_QBnnA" normal, "B" hover, "C" pressed
};

struct QuickButtonsRecord {
  std::array<QuickButton, kQuickButtonCount> buttons;  // index = number - 1
  int32_t hovered = 0;                                 // button number, 0 none
  // Set by the system settings script: 0 three pictures a button, the hover
  // picture moved by the offset; 1 normal and pressed pictures with the
  // common highlight ("SYS_QB_ON", "SYS_QB_ON2" for button 2) at the offset.
  int32_t style = 0;
  int32_t hoverOffsetX = 0, hoverOffsetY = 0;
  WindowPicture highlight, highlight2;
  // The speed values of the auto-speed buttons (AUTO_SPD), empty without
  // them: the buttons store their step 0..n-1 in the auto speed setting.
  std::vector<int32_t> autoSpeedSteps;
};
extern QuickButtonsRecord QuickButtons;

// Where system pictures come from: by default resource loading (LoadImage of
// archive/file.h); tests serve their own. Returns a new soft-image handle the
// window then owns, or -1.
extern int (*LoadSystemPicture)(std::string_view name);

// Loads every system part and the quick buttons, sets the window type to -1
// and then 0, and closes the page (start-up and every new game).
void LoadSystemParts();
// Releases every picture (start-up reset).
void ReleaseSystemParts();
// Image handles made again from the kept soft images (after a loss).
void RebuildWindowImages();

// TW_MODE: window type 0, 1 or 2; nothing when it is the current one.
void SetWindowType(int type);
// CHG_TW: the picture and the ten geometry values (x, y, text x, text y,
// text area width and height, plate x, plate y, icon x, icon y), then type 2.
void ChangeWindowPicture(std::string_view name, const std::array<int32_t, 10>& values);
// The type-0 layout of the configuration into SystemFlags 184..195.
void ApplyConfiguredWindowLayout();
// The window picture filled with the player's window colour again (after the
// colour settings changed).
void RemakeWindowBase();

// WIN_OPEN and WIN_CLOSE: over `ms` milliseconds (one frame per 60), at once
// below two frames or while skipping.
void OpenWindow(int ms);
void CloseWindow(int ms);
// TW_SET and instant text: shown or hidden at once, the fade value with the
// flag (a later WIN_CLOSE or hide then fades from the window as it is seen).
void SetWindowShown(bool shown);

// The composition's calls; the blend is set by the caller.
void DrawWindowBase();
void DrawFaceWindowOverlay();
void DrawSecondWindowOverlay();
void DrawSpeakerName(int plateOpacity, int textOpacity);

// Quick buttons.
void UpdateButtonHover();
int ClickQuickButtons();  // 1 when a button took the click
// The buttons act on the press; the release only puts a button shown
// pressed back to its hover or normal picture.
void ReleaseQuickButtons();
void DrawQuickButtons();
void QuickButtonAction(int number);
// The auto value the auto button turns auto mode on with: (255 - a) / 16 + 1
// for the auto speed a. With auto-speed buttons an auto speed below their
// count names a step, whose value is the speed; a larger one is a speed.
int32_t AutoValueOfSetting();

// The window-hidden overlay and the panic picture: opened (as their quick
// buttons do), their draws and presses.
void HideWindow();
void ShowPanicPicture();
int PressWhileHidden(int buttons);
void DrawPanicPicture();
int PressDuringPanic(int buttons);

// A frame of width x height built from a 9-part picture: corners, edges and
// the inside copied as they are (the replacement of "sys_sel").
platform::SoftImage BuildNinePartFrame(const platform::SoftImage& parts, int width, int height);

}  // namespace orvo
