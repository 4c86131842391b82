#pragma once
// The ordered queue of input changes both backends fill: every button press
// and release, wheel notch count and key down and up, in the order they
// happened, each with the mouse position it happened at. The input poll
// takes them one at a time, so a click shorter than a frame still counts.
#include <cstddef>
#include <deque>

namespace orvo::platform {

namespace InputKind {
inline constexpr int Press = 0;    // code: the button bit (1 left, 2 right, 4 middle)
inline constexpr int Release = 1;  // code: the button bit
inline constexpr int Wheel = 2;    // code: whole notches, positive away from the user
inline constexpr int KeyDown = 3;  // code: the key code of the key snapshot
inline constexpr int KeyUp = 4;    // code: the key code
}  // namespace InputKind

struct InputTransition {
  int kind = InputKind::Press;
  int code = 0;
  int x = 0;  // game-screen pixels, as the backend's mouse position
  int y = 0;
};

// Far more than a player makes between two polls; the bound only guards
// against a game that stops polling for a long time.
inline constexpr size_t kInputQueueLimit = 512;

struct InputQueue {
  std::deque<InputTransition> entries;
};

// Appends one change. A full queue first gives up its oldest wheel entry,
// then its oldest press and release (or key down and up) pair, so that no
// button or key is left held; only a queue without either loses its oldest.
void PushInput(InputQueue& queue, const InputTransition& transition);
// The oldest change, removed; false when there is none.
bool PopInput(InputQueue& queue, InputTransition* out);

}  // namespace orvo::platform
