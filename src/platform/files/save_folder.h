#pragma once
// Where the save files live. Inside the game folder ("save") when the game
// folder lets us write there, as the games expect; otherwise (a game
// installed read-only) under the user's data folder:
// $XDG_DATA_HOME/orvo/KEY/ (default ~/.local/share/orvo/KEY/), KEY being
// the game's settings key name reduced to one safe file-name component.
#include <filesystem>
#include <string_view>

namespace orvo::platform {

// Chooses and makes the save folder; empty when neither place can be made.
const std::filesystem::path& PrepareSaveFolder(std::string_view keyNameUtf8);
// The folder PrepareSaveFolder chose (empty before it ran).
const std::filesystem::path& SaveFolder();
// The folder used when the game folder is read-only (made or not).
std::filesystem::path UserSaveFolder(std::string_view keyNameUtf8);

}  // namespace orvo::platform
