#pragma once
// The input poll of each tick: reads the platform's mouse, wheel and keys
// into InputState and offers every change to the screen that owns it.
#include <cstdint>

namespace orvo {

// 1 when an event was taken this tick (the tick then only composes).
int PollInput();
// Input changes the polls have seen so far (queued changes and moves of the
// mouse), so that the main loop can tell whether any came in a pass.
extern uint32_t InputChangesSeen;
// The poll of a command's own frame loop: as PollInput, but dropped files
// and chosen window-menu items are left for the tick's poll.
void PollInputInline();

// Routers; each answers 1 when it took the event. They reach the screens
// through the screen table, reading which input each entry takes, and the
// menus and the confirmation panel through the service table. The press of
// a real button; Enter and Esc press for the buttons too, but never on the
// window menu's strip.
int HandleMousePress(int buttons);
int HandleMouseRelease(int buttons);
int HandleMouseMove();
int HandleWheel();
int HandleKeyDown(int code);

// The engine's own screen operations, which the wiring puts in the table:
// a click on the message (the left button advances it); the script mode's
// press (skipping or auto mode ended first, then the quick buttons, then the
// message), hover and release (the quick buttons); Space on the hidden
// window; Page Up and Down scrolling an open screen as two wheel notches.
int PressOnMessage(int buttons);
int PressInScript(int buttons);
int FollowPointerInScript();
int ReleaseInScript(int buttons);
int SpaceShowsWindow(int code);
int PageKeysScroll(int code);

// The developer configuration's reload key (F5): a game played from its
// source folder sets this to rebuild and restart; null otherwise.
extern void (*DeveloperReloadKey)();
int HandleKeyUp(int code);

}  // namespace orvo
