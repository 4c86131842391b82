/*
 * Lets the engine build scripts without calling the tools directly: the engine's ScriptBuilder
 * pointer is set to a function that finds the sources and runs the compile command on them.
 */
#include "tools/script_build_hook.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "engine/maintenance.h"
#include "platform/files/ov_archive.h"
#include "tools/compile_tool.h"

namespace orvo {

namespace {

namespace fs = std::filesystem;

bool HoldsDefinitions(const fs::path& folder) {
  std::error_code ec;
  // An error ends the walk and counts as "not found"; a missing folder is therefore no special
  // case.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (platform::UpperCaseCp932(it->path().filename().string()) == "_DEF.S") return true;
  return false;
}

// Every script is compiled again in both modes; the images come out the
// same either way.
bool BuildGameScripts(const fs::path& gameFolder, bool, std::string* message) {
  fs::path sources = gameFolder / "scripts";
  if (!HoldsDefinitions(sources)) sources = gameFolder;
  if (!HoldsDefinitions(sources)) {
    *message = "no script sources (_DEF.S) in " + gameFolder.string();
    return false;
  }
  // The compile command prints its own messages, so only its exit status is looked at here.
  if (RunCompileCommand({sources.string(), "--out", gameFolder.string()}) != 0) {
    *message = "the scripts did not build cleanly; the compiler's messages are on standard error";
    return false;
  }
  return true;
}

}  // namespace

// Must run before the engine uses ScriptBuilder; calling it again changes nothing.
void InstallScriptBuilder() { ScriptBuilder = &BuildGameScripts; }

}  // namespace orvo
