/*
 * Turns the words after the program name into one call of a tool and passes that tool's result
 * back as its own. Help is settled first, from one usage table that serves both the full listing
 * and the help of a single command; then comes the version, then a chain of comparisons that picks
 * the tool. A tool receives the words after its name, while play, the fallback, receives all of
 * them. The table and the chain are separate, so a new command needs an entry in both.
 */
#include "tools/cli.h"

#include <cstdio>
#include <string>
#include <vector>

#include "tools/archive_tools.h"
#include "tools/compile_tool.h"
#include "tools/config_tool.h"
#include "tools/game_build.h"
#include "tools/lint.h"
#include "tools/new_game.h"
#include "tools/report.h"
#include "tools/run_tool.h"
#include "tools/script_build_hook.h"
#include "tools/wady_tool.h"

namespace orvo {

static const char kVersion[] = "orvo 0.1.0";

// Each subcommand's usage, as `orvo --help` lists them and `orvo COMMAND
// --help` prints one.
struct CommandUsage {
  const char* command;
  // Whole lines with their own newlines, because Help() joins the texts with nothing between them.
  const char* text;
};

// The order here is the order of the full help.
static const CommandUsage kUsages[] = {
    {"",
     "  orvo [GAME_DIR|SRC_DIR]          play the game in GAME_DIR (default: the current\n"
     "                                   folder; the bundled demo when it holds no game); a\n"
     "                                   game source folder (config.ini + scripts/) is built\n"
     "                                   into a cache first, and F5 rebuilds and restarts\n"
     "  orvo [GAME_DIR|SRC_DIR] --record FILE [--seed N]\n"
     "                                   play in the window, writing the input file that\n"
     "                                   replays the session headless (with its seed)\n"},
    {"new",
     "  orvo new DIR                     a starter game source that plays and lints clean\n"},
    {"run",
     "  orvo run GAME_DIR|SRC_DIR [--headless] --frames N [--input FILE]\n"
     "           [--shot N:FILE.png]... [--state N:FILE.json]... [--audio FILE.wav]\n"
     "           [--settings FILE] [--seed N] [--record FILE]\n"},
    {"compile",
     "  orvo compile SRC_DIR [--out DIR] [--encoding cp932|utf-8|auto]\n"
     "           [--text-wait-mode N] [--name-bracket-mode N]\n"
     "                                   SRC_DIR: a game source folder or its scripts/\n"},
    {"pack",
     "  orvo pack KIND SRC_DIR OUT.ovd   KIND: scr gra bgm ogm anim data (bgm: WAV files\n"
     "                                   are encoded as WADY; name them M01.wav, M02.wav...)\n"},
    {"unpack", "  orvo unpack ARCHIVE OUT_DIR      every entry; packed images become PNG\n"},
    {"list", "  orvo list ARCHIVE                the catalog\n"},
    {"config",
     "  orvo config build FILE.ini OUT   configuration text -> _CONFIG.OVD\n"
     "  orvo config dump _CONFIG.OVD     _CONFIG.OVD -> configuration text\n"},
    {"build-game",
     "  orvo build-game SRC_DIR OUT_DIR [--assets PROGRAM] [--encoding cp932|utf-8|auto]\n"
     "                                   the whole pipeline: a runnable game folder\n"},
    {"lint",
     "  orvo lint SRC_DIR|GAME_DIR [--format text|json] [--encoding cp932|utf-8|auto]\n"
     "                                   FILE:LINE: error|warning: message; exit 1 on errors\n"},
    {"wady",
     "  orvo wady encode IN.wav|IN.ogg OUT.wady [--loop-start S] [--loop-end S]\n"
     "  orvo wady decode IN.wady OUT.wav\n"
     "                                   the music stream format; loop points in sample frames\n"},
};

static constexpr const char kEncodingNote[] =
    "Scripts are read as UTF-8 when they are valid UTF-8 with non-ASCII text, else as\n"
    "Shift-JIS (CP932), by every tool alike; --encoding forces one.\n";

static std::string Help() {
  std::string text = "usage:\n";
  for (const CommandUsage& u : kUsages) text += u.text;
  text += "  orvo --help | --version | COMMAND --help\n";
  return text + kEncodingNote;
}

// Looks at every word, also one that stands as an option's value: `orvo compile src --out -h`
// prints the help and compiles nothing.
static bool AsksForHelp(const std::vector<std::string>& rest) {
  for (const std::string& a : rest) {
    if (a == "--help" || a == "-h") return true;
  }
  return false;
}

// Needs argc of at least 1, since the words are taken from argv + 1 on.
int RunCommandLine(int argc, char** argv) {
  // Comes before any dispatch, so the hook is in place whichever command runs.
  InstallScriptBuilder();
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty()) {
    const std::string command = args.front();
    std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "--help" || command == "-h" || command == "help") {
      std::fputs(Help().c_str(), stdout);
      return 0;
    }
    // Help is answered here, before the tools see their words, so a tool with no --help of its own
    // still has one. An entry with an empty command is skipped: no word selects it, and Help()
    // alone shows it.
    for (const CommandUsage& u : kUsages) {
      if (*u.command != '\0' && command == u.command && AsksForHelp(rest)) {
        std::printf("usage:\n%s%s", u.text, kEncodingNote);
        return 0;
      }
    }
    if (command == "--version") {
      std::puts(kVersion);
      return 0;
    }
    if (command == "new") return RunNewCommand(rest);
    if (command == "run") return RunRunCommand(rest);
    if (command == "compile") return RunCompileCommand(rest);
    if (command == "pack") return RunPack(rest);
    if (command == "unpack") return RunUnpack(rest);
    if (command == "list") return RunList(rest);
    if (command == "config") return RunConfigCommand(rest);
    if (command == "build-game") return RunBuildGameCommand(rest);
    if (command == "lint") return RunLintCommand(rest);
    if (command == "wady") return RunWadyCommand(rest);
    // Only a first word that matched no command gets here. A lone "-" is too short to count as an
    // option and goes on to play as a folder name would.
    if (command.size() > 1 && command[0] == '-') {
      std::fprintf(stderr, "orvo: unknown option %s\n%s", command.c_str(), Help().c_str());
      return kExitUsage;
    }
  }
  // Gets args and not rest, because the first word may be the folder to play. An empty command
  // line ends here too.
  return RunPlayCommand(args);
}

}  // namespace orvo
