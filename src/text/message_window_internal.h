#pragma once
// Between the window's parts and its quick buttons.
#include <string_view>

#include "text/message_window.h"

namespace orvo {

void ReleasePicture(WindowPicture& picture);
// The picture replaced by the named one; false (and no picture) when it is
// missing.
[[nodiscard]] bool LoadPicture(WindowPicture& picture, std::string_view name);
// A picture the window does without when it is missing.
inline void LoadOptionalPicture(WindowPicture& picture, std::string_view name) {
  (void)LoadPicture(picture, name);
}
// The image handle made again from the kept soft image.
void MakePictureImage(WindowPicture& picture);

void LoadQuickButtonPictures();

}  // namespace orvo
