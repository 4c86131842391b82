#pragma once
// The sprite layer: 40 slots filled by the script, either as a line-up of
// one to five sprites placed from the position tables (SPR) or in character
// mode, where CHAR places any slot anywhere, and the drawing of the layer.
//
// Positions are game-screen pixels, origin top left. The position tables,
// the line-up alphas and the motion records of slots 0..4 live in
// SystemFlags (S in state/engine/variable_map.h) so that scripts and saves see
// them; motion values are 8.8 fixed point (value * 256; alpha 65280 is
// opaque).
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "state/engine/variable_map.h"

namespace orvo {

inline constexpr int kSpriteSlotCount = 40;
inline constexpr int kMaxSpriteLayers = 7;  // a set's body and six parts
inline constexpr int kLeaveEntry = 32767;   // SET_SPR value that keeps its entry
inline constexpr int kCharacterMode = -1;   // the sprite count in character mode

struct SpriteSlot {
  std::string name;  // as the script gave it; empty = none
  int layerCount = 0;
  // Cache indices: layer 0 into BodyCache, 1..6 into PartCache; -1 none.
  std::array<int, 8> layers = {-1, -1, -1, -1, -1, -1, -1, -1};
  // Each layer's cache generation when it was filled, its file and (parts)
  // offsets: a layer whose entry has moved on is looked up again by file.
  std::array<uint32_t, 8> layerGenerations{};
  std::array<std::string, 8> layerFiles;
  std::array<int, 8> partX{}, partY{};
  int x = 0, y = 0;  // top-left draw position
  int halfWidth = 0;
  int yBase = 0;
  int centreX = 0, centreY = 0;
  int width = 0, height = 0;
  int alpha = 255;  // character mode
  int zoom = 0;     // percent, character mode; 0 natural size
  int drawOffsetX = 0, drawOffsetY = 0;
  int placedX = 0, placedY = 0;  // the position CHAR was given
  std::string manpu;             // attached manpu effect name
  int composite = -1;            // image handle drawn instead while a motion runs
};

struct SpriteLayerRecord {
  std::array<SpriteSlot, kSpriteSlotCount> slots{};
  int count = 0;  // line-up 0..5, kCharacterMode
  // The last SPR, for the debugger and the backlog.
  int32_t lastLine = 0;
  int32_t lastTransition = 0;
  // Set while a saved game is restored: SPR then attaches no manpu.
  bool restoringGame = false;
};
extern SpriteLayerRecord Sprites;

// First table entry of an n-sprite line-up (n = 1..5): 0, 1, 3, 6, 10.
int LineUpStart(int n);

// Start-up state: empty slots, count 0, tables reset.
void ResetSpriteLayer();
// The x and y tables, the line-up alphas and the motion records back to
// their defaults (SET_SPR R, start-up, jumps, game reset).
void ResetSpriteTables();

// SPR: leaves character mode, takes the names ("-" keeps a slot's name;
// more than five are refused with a report), sets the count and runs the
// line-up with the transition.
void LineUp(std::span<const std::string> names, int transition);
// The line-up of the current names and count (repeats, restores).
void RunLineUp(int transition);
void ClearSprites(int transition);                                   // CLRS, CLRB
void PlaceCharacter(int slot, std::string_view name, int x, int y);  // CHAR
void DeleteCharacter(int slot);                                      // DEL_CHAR; 255 or -1 all
// Character mode made again from the slots' names and placed positions.
void RemakeCharacterMode();
void SetSlotPosition(int slot, int x, int y);  // POS_SPR
namespace MoveKind {
enum : int { In = 0, Out = 1, Move = 2 };
}
// IN_SPR, OUT_SPR, MOV_SPR: runs its frames through stepFrameInline.
void MoveSprite(int kind, int slot, int duration, int x, int y);
void SetSlotAlpha(int slot, int alpha);   // TRANS_SPR
void SetSlotZoom(int slot, int percent);  // ZOOM_SPR
namespace TableForm {
enum : int { X = 0, Y = 1, Alpha = 2, Reset = 3 };
}
void SetPositionTable(int form, std::span<const int32_t> values);  // SET_SPR
void BringSprites(std::span<const int32_t> values);                // BRING

// The sprite layer's part of the image rebuild (the engine runs the whole):
// the composites of running motions deleted; the line-up shown again from
// its names without a transition (character-mode slots keep their state and
// their pictures come back through the caches when next drawn).
void DropSpriteComposites();
void RestoreSprites();

// The sprite layer of a composed frame, at the screen origin plus the
// shake offsets.
void DrawSprites(int shakeX = 0, int shakeY = 0);

// Sets CommandTable entries for SPR, CLRS/CLRB, BRING, IN_SPR, OUT_SPR,
// MOV_SPR, POS_SPR, CHAR, DEL_CHAR, TRANS_SPR, ZOOM_SPR and SET_SPR. MEMCLR
// releases the whole scene and belongs to the engine.
void InstallSpriteCommands();

}  // namespace orvo
