#pragma once
// The start-up state of the script layer and of every record below it.
namespace orvo {

// The engine records and the screen table, the records other subsystems
// share (text, sound, save, debugger), the variables, the interpreter's
// registers, the error list and the command table back to their start, and
// the upcalls emptied. Script slots keep their buffers.
void ResetScriptAtStartup();

}  // namespace orvo
