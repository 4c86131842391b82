#pragma once
// The start-up sequence between the window set-up and the main loop.
#include <cstdint>
#include <optional>
#include <string>

namespace orvo {

// On a fatal condition shows a notice and sets FrameTiming.quitRequested.
void RunStartup(std::optional<uint32_t> seed = std::nullopt);

// A blocking notice; waits for a key (a headless run with no input left
// treats it as answered).
void ShowStartupNotice(const std::string& textCp932);

// Day of month x 86400 + hour x 3600 + minute x 60 + second, local time.
uint32_t SeedFromLocalTime();

}  // namespace orvo
