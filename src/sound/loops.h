#pragma once
// The eight loop channels. Each holds a looping effect and an envelope in
// 16.16 fixed point (0..0x10000) that the sound tick moves by its step:
// rising to full (a fade-in), falling to 0 (a fade-out, which then frees
// the channel) or still. The channel volume is the loop volume (lowered by
// S2 tenths while a voice plays) × the envelope. Times are milliseconds, 0
// meaning 2000; a tick moves the envelope 1 / (time / 60) of the way.
//
// Channel numbers outside 0..7 are reported and change nothing.
#include <string_view>

namespace orvo {

// Reports "SE: ループチャンネル N は範囲外" for a channel outside 0..7.
bool LoopChannelInRange(int ch);

// Replaces the channel's sound (the old one faded out quickly) at full
// envelope; "" stops the channel. Channel 0 goes to channel 1 while the
// latest cross-fade holds it there. Outside the configuration screen,
// channel 0's name is kept to resume from.
void PlayLoop(std::string_view name, int ch);
// The same, starting silent and rising over `timeMs`.
void FadeInLoop(std::string_view name, int ch, int timeMs);
// Channel 0 fades every channel. Below 60 ms the channels go silent at once
// and keep running.
void FadeOutLoop(int ch, int timeMs);
// The sound of the cross-fade channel (0 or 1) fades out while NAME rises
// on the other one, which becomes the cross-fade channel.
void CrossFadeLoop(std::string_view name, int timeMs);
// 255 stops every channel (each with the short fade); the loop to resume
// from is forgotten.
inline constexpr int kAllLoops = 255;  // StopLoop and the fades: every loop channel
void StopLoop(int ch);
// One tick of every moving envelope.
void StepLoopEnvelopes();

}  // namespace orvo
