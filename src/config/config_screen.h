#pragma once
// The configuration screen (overlay Config): up to 300 elements, each a
// rectangle of the screen element table (Config.screenElements, placed by
// the configuration file and the system settings script) with a fixed
// meaning given by its number: radio choices, toggles, sliders, buttons,
// sound tests, the voice filters' pairs. Every change takes effect at once;
// closing with the cancel choice puts G0..G99 and the screen mode back as
// they were when the screen opened.
//
// Pictures: "sys_cfg1" the background, "sys_cfg2" the lit sheet (every
// element's lit look at its own place), "sys_cfg3" the slider knob,
// "sys_cfg4" the optional hover sheet (else the lit sheet at half blend);
// the voice-filter page uses "sys_pv1", "sys_pv2" and "sys_pv4" instead.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "state/engine/settings.h"

namespace orvo {

// What an element does, by its number.
namespace ConfigControl {
enum : int32_t { None = 0, Radio = 1, Toggle = 2, Slider = 3, Button = 4, Pair = 5 };
}

// An element's kind: 0 absent, 1 plain, 2 a slider with minus and plus
// buttons, 3 a pair with two sub-buttons.
namespace ConfigElementKind {
enum : int32_t { Absent = 0, Plain = 1, SliderWithButtons = 2, PairWithButtons = 3 };
}

// The screen mode is not a G variable; radio elements 0..2 name it so.
inline constexpr int kScreenModeVariable = -1;

// The meaning of element e: for a radio the variable and the value it sets;
// for a toggle the variable (and its bit, -1 for the whole value); for a
// slider the variable; for a pair the variable and its bit. Buttons have
// no variable.
struct ConfigControlOf {
  int32_t control = ConfigControl::None;
  int variable = 0;
  int32_t value = 0;
  int bit = -1;
};
ConfigControlOf DescribeConfigElement(int e);

// The value an element shows: a radio or a toggle 1 when lit, else 0; a
// slider its variable; a pair 1 when its side is lit.
int32_t ConfigElementValue(int e);

// The slider value for a pointer at x over slider element e (the hovered
// part of a kind-2 slider steps it by 16 instead).
int32_t SliderValueAt(int e, int x);

inline constexpr int kConfigModeChangeTicks = 10;
inline constexpr int kFirstFilterElement = 100;
inline constexpr int kLastFilterElement = 227;

struct ConfigScreenState {
  bool open = false;
  int32_t hovered = 0;      // element + 1; 0 nothing
  int32_t hoveredPart = 0;  // 0 the element, 1 minus or first, 2 plus or second
  bool held = false;        // the mouse button went down on the screen
  int32_t countdown = 0;    // ticks of ignored input after a screen-mode change
  int32_t page = 0;         // 0 main, 1 voice-filter page
  int32_t voiceTestTurn = 0;
  std::array<int32_t, kScreenElementCount> kinds{};
  // Taken at opening: G0..G99, the screen mode, G53 or G95, the loop.
  std::array<int32_t, 100> savedG{};
  int32_t savedScreenMode = 0;
  int32_t savedSoundOff = 0;
  std::string loopName;
  // Soft images and their handles; -1 for none.
  int backgroundSoft = -1, litSoft = -1, knobSoft = -1, hoverSoft = -1;
  int background = -1, lit = -1, knob = -1, hover = -1;
  int knobWidth = 0;
};
extern ConfigScreenState ConfigScreen;

// The font list of element 30: the installed names (CP932), 48 a page in
// columns of 16, and along its top the bold switch, apply-and-close and
// the page arrows. Its hover: a name's index on the page, or one of these.
namespace FontDialogHit {
enum : int32_t { None = -1, Bold = -2, Apply = -3, Previous = -4, Next = -5 };
}
inline constexpr int kFontsPerPage = 48;
inline constexpr int kFontRows = 16;
struct FontDialogState {
  bool open = false;
  std::vector<std::string> names;
  int32_t page = 0;
  int32_t hovered = FontDialogHit::None;
  std::string chosen;  // CP932
  bool bold = false;
  // The font settings as they were when the list opened.
  std::string savedName;
  int32_t savedBold = 0;
  int x = 0, y = 0, width = 0, height = 0;  // game pixels
  int soft = -1, image = -1;
};
extern FontDialogState FontDialog;

// Columns of the list: one up to 16 names, two up to 47, three beyond.
int FontDialogColumns(size_t names);
// Opens the list over the screen with these names (element 30 gives the
// installed ones).
void OpenFontDialog(std::vector<std::string> names);
void CloseFontDialog(bool restore);
void HoverFontDialog(int x, int y);
void ClickFontDialog(int buttons);
void DrawFontDialog();

// Operations only the engine can do, assigned at start-up.
struct ConfigScreenHooks {
  // The screen-mode service (false: not switched).
  bool (*switchScreenMode)(int mode) = nullptr;
  // The questions put after closing: back to the title, end the game.
  void (*confirmReturnToTitle)() = nullptr;
  void (*confirmQuit)() = nullptr;
};
extern ConfigScreenHooks ConfigHooks;

void OpenConfig(int quiet);
void DrawConfig();
int HoverConfig();
int PressConfig(int buttons);
int ReleaseConfig(int buttons);
void ConfigTick();
// Nothing moves by itself: no held slider, no countdown running.
bool ConfigStill();
// Closes the screen, keeping the changes or putting them back.
void CloseConfig(bool cancel);
void RebuildConfig();

// Element 66: the configured defaults.
void ResetConfigDefaults();

}  // namespace orvo
