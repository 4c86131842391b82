#pragma once
// The ten built-in rule patterns of the pattern transitions: grey values
// 0..255 written as palette indices into an 8-bit picture whose palette is
// the grey ramp. Where a rule is dark the before picture vanishes first.
#include "platform/render/soft_image.h"

namespace orvo {

inline constexpr int kRulePatternCount = 10;

// Writes pattern k (0..9) over the whole of a paletted image; pixels the
// pattern does not reach keep their value. Patterns 2..7 draw from the
// engine's random generator (its low byte). False, with the image
// unchanged, for another k or an image that is not a well-formed paletted
// one.
[[nodiscard]] bool FillRulePattern(platform::SoftImage& image, int k);

}  // namespace orvo
