#include "text/lifecycle.h"

#include "archive/file.h"
#include "graphics/lifecycle.h"
#include "text/glyph_service.h"
#include "text/message.h"
#include "text/upcalls.h"
#include "text/win.h"

namespace orvo {

void ResetTextAtStartup() {
  ResetGraphicsAtStartup();
  ResetMessagePage();
  ReleaseSystemParts();
  SystemParts = {};
  QuickButtons = {};
  LoadSystemPicture = &LoadImage;
  GlyphService = {};
  TextUpcalls = {};
}

}  // namespace orvo
