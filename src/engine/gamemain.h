#pragma once
// The game tick: what runs in one main-loop pass, by wait state, overlay
// screen and game mode.
#include <cstdint>

namespace orvo {

// The whole tick: its work, then the frame composed.
void GameTick();
// The tick without the composition, for a main loop that composes only
// when the frame may have changed.
void GameTickWork();

// The parts of the game modes' ticks that the engine owns: the script
// mode's waits, run loop and scheduled commands; the staff roll's script,
// one instruction a tick while the roll asks for it. The wiring puts them in
// the screen table beside the manpu effects and the roll.
void ScriptModeStep();
void RunScriptUnderRoll();

// Executes instructions of slot 0 until one waits, the 12 ms budget of the
// pass is spent, or something stops it. Returns the instructions executed.
// `execute` runs one instruction and answers 1 when the script must stop
// for this tick.
int RunScriptLoop(int (*execute)());

// Instructions one run loop may execute at most (0: no cap). The headless
// run sets it, since its clock never moves during a pass.
extern int ScriptInstructionCap;

}  // namespace orvo
