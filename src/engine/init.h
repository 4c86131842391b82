#pragma once
// The start-up sequence between the window set-up and the main loop.
#include <cstdint>
#include <optional>

namespace orvo {

// How the start-up sequence ended.
namespace StartupEnd {
enum : int {
  Started = 0,  // "_start" is loaded in slot 0 and the game mode is Script
  Quit = 1,     // the player asked to leave (Shift held: full screen reset)
  Failed = 2,   // a file the game needs is missing; shown and on standard error
};
}

// Every step in its order, traced in the start-up log when it is on. Quit
// and Failed have shown their notice and set FrameTiming.quitRequested.
[[nodiscard]] int RunStartup(std::optional<uint32_t> seed = std::nullopt);

// The start-up's screen-mode step: the stored mode (CFG_SCR) switched to,
// or the window where it cannot be, with the window menu built for it.
void ApplyStoredScreenMode();

// Day of month x 86400 + hour x 3600 + minute x 60 + second, local time.
uint32_t SeedFromLocalTime();

}  // namespace orvo
