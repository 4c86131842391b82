#pragma once
// Recording a window session as an input file: every change the window's
// input queue takes, written as the `FRAME ACTION ARGS` line that a headless
// run replays at the same pass. Frames count presents, as the headless
// backend counts them, so the engine sees each event at the pass it saw it
// in the window. The file starts with the seed (`# seed N`), which a replay
// uses unless --seed says otherwise, and ends with the pass the session
// ended at (`N quit`).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvo::platform {

// Opens the file (replacing it) and writes its header. False with a message
// naming the file when it cannot be written.
[[nodiscard]] bool StartInputRecording(const std::string& path, uint32_t seed,
                                       std::string_view gameName, std::string* error);
bool InputRecordingActive();
// The lines of one change each, at `frame`. Written and flushed at once, so
// that a session that crashed still leaves its file.
void RecordMove(int frame, int x, int y);
void RecordButton(int frame, bool down, int buttonBit);
void RecordWheel(int frame, int notches);
void RecordKey(int frame, bool down, int keyCode);
void RecordDrop(int frame, std::string_view utf8Path);
// The session's end (the window closed or the game ended), then the file is
// closed; later records are dropped. False when a write failed on the way.
[[nodiscard]] bool FinishInputRecording(int frame);

// A scripted window session (defined by the window backend): the events of
// an input file are pushed into the window as SDL events when the present
// count reaches their frame, and come back through its event handling as a
// player's would. Given before the window opens.
struct InputEvent;
void ScheduleWindowInput(std::vector<InputEvent> events);

// The seed a recorded file names in its `# seed N` line before its first
// event; nullopt when it names none.
std::optional<uint32_t> RecordedSeed(std::string_view inputText);

}  // namespace orvo::platform
