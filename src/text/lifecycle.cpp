#include "text/lifecycle.h"

#include "graphics/lifecycle.h"
#include "text/atlas.h"
#include "text/system_text.h"

namespace orvo {

void ResetTextAtStartup() {
  ResetGraphicsAtStartup();
  ResetGlyphAtlas();
  ResetSystemText();
}

}  // namespace orvo
