#pragma once
namespace orvo {

// The text library's start-up reset: everything below it (the graphics
// reset), then the message page, the speaker name, the window's pictures and
// quick buttons, the glyph service and the text upcalls.
void ResetTextAtStartup();

}  // namespace orvo
