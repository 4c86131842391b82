#pragma once
// The timed wait and the wait-until command.
namespace orvo {

// SLEEP (38) and UNTIL (39) into the command table.
void InstallWaitCommands();

// Whether the message window skips; set by the text subsystem (null: never).
extern bool (*WaitSkipMode)();
// Whether the voice / the second waited sound still plays (null: silent).
extern bool (*WaitVoicePlaying)();
extern bool (*WaitSoundPlaying)();

}  // namespace orvo
