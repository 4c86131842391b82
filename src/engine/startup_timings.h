#pragma once
// The start-up's moments on standard error, in milliseconds since the
// process started, when the environment asks for them (ORVO_TIMINGS=1);
// nothing is printed otherwise. The moments:
//   run-start         the game begins to run (after exec, the loading of the
//                     shared libraries and the command line)
//   window-open       the backend's window (or virtual screen) is open
//   step NAME         a step of the start-up sequence begins
//   first-present     the first frame is shown
//   transition-start  the first frame of the first transition is shown
//   scene-shown       the first page's pictures and message window are shown
//                     and only its typing goes on (no transition or window
//                     fade left)
//   page-typed        the first still screen at a click wait: the first page
//                     typed and shown, nothing moving
// Each line ends with the peak resident set so far.
#include <string_view>

namespace orvo {

// Reads the request from the environment; the moments are forgotten.
void BeginStartupTimings();

void NoteWindowOpen();
void NoteStartupStep(std::string_view nameUtf8);

// After each present: notes the moments the frame just shown reaches.
void NoteFramePresented();

}  // namespace orvo
