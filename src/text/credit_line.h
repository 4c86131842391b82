#pragma once
// The text side of the staff roll: while the roll runs, a message line
// becomes a credit line, a picture of its own that rises over the screen, and
// an empty line a gap. The line's picture is made here; the roll owns the
// slots it fills, their life and alpha.
#include <string_view>

namespace orvo {

// A credit line's picture (both handles owned by whoever holds it), or none
// for an empty line.
struct CreditLine {
  int softImage = -1;
  int image = -1;
  int width = 0, height = 0;
  bool empty() const { return image < 0; }
};

// The picture of a line of text at the roll's line step: width = text bytes
// x message pitch / 2 + 20, height = line step + 4, transparent, the text
// drawn at (0, 0) in the message colour, each character rendered at
// (pitch - 2) * 4 / 5 and advancing pitch / 2 a half-width unit. Empty text,
// or a picture that cannot be made, gives none.
CreditLine MakeCreditLine(std::string_view text, int lineStep);
void ReleaseCreditLine(CreditLine* line);

}  // namespace orvo
