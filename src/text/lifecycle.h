#pragma once
// The start-up state of the text subsystem and of every record below it.
namespace orvo {

// Everything ResetGraphicsAtStartup resets, then the glyph atlas (its cells,
// the hiragana images, the custom characters, the font list) and the system
// text writer's glyphs.
void ResetTextAtStartup();

}  // namespace orvo
