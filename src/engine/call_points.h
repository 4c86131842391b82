#pragma once
// Call points of the game tick into subsystems that are built later (sound,
// message text, backlog, configuration, manpu, gallery, staff roll, frame
// composition, developer tools). Each does nothing, or answers "not active",
// until its subsystem is wired in here.
#include <cstdint>

namespace orvo::calls {

void UpdateSound();
void RefreshQuickButtonHover();
void BacklogScreenStep();
void ConfigScreenStep();
void RunScheduledCommands();
void AdvanceManpu();
void GalleryScrollStep();
void StaffRollStep();
void ComposeFrame();

// Message text state the tick consults.
bool SkipModeOn();
bool AutoModeOn();
bool MessageTyping();
int32_t& AutoCountdown();
void CloseMessagePage();

// Channels the wait states watch.
bool VoicePlaying();
bool WaitedSoundPlaying();

// Developer debugger.
bool DebuggerHoldsScript();
bool DebuggerBreakRequested();
void MarkScriptHeld();

}  // namespace orvo::calls
