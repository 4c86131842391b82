#pragma once
// The start-up state of the text subsystem and of every record below it.
namespace orvo {

// Everything ResetSoundAtStartup and ResetGraphicsAtStartup reset, then the
// glyph atlas (its cells,
// the hiragana images, the custom characters, the font list), the system
// text writer's glyphs, the message page, the speaker name, the window's
// pictures and quick buttons, the glyph service and the text upcalls.
void ResetTextAtStartup();

}  // namespace orvo
