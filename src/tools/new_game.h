#pragma once
// `orvo new DIR`: a starter game source that plays at once and lints
// clean. It holds config.ini (a 640 x 480 game whose message window, name
// plate, quick-save page and key switches are all set), scripts/_DEF.S,
// scripts/_start.S (normal play switched on, saving allowed, two scenes,
// speaker names and one choice), scripts/stitle.S (where the window menu's
// return to the title leads), the pictures it names drawn by the tool
// (backgrounds, a character, the message window "sys_tw", the name plate
// "sys_np", the choice buttons "sys_sel"/"sys_sel2") and a README for the
// author. DIR must not exist or be empty; nothing is overwritten.
#include <filesystem>
#include <string>
#include <vector>

namespace orvo {

// Writes the starter game into `folder`; false with `error` set when the
// folder holds files already or a file cannot be written.
[[nodiscard]] bool WriteStarterGame(const std::filesystem::path& folder, std::string* error);

// `args` are the words after "new".
[[nodiscard]] int RunNewCommand(const std::vector<std::string>& args);

}  // namespace orvo
