#pragma once
// The start-up state of the picture layers and of every record below them.
namespace orvo {

// Everything ResetScriptAtStartup resets, then the image store and its
// caches, the sets, the sprite slots, the layers, the transition, the
// composition's records and the graphics upcalls. The sprite position tables
// are reset again by the game reset, once the screen size is known.
void ResetGraphicsAtStartup();

}  // namespace orvo
