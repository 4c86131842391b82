#pragma once
// Key codes as the engine sees them: the 256 DirectInput codes of the key
// snapshot. Both backends translate into these; the engine never sees SDL's.
#include <string>
#include <string_view>

namespace orvo::platform {

// The codes the engine's key map reads by name.
inline constexpr int kKeyEscape = 0x01;
inline constexpr int kKeyBackspace = 0x0E;
inline constexpr int kKeyW = 0x11;
inline constexpr int kKeyR = 0x13;
inline constexpr int kKeyReturn = 0x1C;
inline constexpr int kKeyLeftCtrl = 0x1D;
inline constexpr int kKeyA = 0x1E;
inline constexpr int kKeyS = 0x1F;
inline constexpr int kKeyL = 0x26;
inline constexpr int kKeyLeftShift = 0x2A;
inline constexpr int kKeyRightShift = 0x36;
inline constexpr int kKeySpace = 0x39;
inline constexpr int kKeyF1 = 0x3B;
inline constexpr int kKeyF5 = 0x3F;
inline constexpr int kKeyF10 = 0x44;
inline constexpr int kKeyNumpadEnter = 0x9C;
inline constexpr int kKeyRightCtrl = 0x9D;
inline constexpr int kKeyUp = 0xC8;
inline constexpr int kKeyPageUp = 0xC9;
inline constexpr int kKeyLeft = 0xCB;
inline constexpr int kKeyRight = 0xCD;
inline constexpr int kKeyDown = 0xD0;
inline constexpr int kKeyPageDown = 0xD1;

// The key code of an SDL scancode; 0 for a key that has none.
int KeyCodeFromScancode(int scancode);

// The key code of a key name of the input file (RETURN, ESCAPE, SPACE,
// BACKSPACE, TAB, LCTRL, RCTRL, LSHIFT, RSHIFT, UP, DOWN, LEFT, RIGHT, PAGEUP,
// PAGEDOWN, NUMPADENTER, A..Z, 0..9, F1..F12; any letter case), or of any
// other key as its code in hexadecimal ("0x47", 0x01..0xFF); -1 when the
// name is unknown.
int KeyCodeFromName(std::string_view name);
// The name KeyCodeFromName reads back as `code`: the plain name where the
// key has one, else its hexadecimal code.
std::string KeyNameOfCode(int code);
// An SDL scancode that KeyCodeFromScancode maps to `code`; 0 when none does.
int ScancodeFromKeyCode(int code);

}  // namespace orvo::platform
