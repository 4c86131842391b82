/*
 * Builds a game's source folder into a cache folder of its own, points the run at the result, and
 * rebuilds it on a key press while the game runs. PrepareSourcePlay keeps the build settings in a
 * file-level optional and installs the reload function, which does nothing until then. A reload
 * builds first, then notes the running script and line, and only after that reopens the catalogs,
 * clears the scene and restarts the script. A failed build therefore returns before the scene is
 * touched.
 */
#include "tools/source_play.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "archive/file.h"
#include "engine/developer_notice.h"
#include "engine/input.h"
#include "engine/lifecycle.h"
#include "engine/rebuild.h"
#include "graphics/sets.h"
#include "graphics/transition.h"
#include "platform/files/files.h"
#include "platform/files/text_convert.h"
#include "script/image/image.h"
#include "script/image/opcodes.h"
#include "script/interpreter.h"
#include "state/engine/global.h"
#include "text/message.h"
#include "tools/game_build.h"
#include "tools/script_walk.h"

namespace orvo {

namespace fs = std::filesystem;

namespace {

struct SourcePlay {
  GameBuild build;
  std::string tool;
};
std::optional<SourcePlay> active;

// The line a reload starts again at: the instruction that ran last; when
// that is a wait after message and name lines, the first of those lines, so
// that the page shows again.
int32_t RestartLine() {
  const ScriptSlot& slot = ScriptSlots[0];
  if (GameState.waitState != WaitState::MessageClick && GameState.waitState != WaitState::Click)
    return slot.currentLine;
  std::vector<std::pair<int, uint8_t>> ran;  // line and opcode, up to the wait
  WalkInstructions(slot, [&](const WalkedInstruction& in) {
    // Keeps the instructions that lie before pc in code order, so the last one kept is the wait
    // itself.
    if (in.offset < slot.pc) ran.emplace_back(in.line, in.opcode);
  });
  if (ran.empty()) return slot.currentLine;
  size_t first = ran.size() - 1;
  for (; first > 0; --first) {
    const uint8_t op = ran[first - 1].second;
    if (op != Opcode::Text && op != Opcode::Name && op != Opcode::PlayerName &&
        op != Opcode::Empty && op != Opcode::Placeholder)
      break;
  }
  return ran[first].first;
}

// 64-bit FNV-1a. The cache folder's name comes from this value, so a change here makes existing
// builds unreachable. Reading through unsigned char keeps bytes above 0x7F from being
// sign-extended.
uint64_t Fnv1a(std::string_view text) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// The user's cache folder; without a home, one under /tmp.
fs::path OrvoCacheFolder() {
  fs::path folder = platform::CacheFolder();
  return folder.empty() ? fs::path("/tmp/.cache/orvo") : folder;
}

}  // namespace

bool IsGameSource(const fs::path& folder) {
  std::error_code ec;
  // The error_code overloads make a missing or unreadable folder a plain false instead of an
  // exception.
  return fs::is_regular_file(folder / "config.ini", ec) && fs::is_directory(folder / "scripts", ec);
}

fs::path SourceCacheFolder(const fs::path& source) {
  std::error_code ec;
  fs::path canonical = fs::canonical(source, ec);
  // canonical() resolves links, so two routes to one folder share a cache, but it fails for a path
  // that does not exist; the absolute path stands in then.
  if (ec) canonical = fs::absolute(source, ec);
  // Sixteen hex digits and the terminating NUL.
  char name[17];
  std::snprintf(name, sizeof name, "%016llx",
                static_cast<unsigned long long>(Fnv1a(canonical.string())));
  return OrvoCacheFolder() / "build" / name;
}

bool PrepareSourcePlay(const fs::path& source, const std::string& tool, RunOptions* options) {
  SourcePlay play;
  play.tool = tool;
  play.build.source = source;
  play.build.stateDir = SourceCacheFolder(source);
  play.build.out = play.build.stateDir / "game";
  play.build.progress = isatty(STDERR_FILENO) != 0;
  ToolReport report{tool};
  if (!BuildGameFolder(play.build, report)) return false;
  options->gameFolder = play.build.out;
  // Set only after a successful build, and after options has its copy of the output path, since
  // play is moved from here.
  active = std::move(play);
  DeveloperReloadKey = &ReloadSourceGame;
  return true;
}

void ReloadSourceGame() {
  if (!active) return;
  const auto started = std::chrono::steady_clock::now();
  std::vector<Diagnostic> found;
  ToolReport report{active->tool};
  // Messages are collected instead of printed at once, so that the first error can also be shown
  // over the frame.
  report.collected = &found;
  ReportNote(report, "F5: building " + active->build.source.string() + " again");
  const bool built = BuildGameFolder(active->build, report);
  for (const Diagnostic& d : found) std::fprintf(stderr, "%s\n", FormatDiagnostic(d).c_str());
  if (!built) {
    ReportNote(report, "the build failed; the game goes on as it was");
    const auto error =
        std::find_if(found.begin(), found.end(), [](const Diagnostic& d) { return d.error; });
    ShowDeveloperNotice("F5: " + (error != found.end() ? FormatDiagnostic(*error)
                                                       : std::string("the build failed")));
    return;
  }
  ClearDeveloperNotice();
  // Script name and line are taken from the running state before the reset and reload below can
  // change it.
  const std::string script = MainScriptName();
  const int32_t line = RestartLine();
  if (!LoadCatalogs()) return;  // the build just wrote ov_scr.ovd
  if (GameState.gameMode != GameMode::Script || GameState.overlayScreen != OverlayScreen::None)
    ResetForNewScript();
  if (GameState.effectBusy != EffectBusy::None) CutTransition();
  GameState.sleepRemainingMs = 0;
  LoadSpriteAndBackgroundSets();
  ReleaseSceneImages();
  // The page runs again from its first line: what it showed goes first,
  // and not to the backlog, which gets the page when it closes after the
  // restart.
  MessagePage.lines.clear();
  DiscardMessagePage();
  bool pastEnd = false;
  // Without a running script, or when it can no longer be loaded, the game begins again at _start.
  if (script.empty() || !ReloadMainScript(line, &pastEnd)) {
    if (!StartScript("_start")) ReportNote(report, "the game has no _start script");
    return;
  }
  if (pastEnd) {
    ReportNote(report, "line " + std::to_string(line + 1) + " is past the end of the script now; " +
                           "it starts again at its last line");
  }
  GameState.gameMode = GameMode::Script;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - started)
                      .count();
  const ScriptSlot& slot = ScriptSlots[0];
  // The restart may land on another line than the one asked for, so the line is read back from the
  // two low-first bytes that open the instruction at pc. Lines are 0-based, hence the + 1 in the
  // message.
  const int startLine =
      slot.pc + 1 < slot.codeSize ? slot.code[slot.pc] | slot.code[slot.pc + 1] << 8 : line;
  ReportNote(report, "F5: " + platform::Cp932ToUtf8(script) + " restarts at line " +
                         std::to_string(startLine + 1) + " (" + std::to_string(ms) + " ms)");
}

}  // namespace orvo
