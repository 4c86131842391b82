#pragma once
// The window menu of the windowed screen mode: its items, the rules that
// enable them, the commands they run, and the strip that shows them. SDL
// windows have no menu of their own, so the engine draws a bar above the
// game screen (where the mouse position reads a negative y) and the window
// backend shows it; the strip's clicks and keys mark items "chosen", and the
// input poll runs the first chosen item's command.
//
// Keyboard: F10 puts the focus on the strip (and takes it away again); Left
// and Right move along it, Enter or Down opens "終了" or chooses the item,
// Up closes the drop-down, Esc closes the drop-down or leaves the strip.
// While the strip has the focus or a drop-down is open, it takes every key
// and every press, so no game key fires.
#include <array>
#include <cstdint>

#include "platform/render/soft_image.h"

namespace orvo {

// The items, in the order they stand on the strip. "回想終了" hangs under
// "終了" in its drop-down.
namespace WindowMenuItem {
enum : int {
  Exit = 0,      // ゲーム終了
  Title,         // タイトルへ戻る
  Save,          // セーブ
  Load,          // ロード
  Config,        // 設定
  Maximise,      // 最大化
  StandardSize,  // 標準サイズ
  End,           // 終了 (during scene replay)
  EndReplay,     // 回想終了, under 終了
  Count,
};
}

// SetWindowMenuState's states.
namespace WindowMenuState {
enum : int { Normal = 0, SaveLoadScreen = 2, Dialog = 3 };
}

inline constexpr int kMenuStripHeight = 22;        // pixels above the game screen
inline constexpr int kMenuDropDownRowHeight = 20;  // one entry of a drop-down

struct WindowMenuEntry {
  bool present = false;
  bool enabled = false;  // by the enabling rules
  bool chosen = false;   // clicked or chosen by key, not yet read by the poll
};

struct WindowMenuRecord {
  std::array<WindowMenuEntry, WindowMenuItem::Count> items{};
  // The strip: the item under the pointer or the keyboard's item (-1 none),
  // the open drop-down of "終了", the keyboard focus.
  int32_t hovered = -1;
  bool dropDownOpen = false;
  bool focused = false;
  platform::SoftImage strip;  // what the backend shows; empty when no item is present
  // A scale the engine gave the window, which the window system may apply a
  // few passes later: until the window reports it (or the wait runs out) the
  // old size it still reports is not taken as the player's.
  double requestedScale = 1.0;
  int32_t requestWait = 0;  // polls left
};
extern WindowMenuRecord WindowMenu;

// The menu rebuilt empty, then (with `withItems`) with its items and their
// enabling rules. Nothing in screen modes 1 and 2, nor with the side menu on
// once the side menu is built (until then its items are the way to quit).
void BuildWindowMenu(bool withItems);
// The items enabled for a state (Normal, SaveLoadScreen, Dialog) and the
// quick-save refusal set with them.
void SetWindowMenuState(int state);
// Whether an item can be chosen: present, enabled by the rules, and its
// screen built.
bool WindowMenuItemUsable(int item);

// The input poll's step for the menu: every chosen mark read and dropped
// while a blocking manpu effect, a movie or a full-screen animation runs;
// otherwise the first chosen item in the poll's order runs its command.
// True when a command ran (the poll then ends).
bool RunChosenWindowMenuCommand();
// The window's scale as the player left it, by the sizing policy: taken
// (with "標準サイズ" offered) or set back.
void TrackWindowScale();

// The strip's part of the routers. While the strip is modal (focused or
// with an open drop-down) it takes every press and key.
bool WindowMenuModal();
void PressOnWindowMenu(int buttons);
void HoverOnWindowMenu();
// 1 when the strip took the key (F10, and every key while it is modal).
int KeyOnWindowMenu(int code);

// The item under a game-screen position (negative y over the strip, the open
// drop-down below it); -1 for none.
int WindowMenuItemAt(int x, int y);
// The strip drawn again from the record and handed to the backend.
void RefreshWindowMenuStrip();
// The window back to its standard size, as the item 標準サイズ does.
void RestoreStandardWindowSize();
// A scale asked of the window; the scale tracking waits for it to show.
void RequestWindowScale(double scale);

}  // namespace orvo
