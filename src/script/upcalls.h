#pragma once
// The services of higher layers the interpreter calls back into. Every entry
// is assigned at start-up by engine/wiring.cpp (a subsystem that is not built
// yet gets a named stand-in there), so none is ever null once the engine
// runs; tests assign what they observe.
#include <string_view>

namespace orvo {

struct ScriptUpcallTable {
  // Loads a script into a slot: true when loaded. The archive loader in the
  // engine; tests serve scripts from memory.
  bool (*loadScript)(std::string_view name, int slot) = nullptr;
  // Text: removes a speaker name marked for removal at the next message.
  void (*removeMarkedSpeaker)() = nullptr;
  // Choices: open the choice screen, or the click map of that name.
  void (*openChoices)() = nullptr;
  void (*openClickMap)(std::string_view mapName) = nullptr;
  // Engine: the scene release of a jump (image store, background voices,
  // every image handle, the scene shown again).
  void (*releaseSceneForJump)() = nullptr;
  // Scene replay: ends it.
  void (*endReplay)() = nullptr;
  // Sprites: the position tables back to their defaults.
  void (*resetSpritePositions)() = nullptr;
  // Message window: the quick buttons' state after the read state changed.
  void (*refreshQuickButtons)() = nullptr;
  // Save data: the global file written from memory, so that bits cleared by
  // the flag commands are cleared in the file too.
  void (*writeGlobal)() = nullptr;
  // Gallery: the position of a picture in the gallery's picture list (its
  // seen-image bit), or -1 when the list does not hold it.
  int (*galleryImageIndex)(std::string_view name) = nullptr;
  // Developer logs: a script was loaded into slot 0 (a jump, a call, a
  // return, the start).
  void (*mainScriptLoaded)() = nullptr;
  // Staff roll: SLEEP during the roll stops its lines rising.
  void (*freezeRoll)() = nullptr;
};
extern ScriptUpcallTable ScriptUpcalls;

}  // namespace orvo
