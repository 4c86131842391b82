#pragma once
// The script commands that span subsystems: the game reset (GAMEINIT,
// TITLEMODE), save control and captions (SAVECTRL, TITLE, SAVE_THMB), the
// end of a game (GAMECLR, EXITGAME), the gallery's (GRA_ENTRY, FULLOPEN,
// EXIT_KAISO), WEB and MAINTENANCE; and the commands of screens that are not
// built yet, which report so and end their step as the command does.
#include <cstdint>
#include <string_view>

namespace orvo {

// "COMMAND: WHAT is not available yet" on the script error report.
void ReportNotBuiltYet(std::string_view command, std::string_view what);

// The tick's run of the SYNC queue: every entry whose time has come acts
// once (script mode, after the script's step).
void RunScheduledCommands();

// The quit question (confirmation kind 2): on yes (or while there is no
// panel) the common reset, full screen left and the game ends.
void ConfirmQuit();
// The title question (kind 3): on yes (or while there is no panel) the
// return to the title: title mode 1, saving and loading refused, then as
// ShowTitleAfterReset.
void ConfirmReturnToTitle();
// The common reset, no game (S1 = 0), the background "S000" with
// transition `t` and the title script "stitle" started.
void ShowTitleAfterReset(int t);
// The end-of-replay question (kind 8): on yes the replay ends.
void ConfirmEndReplay();

void InstallGameCommands();
void InstallUnbuiltScreenCommands();
// True for a command whose handler only stands in for a screen not built
// yet (it reports so).
[[nodiscard]] bool ScreenNotBuilt(uint8_t opcode);
// True for a command that runs but lacks a part not built yet: a command of
// a screen not built whose other work runs (ANIM stops the voice), or a
// built handler that reports or leaves out one part (SYNC's manpu form).
[[nodiscard]] bool BuiltInPart(uint8_t opcode);

}  // namespace orvo
