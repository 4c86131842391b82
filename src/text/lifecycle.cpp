/*
 * Puts sound and graphics back first, then the text records, and empties the function tables last.
 */
#include "text/lifecycle.h"

#include "archive/file.h"
#include "graphics/lifecycle.h"
#include "sound/sound.h"
#include "text/atlas.h"
#include "text/glyph_service.h"
#include "text/message.h"
#include "text/message_window.h"
#include "text/system_text.h"
#include "text/upcalls.h"

namespace orvo {

void ResetTextAtStartup() {
  ResetSoundAtStartup();
  ResetGraphicsAtStartup();
  ResetGlyphAtlas();
  ResetSystemText();
  ResetMessagePage();
  ReleaseSystemParts();
  SystemParts = {};
  QuickButtons = {};
  LoadSystemPicture = &LoadImage;
  // From here CellGlyph gives empty planes and RenderOnDemand false until a table is assigned
  // again.
  GlyphService = {};
  TextUpcalls = {};
}

}  // namespace orvo
