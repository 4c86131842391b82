/*
 * Turns a line of text into a picture: a soft image is sized from the byte count and pitch, the
 * text is drawn into it, and an image handle is made from the result.
 */
#include "text/credit_line.h"

#include "platform/render/draw.h"
#include "platform/render/soft_image.h"
#include "state/engine/global.h"
#include "text/text_draw.h"

namespace orvo {

CreditLine MakeCreditLine(std::string_view text, int lineStep) {
  CreditLine line;
  if (text.empty()) return line;
  const int pitch = SystemFlags[S::charPitch];
  // Worked out in 64 bits so that the limits below test the true size before it is narrowed to
  // int: 10 bytes at pitch 28 give 10 * 28 / 2 + 20 = 160.
  const int64_t width = static_cast<int64_t>(text.size()) * pitch / 2 + 20;
  const int64_t height = int64_t{lineStep} + 4;
  if (width < 1 || height < 1 || width > platform::kMaxImageSide ||
      height > platform::kMaxImageSide)
    return line;
  line.softImage = platform::CreateSoftImage(static_cast<int>(width), static_cast<int>(height));
  platform::SoftImage* image = platform::GetSoftImage(line.softImage);
  if (image == nullptr) return line;
  (void)DrawLargeText(*image, text, 0, 0, static_cast<uint32_t>(SystemFlags[S::messageColour]),
                      pitch - 2, pitch);
  line.image = platform::MakeImageHandle(line.softImage);
  if (line.image < 0) {
    // Gives the soft image back, so that a failed line comes out with no handles and reads as
    // empty.
    ReleaseCreditLine(&line);
    return line;
  }
  line.width = image->width;
  line.height = image->height;
  return line;
}

void ReleaseCreditLine(CreditLine* line) {
  platform::DeleteImageHandle(line->image);
  platform::DeleteSoftImage(line->softImage);
  *line = CreditLine{};
}

}  // namespace orvo
