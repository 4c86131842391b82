#pragma once
// The one place where the engine hands the lower layers what they call back
// into: the command table's entries, every upcall of the interpreter and the
// picture layers, and the operations of the screen-driver table.
namespace orvo {

// Run at start-up after the records are reset (ResetAtStartup). Leaves no
// upcall empty; a subsystem not built yet gets its stand-in.
void WireSubsystems();

// True when every entry of the interpreter's and the layers' upcall tables
// is assigned (checked by a test after start-up).
bool AllUpcallsWired();

}  // namespace orvo
