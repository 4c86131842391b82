/*
 * Resets the script state first, then the layers, sprites, transition and composition, and only
 * then empties the caches and the store; the upcall table is cleared last.
 */
#include "graphics/lifecycle.h"

#include "graphics/image_store.h"
#include "graphics/layers.h"
#include "graphics/makescr.h"
#include "graphics/sets.h"
#include "graphics/sprites.h"
#include "graphics/transition.h"
#include "graphics/upcalls.h"
#include "script/lifecycle.h"

namespace orvo {

void ResetGraphicsAtStartup() {
  ResetScriptAtStartup();
  ResetLayers();
  ResetSpriteLayer();
  ResetTransitions();
  ResetComposition();
  EmptyImageCaches();
  EmptyImageStore();
  ImageStore = {};
  StoreImageSource = nullptr;
  ClearSets();
  GraphicsUpcalls = {};
}

}  // namespace orvo
