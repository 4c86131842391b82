#pragma once
// Headless backend: a virtual clock of exactly 16 ms per present, input read
// from an input file (one event a line, `FRAME ACTION ARGS`), no window.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/backends/backend.h"

namespace orvo::platform {

// Loads the input file. On a malformed line, false with "FILE:LINE: message".
[[nodiscard]] bool LoadHeadlessInput(const std::string& path, std::string* error);
// The seed the loaded input file was recorded with (its `# seed N` line).
std::optional<uint32_t> HeadlessInputSeed();
// The frame of the input's first `quit`; -1 when it has none.
int HeadlessInputQuitFrame();
// Loads an input file for a window run: its events are pushed into the
// window at their passes (ScheduleWindowInput).
[[nodiscard]] bool LoadWindowInput(const std::string& path, std::string* error);
// Replaces the input with the text of an input file (tests).
[[nodiscard]] bool SetHeadlessInputText(const std::string& text, std::string* error);
// The pass whose input the next poll sees (counts presents from 0).
int HeadlessPass();
// The virtual display the screen modes see (tests; a reset gives back the
// 1920 x 1080 desktop and its list of usual sizes).
void SetHeadlessDisplay(DisplayMode desktop, std::vector<DisplayMode> modes);
// Makes every window style refused, as a platform without them would (tests).
void RefuseHeadlessWindowStyles(bool refuse);
// The window style last taken (WindowStyle).
int HeadlessWindowStyle();
// Puts the clock, pass counter, input and the kept sound back to their start.
void ResetHeadless();
// Keeps the sound mixed from now on (16 ms a present, 44100 Hz stereo; silence
// while no sound device is open), for WriteHeadlessAudio. Off after a reset.
void KeepHeadlessAudio(bool keep);
// The sound kept so far as a 16-bit WAV file; false when it cannot be written
// or outgrew a WAV file (about 6.7 hours).
[[nodiscard]] bool WriteHeadlessAudio(const std::string& path);
// True when the input file holds no event at or after the current pass
// (blocking waits are then treated as answered).
bool HeadlessInputExhausted();
// The characters of `text` events seen so far (UTF-8), cleared by the call.
std::string TakeHeadlessText();

}  // namespace orvo::platform
