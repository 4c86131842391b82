#pragma once
// Headless backend: a virtual clock of exactly 16 ms per present, input read
// from an input file (one event a line, `FRAME ACTION ARGS`), no window.
#include <string>

namespace orvo::platform {

// Loads the input file. On a malformed line, false with "FILE:LINE: message".
[[nodiscard]] bool LoadHeadlessInput(const std::string& path, std::string* error);
// Replaces the input with the text of an input file (tests).
[[nodiscard]] bool SetHeadlessInputText(const std::string& text, std::string* error);
// The pass whose input the next poll sees (counts presents from 0).
int HeadlessPass();
// Puts the clock, pass counter and input back to their start.
void ResetHeadless();
// True when the input file holds no event at or after the current pass
// (blocking waits are then treated as answered).
bool HeadlessInputExhausted();
// The characters of `text` events seen so far (UTF-8), cleared by the call.
std::string TakeHeadlessText();

}  // namespace orvo::platform
