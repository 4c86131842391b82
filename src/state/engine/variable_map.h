#pragma once
// The script variables the engine gives a meaning to: one name per index.
//
// S n is SystemFlags[n] (state/engine/global.h), 1000 signed 32-bit values
// saved with a save slot and cleared by a new game. G n is Variables.g[n]
// (script/variables.h), the player's 100 persistent settings, kept in the
// global save file. Scripts may write any of them; "written by" names the
// engine's own writers. "8.8" means value x 256.
//
// Each bank is one list, X(name, first index, count), that makes both the
// enum of names and the name table with its compile-time check that no
// index has two names. A range (count above 1, a plural name) is indexed
// only through its helper below, never by adding to its first index.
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
  firstCleared = 4,  // 4..6: set to 0 by OBJ_SET
  lastCleared = 6,
  // 7: a further value of the scripts
  count = 8,
};
}

// The volumes of fixed volume mode, in their order from G fixedVolumes on.
namespace FixedVolume {
enum : int {
  master = 0,
  music = 1,
  voice = 2,
  effect = 3,
  fifth = 4,  // loops or system sounds, by the swap flag
};
}

#define ORVO_S_VARIABLES(X)                                                                         \
  /* Engine core: play state, input copies, timing. */                                              \
  /* 0 save and load allowed; 1 saving refused; 2 saving and loading refused; 3 also settings,      \
   * exit and maximise refused. Written by save control. */                                         \
  X(saveControl, 0, 1)                                                                              \
  X(playContext, 1, 1)      /* 0 title (no game), 1 normal play, 2 scene replay */                  \
  X(mouseButtonsCopy, 5, 1) /* InputState.mouseButtons; written by the input poll */                \
  X(namesChanged, 6, 1)  /* 1 when a character name is not its default; written by LoadSettings */  \
  X(skipHeld, 8, 1)      /* 1 while skipping; written with the skip mode (STOP, read tracking) */   \
  X(refreshRate, 16, 1)  /* display refresh rate in Hz as reported; written at start-up */          \
  X(noSaveExists, 24, 1) /* 1 when no save slot file exists; written by the game reset */           \
  X(extraStepsScript, 29, 1) /* as GameState.extraSteps; counted down by the run loop */            \
                                                                                                    \
  /* Effects: transitions, timed waits and everything a click may cut. */                           \
  /* Non-zero: a click does not cut a transition or a timed wait short, and skipping or the         \
   * fast-effects setting does not drop them. */                                                    \
  X(effectsUnskippable, 3, 1)                                                                       \
  X(transitionSpeed, 11, 1) /* 0..4, scales transition kinds 11..24; back to 0 when one ends */     \
  X(transitionCut, 19, 1)   /* 1 when a click cut the last transition short */                      \
  /* The blink of a chosen choice or hot spot: 1..4 run it for 20, 40, 30 or 50 frames (3 and 4     \
   * every 8 frames, else every 4); others none. */                                                 \
  X(choiceBlink, 22, 1)                                                                             \
                                                                                                    \
  /* The interpreter. The mirrors 800..802 travel with saves. */                                    \
  X(oneStepPerTick, 10, 1)   /* non-zero: the run loop runs one instruction per tick */             \
  X(runBesideEffects, 12, 1) /* 1: the script runs beside effects of busy level 3 and above */      \
  /* 30..37: the kTextColourCount configured text colours, ARGB; written by the game reset. */      \
  X(messageColour, 30, 1)       /* unread message text */                                           \
  X(readMessageColour, 31, 1)   /* read message text (when G readTextColour is set) */              \
  X(choiceColour, 32, 1)        /* choice text */                                                   \
  X(hoveredChoiceColour, 33, 1) /* the hovered choice's text */                                     \
  X(furtherTextColours, 34, kTextColourCount - 4) /* the other four */                              \
  X(callDepth, 800, 1)                            /* mirrors Interpreter.callDepth */               \
  X(blockDepth, 801, 1)                           /* mirrors Interpreter.blockDepth */              \
  X(currentPc, 802, 1)                            /* offset of the instruction being executed */    \
  X(lastLineRead, 809, 1)    /* 1 when the last message line had been read before */                \
  X(subScriptActive, 852, 1) /* non-zero while a CALL2 sub-script runs in slot 1 */                 \
                                                                                                    \
  /* Pictures: the image store's filters and the sprite layer. */                                   \
  /* Bits 24..26 kind (0 tinted grey, 1 multiply), 16..23 / 8..15 / 0..7 factors of the third,      \
   * second and first colour byte; 0 no filter. */                                                  \
  X(colourFilter, 15, 1)                                                                            \
  X(spriteMotionSet, 7, 1) /* cleared by the game reset with the position tables */                 \
  X(colourNegative, 26, 1) /* bit 0: invert colours */                                              \
  X(lineUpPattern, 50, 1)  /* line-up draw order pattern 0..4 */                                    \
  X(bringCount, 52, 1)     /* values of the last BRING */                                           \
  X(spriteYTable, 55, kPositionTableSize)                                                           \
  X(spriteXTable, 70, kPositionTableSize)                                                           \
  X(motionAlphas, 95, kLineUpMax)           /* 8.8 (65280 opaque) */                                \
  X(motionXs, 100, kLineUpMax)              /* 8.8 offsets */                                       \
  X(motionYs, 105, kLineUpMax)              /* 8.8 offsets */                                       \
  X(lineUpAlphas, 170, kLineUpMax)          /* 0..255, given when SPR fills the slot */             \
  X(costumeSelectors, 700, kMaxCostumeKeys) /* k-th PREFIX of the sprite sets, 0 none */            \
                                                                                                    \
  /* Layers: the overlay, the background zoom and pan, the objects. */                              \
  X(overlayDepth, 18, 1) /* OverlayDepth */                                                         \
  X(bgMode, 150, 1)      /* BgMode */                                                               \
  X(bgZoom, 151, 1)      /* per mille (1000 = natural size), 8.8 */                                 \
  X(bgZoomSteps, 152, 1) /* frames of zoom or pan still to run */                                   \
  X(bgCentreX, 153, 1)   /* image point shown at the screen centre, 8.8 */                          \
  X(bgCentreY, 154, 1)                                                                              \
  X(bgSourceWidth, 155, 1) /* size of the zoom source */                                            \
  X(bgSourceHeight, 156, 1)                                                                         \
  X(bgTargetX, 157, 1) /* 8.8 */                                                                    \
  X(bgTargetY, 158, 1)                                                                              \
  X(bgStepX, 159, 1) /* per-frame increments, 8.8 */                                                \
  X(bgStepY, 160, 1)                                                                                \
  X(bgStepZoom, 161, 1)                                                                             \
  /* a record of ObjectField::count values per object slot */                                       \
  X(objectRecords, 200, kObjectSlotCount* ObjectField::count)                                       \
                                                                                                    \
  /* The message window: forced auto mode and the layout of the window, set from the configuration  \
   * by GAMEINIT and by CHG_TW. Pixels. */                                                          \
  X(messageWindowShown, 14, 1) /* 1 while the window is open; written by its fade */                \
  X(forcedAutoMode, 20, 1)     /* non-zero: a new message turns auto mode on with this value */     \
  X(waitIconX, 182, 1)         /* click-wait icon of window types 1 and 2, from the window */       \
  X(waitIconY, 183, 1)                                                                              \
  X(windowX, 184, 1)                                                                                \
  X(windowY, 185, 1)                                                                                \
  X(textOffsetX, 186, 1) /* inside the window */                                                    \
  X(textOffsetY, 187, 1)                                                                            \
  X(textAreaWidth, 188, 1)                                                                          \
  X(textAreaHeight, 189, 1)                                                                         \
  X(charsPerLine, 190, 1) /* full-width characters */                                               \
  X(rowsPerPage, 191, 1)                                                                            \
  X(charPitch, 192, 1) /* pixels per full-width character */                                        \
  X(linePitch, 193, 1)                                                                              \
  X(namePlateX, 194, 1) /* offset from the window position */                                       \
  X(namePlateY, 195, 1)                                                                             \
  X(defaultGlyphEffect, 23, 1)  /* appearance effect 0..6 of glyphs whose message sets none */      \
  X(removeNameAtPageEnd, 40, 1) /* 1: a shown speaker name goes at once when its page closes */     \
  X(messageWindowType, 803, 1)  /* kept by the interpreter; -1 after the reset for a new script */  \
                                                                                                    \
  /* Save slots: run-time values copied into S just before a slot is written and copied back after  \
   * its banks are read, so that they travel in the file. Written by the save module. */            \
  X(savedAutoMode, 196, 1)        /* MessageState.autoMode */                                       \
  X(savedQuickSkipSwitch, 197, 1) /* the quick buttons' skip switch */                              \
  X(savedNamePlateState, 804, 1)                                                                    \
  X(savedGameMode, 805, 1)                                                                          \
  X(savedWaitState, 806, 1)                                                                         \
  X(savedLineUpCount, 807, 1)                /* -1 in character mode */                             \
  X(savedReturnPcs, 810, kSavedCallFrames)   /* return pc of call frames 1..10 */                   \
  X(savedBlockDepths, 820, kSavedCallFrames) /* the caller's block depth of each frame */           \
  X(savedBranchExits, 830, kSavedCallFrames) /* branch exit (its `}`) of depths 1..10, 0 none */    \
  X(savedBranchCallDepths, 840, kSavedCallFrames) /* the call depth that opened that block */       \
  X(savedResumeLine, 850, 1) /* source line of the instruction at S currentPc */                    \
                                                                                                    \
  /* Sound. Written by the sound module unless named otherwise. */                                  \
  X(loopDucking, 2, 1) /* loops play at (10 − S2) / 10 while a voice plays; written by scripts */ \
  X(musicOnce, 17, 1)  /* non-zero: music plays once instead of looping (the staff roll) */         \
  X(musicPlaying, 808, 1)   /* number of the music playing, 0 none */                               \
  X(musicRequested, 851, 1) /* number of the music last asked for, kept when it could not play */

