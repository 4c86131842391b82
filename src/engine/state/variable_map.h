#pragma once
// The script variables the engine gives a meaning to: one name per index.
//
// S n is SystemFlags[n] (engine/state/global.h), 1000 signed 32-bit values
// saved with a save slot and cleared by a new game. G n is Variables.g[n]
// (script/variables.h), the player's 100 persistent settings, kept in the
// global save file. Scripts may write any of them; "written by" names the
// engine's own writers. "8.8" means value x 256.
//
// A range is a named first index (a plural name, or a table) with its size
// beside it and a helper for one entry. Every name is listed once more in
// the tables at the end, where a compile-time check refuses an index named
// twice.
#include <array>
#include <cstddef>

namespace orvo {

inline constexpr int kSystemFlagCount = 1000;   // S0..S999
inline constexpr int kUserVariableCount = 100;  // G0..G99

// Sizes of the ranges below.
inline constexpr int kLineUpMax = 5;  // line-up slots 0..4, each with a motion record
// Entry start(n) + i of a position table is sprite i of an n-sprite line-up.
inline constexpr int kPositionTableSize = 15;
inline constexpr int kObjectSlotCount = 32;
inline constexpr int kMaxCostumeKeys = 100;   // only these take part in substitution
inline constexpr int kTextColourCount = 8;    // configured text colours, from S messageColour on
inline constexpr int kVoiceVolumeCount = 32;  // per-character voice volumes, from G voiceVolumes on
inline constexpr int kSlotVolumeCount = 10;   // volume slots of slot volume mode
inline constexpr int kFixedVolumeCount = 5;   // the volumes of fixed volume mode
inline constexpr int kCustomOptionCount = 4;
inline constexpr int kSavedCallFrames = 10;  // call frames (and block depths) a save slot keeps

// The fields of one object record.
namespace ObjectField {
enum : int {
  layer = 0,  // 0 empty; drawn in the passes for layers 1, 2 and 3
  x = 1,
  y = 2,
  alpha = 3,
  // 4, 5, 6: set to 0 by OBJ_SET; 7: a further value of the scripts
  count = 8,
};
}

namespace S {

// Engine core: play state, input copies, timing.
enum : int {
  // 0 save and load allowed; 1 saving refused; 2 saving and loading refused;
  // 3 also settings, exit and maximise refused. Written by save control.
  saveControl = 0,
  playContext = 1,        // 0 title (no game), 1 normal play, 2 scene replay
  mouseButtonsCopy = 5,   // InputState.mouseButtons; written by the input poll
  namesChanged = 6,       // 1 when a character name is not its default; written by LoadSettings
  skipHeld = 8,           // 1 while skipping; written with the skip mode (STOP, read tracking)
  refreshRate = 16,       // display refresh rate in Hz as reported; written at start-up
  noSaveExists = 24,      // 1 when no save slot file exists; written by the game reset
  extraStepsScript = 29,  // as GameState.extraSteps; counted down by the run loop
};

// Effects: transitions, timed waits and everything a click may cut.
enum : int {
  // Non-zero: a click does not cut a transition or a timed wait short, and
  // skipping or the fast-effects setting does not drop them.
  effectsUnskippable = 3,
  transitionSpeed = 11,  // 0..4, scales transition kinds 11..24; back to 0 when one ends
  transitionCut = 19,    // 1 when a click cut the last transition short
  // The blink of a chosen choice or hot spot: 1..4 run it for 20, 40, 30 or
  // 50 frames (3 and 4 every 8 frames, else every 4); others none.
  choiceBlink = 22,
};

// The interpreter. The mirrors 800..802 travel with saves.
enum : int {
  oneStepPerTick = 10,    // non-zero: the run loop runs one instruction per tick
  runBesideEffects = 12,  // 1: the script runs beside effects of busy level 3 and above
  // 30..37: the kTextColourCount configured text colours, ARGB; written by
  // the game reset.
  messageColour = 30,        // unread message text
  readMessageColour = 31,    // read message text (when G readTextColour is set)
  choiceColour = 32,         // choice text
  hoveredChoiceColour = 33,  // the hovered choice's text
  furtherTextColours = 34,   // the other four
  callDepth = 800,           // mirrors Interpreter.callDepth
  blockDepth = 801,          // mirrors Interpreter.blockDepth
  currentPc = 802,           // offset of the instruction being executed
  lastLineRead = 809,        // 1 when the last message line had been read before
  subScriptActive = 852,     // non-zero while a CALL2 sub-script runs in slot 1
};

// Pictures: the image store's filters and the sprite layer.
enum : int {
  // Bits 24..26 kind (0 tinted grey, 1 multiply), 16..23 / 8..15 / 0..7
  // factors of the third, second and first colour byte; 0 no filter.
  colourFilter = 15,
  spriteMotionSet = 7,     // cleared by the game reset with the position tables
  colourNegative = 26,     // bit 0: invert colours
  lineUpPattern = 50,      // line-up draw order pattern 0..4
  bringCount = 52,         // values of the last BRING
  spriteYTable = 55,       // kPositionTableSize entries
  spriteXTable = 70,       // kPositionTableSize entries
  motionAlphas = 95,       // kLineUpMax entries, 8.8 (65280 opaque)
  motionXs = 100,          // kLineUpMax entries, 8.8 offsets
  motionYs = 105,          // kLineUpMax entries, 8.8 offsets
  lineUpAlphas = 170,      // kLineUpMax entries, 0..255, given when SPR fills the slot
  costumeSelectors = 700,  // kMaxCostumeKeys entries: k-th PREFIX of the sprite sets, 0 none
};

// Layers: the overlay, the background zoom and pan, the objects.
enum : int {
  overlayDepth = 18,  // OverlayDepth
  bgMode = 150,       // BgMode
  bgZoom = 151,       // per mille (1000 = natural size), 8.8
  bgZoomSteps = 152,  // frames of zoom or pan still to run
  bgCentreX = 153,    // image point shown at the screen centre, 8.8
  bgCentreY = 154,
  bgSourceWidth = 155,  // size of the zoom source
  bgSourceHeight = 156,
  bgTargetX = 157,  // 8.8
  bgTargetY = 158,
  bgStepX = 159,  // per-frame increments, 8.8
  bgStepY = 160,
  bgStepZoom = 161,
  objectRecords = 200,  // kObjectSlotCount records of ObjectField::count values
};

// The message window: forced auto mode and the layout of the window, set
// from the configuration by GAMEINIT and by CHG_TW. Pixels.
enum : int {
  messageWindowShown = 14,  // 1 while the window is open; written by its fade
  forcedAutoMode = 20,      // non-zero: a new message turns auto mode on with this value
  waitIconX = 182,          // click-wait icon of window types 1 and 2, from the window
  waitIconY = 183,
  windowX = 184,
  windowY = 185,
  textOffsetX = 186,  // inside the window
  textOffsetY = 187,
  textAreaWidth = 188,
  textAreaHeight = 189,
  charsPerLine = 190,  // full-width characters
  rowsPerPage = 191,
  charPitch = 192,  // pixels per full-width character
  linePitch = 193,
  namePlateX = 194,  // offset from the window position
  namePlateY = 195,
  defaultGlyphEffect = 23,   // appearance effect 0..6 of glyphs whose message sets none
  removeNameAtPageEnd = 40,  // 1: a shown speaker name goes at once when its page closes
  messageWindowType = 803,   // kept by the interpreter; -1 after the reset for a new script
};

// Save slots: run-time values copied into S just before a slot is written
// and copied back after its banks are read, so that they travel in the
// file. Written by the save module.
enum : int {
  savedAutoMode = 196,         // MessageState.autoMode
  savedQuickSkipSwitch = 197,  // the quick buttons' skip switch
  savedNamePlateState = 804,
  savedGameMode = 805,
  savedWaitState = 806,
  savedLineUpCount = 807,       // -1 in character mode
  savedReturnPcs = 810,         // kSavedCallFrames: return pc of call frames 1..10
  savedBlockDepths = 820,       // kSavedCallFrames: the caller's block depth of each frame
  savedBranchExits = 830,       // kSavedCallFrames: branch exit (its `}`) of depths 1..10, 0 none
  savedBranchCallDepths = 840,  // kSavedCallFrames: the call depth that opened that block
  savedResumeLine = 850,        // source line of the instruction at S currentPc
};

// Entry `entry` of a position table; entries past 14 fall into the tables
// after it (CHAR of slots 15..39 writes there).
constexpr int SpriteX(int entry) { return spriteXTable + entry; }
constexpr int SpriteY(int entry) { return spriteYTable + entry; }
// The motion record and line-up alpha of line-up slot 0..4.
constexpr int MotionAlpha(int slot) { return motionAlphas + slot; }
constexpr int MotionX(int slot) { return motionXs + slot; }
constexpr int MotionY(int slot) { return motionYs + slot; }
constexpr int LineUpAlpha(int slot) { return lineUpAlphas + slot; }
constexpr int CostumeSelector(int key) { return costumeSelectors + key; }
// The i-th of the configured text colours, 0..7.
constexpr int TextColour(int i) { return messageColour + i; }
// Field 0..7 of object slot 0..31.
constexpr int Object(int slot, int field) {
  return objectRecords + ObjectField::count * slot + field;
}

// Sound. Written by the sound module unless named otherwise.
enum : int {
  loopDucking = 2,       // loops play at (10 − S2) / 10 while a voice plays; written by scripts
  musicOnce = 17,        // non-zero: music plays once instead of looping (the staff roll)
  musicPlaying = 808,    // number of the music playing, 0 none
  musicRequested = 851,  // number of the music last asked for, kept when it could not play
};

}  // namespace S

namespace G {

// The message window's look and the text.
enum : int {
  windowBlue = 46,  // the colour the window is filled with, 0..255
  windowGreen = 47,
  windowRed = 48,
  windowColourFill = 49,  // non-zero: the window is filled with that colour
  readTextColour = 54,    // non-zero: read lines show in S readMessageColour
  textSpeed = 58,         // its configured default 0 means 100
  windowOpacity = 67,     // 0..255
  autoSpeed = 69,         // auto-advance speed; its configured default 0 means 127
};

// Play.
enum : int {
  movieType = 52,                // movie playback method; mirrors the setting MOVIE_TYPE
  skipPastChoices = 55,          // 0: a choice or the selection tree ends skip mode
  pointerToChoices = 60,         // non-zero: the pointer moves onto the first choice or hot spot
  wheelOpensBacklogScreen = 56,  // 0: wheel up steps back in the window instead
  soundWhileInactive = 57,  // non-zero: sound plays while the window is inactive (SOUND_GLOBAL)
  fastEffects = 62,         // non-zero: transitions cut short, timed waits dropped, motions 4x
  voiceContinues = 63,      // non-zero: the voice goes on when the text advances
  // How skipping treats read tracking: 0 skipping stops at unread lines, 1
  // as 0 and read lines take the quick buttons' skip switch, 2 unread lines
  // are skipped too.
  skipUnreadMode = 65,
  rightButtonAction = 66,  // what the right button does during play
  // kCustomOptionCount values: custom option k, written into the script
  // variable the configuration binds it to at every game reset.
  customOptions = 86,
};

// Sound: volumes 0..255 and switches, kept by the configuration screen.
enum : int {
  // G voiceVolumes + i: the volume of character group i (i < 16) and of
  // voice filter i; kVoiceVolumeCount entries.
  voiceVolumes = 10,
  voiceSpeed = 43,      // 0 normal; else voices play in (255 − G43 / 2) / 255 of their time
  filterMuteMask = 45,  // bit i: voices matching voice filter i are not played
  allSoundOff = 53,     // fixed volume mode
  suppressSecondVoiceSet = 59,  // non-zero: voices found in the second voice archive are not played
  slotVolumes = 71,             // slot volume mode: kSlotVolumeCount volume slots
  slotMuteMask = 81,            // slot volume mode: bit s mutes slot s
  // Fixed volume mode: master, music, voice, effect and a fifth volume
  // (loops or system sounds, by the swap flag; background voices).
  fixedVolumes = 90,
  musicOff = 95,
  voiceOff = 96,
  effectOff = 97,
  loopSystemOff = 98,
};

constexpr int CustomOption(int k) { return customOptions + k; }

}  // namespace G

// One named index, or a range of `count` indices from `first`.
struct NamedIndices {
  int first = 0;
  int count = 1;
};

// True when every name lies inside a bank of `size` and no index has two.
template <size_t N>
constexpr bool EachIndexNamedOnce(const std::array<NamedIndices, N>& names, int size) {
  for (size_t i = 0; i < N; ++i) {
    const NamedIndices& a = names[i];
    if (a.count < 1 || a.first < 0 || a.first + a.count > size) return false;
    for (size_t j = i + 1; j < N; ++j) {
      const NamedIndices& b = names[j];
      if (a.first < b.first + b.count && b.first < a.first + a.count) return false;
    }
  }
  return true;
}

// Every name above; a new name goes here too.
inline constexpr std::array kNamedS = {
    NamedIndices{S::saveControl},
    NamedIndices{S::playContext},
    NamedIndices{S::mouseButtonsCopy},
    NamedIndices{S::namesChanged},
    NamedIndices{S::skipHeld},
    NamedIndices{S::refreshRate},
    NamedIndices{S::noSaveExists},
    NamedIndices{S::extraStepsScript},
    NamedIndices{S::effectsUnskippable},
    NamedIndices{S::transitionSpeed},
    NamedIndices{S::transitionCut},
    NamedIndices{S::choiceBlink},
    NamedIndices{S::oneStepPerTick},
    NamedIndices{S::runBesideEffects},
    NamedIndices{S::messageColour},
    NamedIndices{S::readMessageColour},
    NamedIndices{S::choiceColour},
    NamedIndices{S::hoveredChoiceColour},
    NamedIndices{S::furtherTextColours, kTextColourCount - 4},
    NamedIndices{S::callDepth},
    NamedIndices{S::blockDepth},
    NamedIndices{S::currentPc},
    NamedIndices{S::lastLineRead},
    NamedIndices{S::subScriptActive},
    NamedIndices{S::colourFilter},
    NamedIndices{S::spriteMotionSet},
    NamedIndices{S::colourNegative},
    NamedIndices{S::lineUpPattern},
    NamedIndices{S::bringCount},
    NamedIndices{S::spriteYTable, kPositionTableSize},
    NamedIndices{S::spriteXTable, kPositionTableSize},
    NamedIndices{S::motionAlphas, kLineUpMax},
    NamedIndices{S::motionXs, kLineUpMax},
    NamedIndices{S::motionYs, kLineUpMax},
    NamedIndices{S::lineUpAlphas, kLineUpMax},
    NamedIndices{S::costumeSelectors, kMaxCostumeKeys},
    NamedIndices{S::overlayDepth},
    NamedIndices{S::bgMode},
    NamedIndices{S::bgZoom},
    NamedIndices{S::bgZoomSteps},
    NamedIndices{S::bgCentreX},
    NamedIndices{S::bgCentreY},
    NamedIndices{S::bgSourceWidth},
    NamedIndices{S::bgSourceHeight},
    NamedIndices{S::bgTargetX},
    NamedIndices{S::bgTargetY},
    NamedIndices{S::bgStepX},
    NamedIndices{S::bgStepY},
    NamedIndices{S::bgStepZoom},
    NamedIndices{S::objectRecords, kObjectSlotCount* ObjectField::count},
    NamedIndices{S::forcedAutoMode},
    NamedIndices{S::messageWindowShown},
    NamedIndices{S::waitIconX},
    NamedIndices{S::waitIconY},
    NamedIndices{S::windowX},
    NamedIndices{S::windowY},
    NamedIndices{S::textOffsetX},
    NamedIndices{S::textOffsetY},
    NamedIndices{S::textAreaWidth},
    NamedIndices{S::textAreaHeight},
    NamedIndices{S::charsPerLine},
    NamedIndices{S::rowsPerPage},
    NamedIndices{S::charPitch},
    NamedIndices{S::linePitch},
    NamedIndices{S::namePlateX},
    NamedIndices{S::namePlateY},
    NamedIndices{S::defaultGlyphEffect},
    NamedIndices{S::removeNameAtPageEnd},
    NamedIndices{S::messageWindowType},
    NamedIndices{S::loopDucking},
    NamedIndices{S::musicOnce},
    NamedIndices{S::musicPlaying},
    NamedIndices{S::musicRequested},
    NamedIndices{S::savedAutoMode},
    NamedIndices{S::savedQuickSkipSwitch},
    NamedIndices{S::savedNamePlateState},
    NamedIndices{S::savedGameMode},
    NamedIndices{S::savedWaitState},
    NamedIndices{S::savedLineUpCount},
    NamedIndices{S::savedReturnPcs, kSavedCallFrames},
    NamedIndices{S::savedBlockDepths, kSavedCallFrames},
    NamedIndices{S::savedBranchExits, kSavedCallFrames},
    NamedIndices{S::savedBranchCallDepths, kSavedCallFrames},
    NamedIndices{S::savedResumeLine},
};
inline constexpr std::array kNamedG = {
    NamedIndices{G::windowBlue},
    NamedIndices{G::windowGreen},
    NamedIndices{G::windowRed},
    NamedIndices{G::windowColourFill},
    NamedIndices{G::readTextColour},
    NamedIndices{G::textSpeed},
    NamedIndices{G::windowOpacity},
    NamedIndices{G::autoSpeed},
    NamedIndices{G::movieType},
    NamedIndices{G::skipPastChoices},
    NamedIndices{G::pointerToChoices},
    NamedIndices{G::wheelOpensBacklogScreen},
    NamedIndices{G::soundWhileInactive},
    NamedIndices{G::fastEffects},
    NamedIndices{G::voiceContinues},
    NamedIndices{G::skipUnreadMode},
    NamedIndices{G::rightButtonAction},
    NamedIndices{G::voiceVolumes, kVoiceVolumeCount},
    NamedIndices{G::voiceSpeed},
    NamedIndices{G::filterMuteMask},
    NamedIndices{G::allSoundOff},
    NamedIndices{G::suppressSecondVoiceSet},
    NamedIndices{G::slotVolumes, kSlotVolumeCount},
    NamedIndices{G::slotMuteMask},
    NamedIndices{G::fixedVolumes, kFixedVolumeCount},
    NamedIndices{G::musicOff},
    NamedIndices{G::voiceOff},
    NamedIndices{G::effectOff},
    NamedIndices{G::loopSystemOff},
    NamedIndices{G::customOptions, kCustomOptionCount},
};
static_assert(EachIndexNamedOnce(kNamedS, kSystemFlagCount), "an S index has two names");
static_assert(EachIndexNamedOnce(kNamedG, kUserVariableCount), "a G index has two names");

}  // namespace orvo
