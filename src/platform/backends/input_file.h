#pragma once
// The input file of headless runs: one event a line, `FRAME ACTION ARGS`.
// Frames count main-loop passes from 0. Blank lines and lines starting with
// `#` are skipped.
#include <string>
#include <string_view>
#include <vector>

namespace orvo::platform {

namespace InputAction {
inline constexpr int Move = 0;     // x, y
inline constexpr int Down = 1;     // button
inline constexpr int Up = 2;       // button
inline constexpr int Wheel = 3;    // notches: positive away from the user
inline constexpr int KeyDown = 4;  // key
inline constexpr int KeyUp = 5;    // key
inline constexpr int Text = 6;     // text (UTF-8)
inline constexpr int Drop = 7;     // text (a path, UTF-8)
inline constexpr int Quit = 8;
}  // namespace InputAction

// Mouse button bits, as the backends report them.
inline constexpr int kButtonLeft = 1;
inline constexpr int kButtonRight = 2;
inline constexpr int kButtonMiddle = 4;

struct InputEvent {
  int frame = 0;
  int action = InputAction::Move;
  int x = 0;  // game-screen pixels
  int y = 0;
  int button = 0;
  int notches = 0;
  int key = 0;  // key code of the key snapshot
  std::string text;
  int line = 0;  // 1-based line of the input file it came from
};

// Parses an input file into single events, ordered by frame and, within a
// frame, by file order. `click X Y` becomes move + down at FRAME and up at
// FRAME + 1 (`rclick` the same with the right button); `key NAME` becomes a
// key-down at FRAME and a key-up at FRAME + 1. On a malformed line, false
// with "FILE:LINE: message" in `error`.
[[nodiscard]] bool ParseInputFile(std::string_view text, const std::string& fileName,
                                  std::vector<InputEvent>* events, std::string* error);

}  // namespace orvo::platform
