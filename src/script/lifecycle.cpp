/*
 * Returns the script layer and the shared state records to their starting values by running each
 * module's own reset in turn.
 */
#include "script/lifecycle.h"

#include "script/commands.h"
#include "script/interpreter.h"
#include "script/script_error.h"
#include "script/sync_queue.h"
#include "script/variables.h"
#include "state/debug/debug_state.h"
#include "state/engine/global.h"
#include "state/save/save_state.h"
#include "state/sound/sound_state.h"
#include "state/text/text_state.h"

namespace orvo {

void ResetScriptAtStartup() {
  ResetEngineRecords();
  ResetTextRecords();
  ResetSoundRecords();
  ResetSaveRecords();
  ResetDebugRecords();
  ResetVariables();
  ResetInterpreter();
  ClearScriptErrors();
  SyncQueue = {};
  ResetCommandTable();
  // Drops upcalls installed earlier, so they must be filled in after this call.
  ScriptUpcalls = {};
}

}  // namespace orvo
