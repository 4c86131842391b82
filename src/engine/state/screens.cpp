/*
 * Holds one table for game modes and one for overlay screens, both built with names and frame
 * kinds but no operations. GameModeScreen and OverlayScreenDriver hand out references through
 * Entry, so owners write their operations straight into the tables; ResetScreenTable wipes those
 * and has to run before owners fill them.
 */
#include "engine/state/screens.h"

#include <array>
#include <cstddef>

#include "engine/state/global.h"

namespace orvo {

namespace {

// The shape of the table: names and how each game mode's frame is made.
// Owners add their operations at start-up.
std::array<ScreenDriver, kScreenTableSize> EmptyGameModes() {
  std::array<ScreenDriver, kScreenTableSize> t{};
  // Marks a mode as drawing its own screen; entries not changed here or below keep the default
  // ScreenFrame::Scene.
  auto own = [&](int32_t mode, const char* name) {
    t[static_cast<std::size_t>(mode)].name = name;
    t[static_cast<std::size_t>(mode)].frame = ScreenFrame::OwnScreen;
  };
  t[GameMode::Idle].name = "idle";
  t[GameMode::Script].name = "script";
  t[GameMode::Choice].name = "choice";
  own(GameMode::ClickMap, "clickMap");
  own(GameMode::Battle, "battle");
  own(GameMode::Gallery, "gallery");
  own(GameMode::StaffRoll, "staffRoll");
  own(GameMode::SelectionTree, "selectionTree");
  own(GameMode::TitleScreen, "titleScreen");
  t[GameMode::Blank].name = "blank";
  t[GameMode::Blank].frame = ScreenFrame::Blank;
  return t;
}

std::array<ScreenDriver, kScreenTableSize> EmptyOverlays() {
  std::array<ScreenDriver, kScreenTableSize> t{};
  t[OverlayScreen::None].name = "";
  t[OverlayScreen::WindowHidden].name = "windowHidden";
  t[OverlayScreen::BacklogScreen].name = "backlog";
  t[OverlayScreen::BacklogInWindow].name = "backlogInWindow";
  t[OverlayScreen::Config].name = "config";
  t[OverlayScreen::SaveLoad].name = "saveLoad";
  t[OverlayScreen::TitleOverlay].name = "titleOverlay";
  t[OverlayScreen::Panic].name = "panic";
  return t;
}

std::array<ScreenDriver, kScreenTableSize> gameModeScreens = EmptyGameModes();
std::array<ScreenDriver, kScreenTableSize> overlayScreens = EmptyOverlays();
ScreenDriver outside{};

ScreenDriver& Entry(std::array<ScreenDriver, kScreenTableSize>& table, int32_t index) {
  if (index < 0 || index >= kScreenTableSize) {
    // Cleared at each such lookup so that operations written through an earlier out-of-range
    // reference do not linger: index 16 or -1 lands here, 15 is the last real entry.
    outside = {};
    return outside;
  }
  return table[static_cast<std::size_t>(index)];
}

}  // namespace

ScreenDriver& GameModeScreen(int32_t gameMode) { return Entry(gameModeScreens, gameMode); }

ScreenDriver& OverlayScreenDriver(int32_t overlayScreen) {
  return Entry(overlayScreens, overlayScreen);
}

void ResetScreenTable() {
  // Assigned in place, so references handed out before stay valid but now see empty operations.
  gameModeScreens = EmptyGameModes();
  overlayScreens = EmptyOverlays();
}

}  // namespace orvo
