#pragma once
// The commands that set ranges of flags and variables (FLAGSET, FLAGSET2),
// the read-message and seen-image bits (READFLAG, SEENFLAG) and the
// debugger's values (DBG_MODE, WATCH). Every index they are given is
// checked: one outside its bank is reported and left alone.
namespace orvo {

// The banks of FLAGSET and FLAGSET2 by their operand.
namespace FlagBank {
enum : int { E = 0, F = 1, V = 2, S = 3 };
}

void InstallVariableCommands();

}  // namespace orvo
