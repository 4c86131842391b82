#pragma once
// Time stretching: a sound made longer or shorter with its pitch kept
// (SoundTouch's tempo change, run once over the whole decoded sound).
#include "platform/audio/sound_codec.h"

namespace orvo::platform {

// A stretch is the factor on a sound's duration: 0.5 plays it in half the
// time (twice the tempo), 2 in twice the time. Factors clamp to this range;
// one that is not finite counts as 1.
inline constexpr double kMinStretch = 0.25;
inline constexpr double kMaxStretch = 4.0;
double ClampStretch(double stretch);

// `out` gets round(frames × stretch) frames of the same rate and channels.
// A stretch of exactly 1 copies the samples unchanged. False only when
// memory runs out.
[[nodiscard]] bool StretchSound(const DecodedSound& in, double stretch, DecodedSound* out);

}  // namespace orvo::platform
