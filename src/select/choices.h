#pragma once
// The choice screen of SELECT: the block's visible branches as a column of
// buttons over the scene ("sys_sel", "sys_sel2" when hovered), each with its
// text in the choice colour (S choiceColour, S hoveredChoiceColour when
// hovered). The game mode is Choice while it is open; a click on a button
// resumes the script at that branch's body (select/hot_spots.h).
#include <array>
#include <cstdint>

#include "select/hot_spots.h"

namespace orvo {

// One button's text, in the normal and the hover colour: soft images of the
// button picture's size, each with an image handle made from it (owned).
struct ChoiceTextImages {
  int normalSoft = -1, hoverSoft = -1;
  int normal = -1, hover = -1;
};

struct ChoiceScreenRecord {
  std::array<ChoiceTextImages, kMaxHotSpots> texts{};
  int32_t width = 0, height = 0;  // of "sys_sel"
};
extern ChoiceScreenRecord ChoiceScreen;

// SELECT's screen: lays out the current block's visible branches and sets
// the game mode Choice. A block with nothing to show (no visible branch and
// no CANCEL) is reported and left at its end.
void OpenChoices();
// The screen's parts of the frame, the input (the routers offer presses
// to the quick buttons first) and the close.
void DrawChoices();
int PressOnChoices(int buttons);
int MoveOverChoices();
void RebuildChoiceImages();
void CloseChoices();

// The pending choice of the interpreter dropped (the common reset): no
// CANCEL target, no spot chosen or hovered, no blink.
void ClearPendingChoice();

// True while a choice or click map waits for the player (its screen is
// open): presses go to it, not to the menus.
bool ChoicePending();

// Skip mode ends at a choice unless G skipPastChoices says otherwise.
void EndSkipAtChoice();

// The start-up reset of this library and every library below it.
void ResetSelectAtStartup();

}  // namespace orvo
