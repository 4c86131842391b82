#pragma once
// The services of higher layers that the picture layers and the frame
// composition call back into. Every entry is assigned at start-up by
// engine/wiring.cpp (a subsystem that is not built yet gets a named stand-in
// there), so none is null once the engine runs; a null entry (tests of this
// library alone) does nothing or answers "no".
#include <cstdint>
#include <string_view>

#include "state/engine/call_up.h"

namespace orvo {

struct GraphicsUpcallTable {
  // Engine: one inline frame (poll, sound, compose, present), and a present
  // of the frame as drawn; both give framesToSkip. The input poll alone.
  int32_t (*stepFrameInline)() = nullptr;
  int32_t (*presentInline)() = nullptr;
  void (*pollInput)() = nullptr;
  // Engine: the window menu enabled or not (the scroll disables it).
  void (*setWindowMenuEnabled)(bool on) = nullptr;
  // Screen modes: set the screen mode again after the device was lost,
  // which rebuilds every image.
  void (*resetScreenMode)() = nullptr;
  // Sound: one sound tick (the effect wait loop).
  void (*updateSound)() = nullptr;
  // Save data: a picture was shown (the seen-image bits of the gallery).
  void (*reportSeenImage)(std::string_view name) = nullptr;
  // Staff roll: a background shown while the roll runs.
  void (*staffRollImage)(std::string_view name) = nullptr;
  // Developer watch: true in frames where the watched sprite slot blinks off.
  bool (*blinkHidesSlot)(int slot) = nullptr;

  // Animations and movies (they play sound, so they sit above this layer and
  // the sound layer). drawFullScreenAnimation answers true when it drew the
  // frame in place of everything else; finishEndedMovie runs late in every
  // frame and closes a movie that ended; the background animation draws
  // background mode 5.
  bool (*drawFullScreenAnimation)() = nullptr;
  void (*finishEndedMovie)() = nullptr;
  void (*stopBackgroundAnimation)() = nullptr;
  void (*drawBackgroundAnimation)() = nullptr;
  // Manpu effects (they play sound too): attached to a sprite slot by name,
  // drawn behind and in front of the sprites.
  void (*attachManpu)(int slot, std::string_view name) = nullptr;
  void (*drawManpuBack)() = nullptr;
  void (*drawManpuFront)() = nullptr;

  // Message text and window. The composition sets the blend parameter
  // before each call: the base with the window opacity (never for window
  // type 1); the text and the face-window overlay with the text opacity;
  // the second overlay with the window opacity. drawSpeakerName gets the
  // plate's opacity (the configured one) and the name text's.
  void (*removeSpeakerName)() = nullptr;
  void (*drawWindowBase)() = nullptr;
  void (*drawMessageText)(int textOpacity) = nullptr;
  void (*drawFaceWindowOverlay)() = nullptr;
  void (*drawSecondWindowOverlay)() = nullptr;
  void (*drawSpeakerName)(int plateOpacity, int textOpacity) = nullptr;
  void (*drawWindowButtons)() = nullptr;
  // Battle: its overlay over the message window.
  void (*drawBattleWindowOverlay)() = nullptr;
  // Menus: the confirmation panel (while one is open) and the side menu.
  void (*drawConfirmPanel)() = nullptr;
  void (*drawSideMenu)() = nullptr;
  // Save: the player's notice of a failed save or load, over everything.
  void (*drawPlayerNotice)() = nullptr;
};
extern GraphicsUpcallTable GraphicsUpcalls;

}  // namespace orvo