#define ORVO_G_VARIABLES(X)                                                                        \
  /* The message window's look and the text. */                                                    \
  X(windowBlue, 46, 1) /* the colour the window is filled with, 0..255 */                          \
  X(windowGreen, 47, 1)                                                                            \
  X(windowRed, 48, 1)                                                                              \
  X(windowColourFill, 49, 1) /* non-zero: the window is filled with that colour */                 \
  X(readTextColour, 54, 1)   /* non-zero: read lines show in S readMessageColour */                \
  X(textSpeed, 58, 1)        /* its configured default 0 means 100 */                              \
  X(windowOpacity, 67, 1)    /* 0..255 */                                                          \
  X(autoSpeed, 69, 1)        /* auto-advance speed; its configured default 0 means 127 */          \
                                                                                                   \
  /* Play. */                                                                                      \
  X(movieType, 52, 1)        /* movie playback method; mirrors the setting MOVIE_TYPE */           \
  X(skipPastChoices, 55, 1)  /* 0: a choice or the selection tree ends skip mode */                \
  X(pointerToChoices, 60, 1) /* non-zero: the pointer moves onto the first choice or hot spot */   \
  X(wheelOpensBacklogScreen, 56, 1) /* 0: wheel up steps back in the window instead */             \
  X(soundWhileInactive, 57,                                                                        \
    1)                     /* non-zero: sound plays while the window is inactive (SOUND_GLOBAL) */ \
  X(fastEffects, 62, 1)    /* non-zero: transitions cut short, timed waits dropped, motions 4x */  \
  X(voiceContinues, 63, 1) /* non-zero: the voice goes on when the text advances */                \
  /* How skipping treats read tracking: 0 skipping stops at unread lines, 1 as 0 and read lines    \
   * take the quick buttons' skip switch, 2 unread lines are skipped too. */                       \
  X(skipUnreadMode, 65, 1)                                                                         \
  X(rightButtonAction, 66, 1) /* what the right button does during play */                         \
  /* kCustomOptionCount values: custom option k, written into the script variable the              \
   * configuration binds it to at every game reset. */                                             \
  X(customOptions, 86, kCustomOptionCount)                                                         \
                                                                                                   \
  /* Sound: volumes 0..255 and switches, kept by the configuration screen. */                      \
  /* G voiceVolumes + i: the volume of character group i (i < 16) and of voice filter i;           \
   * kVoiceVolumeCount entries. */                                                                 \
  X(voiceVolumes, 10, kVoiceVolumeCount)                                                           \
  X(voiceSpeed, 43, 1) /* 0 normal; else voices play in (255 − G43 / 2) / 255 of their time */   \
  X(filterMuteMask, 45, 1) /* bit i: voices matching voice filter i are not played */              \
  X(allSoundOff, 53, 1)    /* fixed volume mode */                                                 \
  X(suppressSecondVoiceSet, 59,                                                                    \
    1) /* non-zero: voices found in the second voice archive are not played */                     \
  X(slotVolumes, 71, kSlotVolumeCount) /* slot volume mode: the volume slots */                    \
  X(slotMuteMask, 81, 1)               /* slot volume mode: bit s mutes slot s */                  \
  /* Fixed volume mode: master, music, voice, effect and a fifth volume (loops or system sounds,   \
   * by the swap flag; background voices). */                                                      \
  X(fixedVolumes, 90, kFixedVolumeCount)                                                           \
  X(musicOff, 95, 1)                                                                               \
  X(voiceOff, 96, 1)                                                                               \
  X(effectOff, 97, 1)                                                                              \
  X(loopSystemOff, 98, 1)

