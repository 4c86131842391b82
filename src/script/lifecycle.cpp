#include "script/lifecycle.h"

#include "debug/state/debug_state.h"
#include "engine/state/global.h"
#include "save/state/save_state.h"
#include "script/commands.h"
#include "script/interpreter.h"
#include "script/script_error.h"
#include "script/sync_queue.h"
#include "script/variables.h"
#include "sound/state/sound_state.h"
#include "text/state/text_state.h"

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
  ScriptUpcalls = {};
}

}  // namespace orvo
