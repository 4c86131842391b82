/*
 * Keeps two fixed tables of screen operations, one indexed by game mode and one by overlay screen,
 * and hands out references into them. The builders give a slot its name and frame but no
 * operations; those are filled in through the returned references, so a reset has to come before
 * the filling. Lookups by current screen read GameState anew at each call.
 */
#include "state/engine/screens.h"

#include <array>
#include <cstddef>

#include "state/engine/global.h"

namespace orvo {

namespace {

// The shape of the table: names and how each game mode's frame is made.
// Owners add their operations at start-up.
std::array<ScreenDriver, kScreenTableSize> EmptyGameModes() {
  std::array<ScreenDriver, kScreenTableSize> t{};
  // Modes named without this helper keep the default frame, Scene, unless they set one themselves
  // as Blank does.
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
  t[OverlayScreen::BacklogScreen].frame = ScreenFrame::InPlaceOfWindow;
  t[OverlayScreen::BacklogInWindow].name = "backlogInWindow";
  t[OverlayScreen::BacklogInWindow].frame = ScreenFrame::InWindow;
  t[OverlayScreen::Config].name = "config";
  t[OverlayScreen::SaveLoad].name = "saveLoad";
  t[OverlayScreen::TitleOverlay].name = "titleOverlay";
  t[OverlayScreen::Panic].name = "panic";
  t[OverlayScreen::Panic].frame = ScreenFrame::Whole;
  return t;
}

std::array<ScreenDriver, kScreenTableSize> gameModeScreens = EmptyGameModes();
std::array<ScreenDriver, kScreenTableSize> overlayScreens = EmptyOverlays();
ScreenDriver outside{};

// Valid indexes are 0 to 15. Any other value, negative ones included, gets one shared spare
// record, blanked at each such request so that operations written into it by one caller never
// reach the next.
ScreenDriver& Entry(std::array<ScreenDriver, kScreenTableSize>& table, int32_t index) {
  if (index < 0 || index >= kScreenTableSize) {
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

// The arrays are assigned in place, so references handed out earlier stay valid but lose their
// operations.
void ResetScreenTable() {
  gameModeScreens = EmptyGameModes();
  overlayScreens = EmptyOverlays();
}

// With no overlay open this is the entry of None, not that of the game mode.
const ScreenDriver& OpenOverlay() { return OverlayScreenDriver(GameState.overlayScreen); }

const ScreenDriver& CurrentGameMode() { return GameModeScreen(GameState.gameMode); }

const char* OpenScreenName() {
  if (GameState.overlayScreen != OverlayScreen::None) return OpenOverlay().name;
  // These three modes have names in the table but report none; Choice falls to the default branch
  // and gives "choice".
  switch (GameState.gameMode) {
    case GameMode::Idle:
    case GameMode::Script:
    case GameMode::Blank:
      return "";
    default:
      return CurrentGameMode().name;
  }
}

namespace {

// An entry with nothing but `still` does not count as filled.
bool HasAnOperation(const ScreenDriver& d) {
  return d.open || d.showsScene || d.tick || d.draw || d.drawOverWindow || d.press || d.release ||
         d.move || d.wheel || d.key || d.rebuild || d.close;
}

// Every input the entry says it takes has the operation that takes it.
bool InputsHaveOperations(const ScreenDriver& d) {
  using namespace ScreenInput;
  const uint32_t in = d.input;
  // Each term reads "bit clear, or operation present". With Presses and SeesReleases set and only
  // `press` filled, the second term fails. Bits without an operation of their own, such as
  // HoldsTick or Menus, are not checked.
  return (!(in & Presses) || d.press) && (!(in & (Releases | SeesReleases)) || d.release) &&
         (!(in & Hover) || d.move) && (!(in & Wheel) || d.wheel) && (!(in & Keys) || d.key);
}

bool Filled(const ScreenDriver& d) {
  return d.name[0] == '\0' || (HasAnOperation(d) && InputsHaveOperations(d));
}

}  // namespace

bool EveryScreenFilled() {
  for (const ScreenDriver& d : gameModeScreens)
    if (!Filled(d)) return false;
  // Overlays must also have `open`, which game modes may lack.
  for (const ScreenDriver& d : overlayScreens)
    if (!Filled(d) || (d.name[0] != '\0' && !d.open)) return false;
  return true;
}

}  // namespace orvo