#define ORVO_VARIABLE_NAME(name, first, count) name = (first),
namespace S {
enum : int { ORVO_S_VARIABLES(ORVO_VARIABLE_NAME) };
}
namespace G {
enum : int { ORVO_G_VARIABLES(ORVO_VARIABLE_NAME) };
}
#undef ORVO_VARIABLE_NAME

namespace S {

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
// The saved copies of call frame i + 1 (i 0..9) and of block depth i + 1.
constexpr int SavedReturnPc(int i) { return savedReturnPcs + i; }
constexpr int SavedBlockDepth(int i) { return savedBlockDepths + i; }
constexpr int SavedBranchExit(int i) { return savedBranchExits + i; }
constexpr int SavedBranchCallDepth(int i) { return savedBranchCallDepths + i; }

}  // namespace S

namespace G {

constexpr int CustomOption(int k) { return customOptions + k; }
// The volume of character group or voice filter i, 0..31.
constexpr int VoiceVolume(int i) { return voiceVolumes + i; }
// Volume slot 0..9 of slot volume mode, and the slot of such a variable.
constexpr int SlotVolume(int slot) { return slotVolumes + slot; }
constexpr int SlotOfVolume(int variable) { return variable - slotVolumes; }
// A FixedVolume of fixed volume mode.
constexpr int FixedVolume(int which) { return fixedVolumes + which; }

}  // namespace G

// One named index, or a range of `count` indices from `first`.
struct NamedIndices {
  int first = 0;
  int count = 1;
  const char* name = "";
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

#define ORVO_VARIABLE_ENTRY(name, first, count) NamedIndices{(first), (count), #name},
inline constexpr std::array kNamedS = {ORVO_S_VARIABLES(ORVO_VARIABLE_ENTRY)};
inline constexpr std::array kNamedG = {ORVO_G_VARIABLES(ORVO_VARIABLE_ENTRY)};
#undef ORVO_VARIABLE_ENTRY
static_assert(EachIndexNamedOnce(kNamedS, kSystemFlagCount), "an S index has two names");
static_assert(EachIndexNamedOnce(kNamedG, kUserVariableCount), "a G index has two names");

}  // namespace orvo
