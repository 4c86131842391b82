#pragma once
// The player's notice of a save that failed, a load that was refused or a
// damaged global file: one to three lines of text in a dark box at the top
// of the game screen for a few seconds, over everything else, in every
// build configuration. It takes no input and holds nothing up; a notice
// posted while one shows replaces it. The single-button notice of the
// confirmation panel can take its place: PostSaveNotice is the one call
// the save module makes.
#include <cstdint>
#include <string>
#include <string_view>

#include "state/save/save_state.h"

namespace orvo {

inline constexpr int32_t kSaveNoticeSteps = 300;  // 16 ms steps: 4.8 seconds

// The record is SaveNotice (state/save/save_state.h).

// Shows `textUtf8` (converted to CP932) from the next frame on.
void PostSaveNotice(std::string_view textUtf8);
// Draws the notice into the frame and counts its time down by
// framesToSkip + 1 steps; called by the frame composition after everything
// else of the game screen.
void DrawSaveNotice();
void ClearSaveNotice();

}  // namespace orvo
