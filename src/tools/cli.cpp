#include "tools/cli.h"

#include <cstdio>
#include <string>
#include <vector>

#include "tools/archive_tools.h"
#include "tools/compile_tool.h"
#include "tools/config_tool.h"
#include "tools/game_build.h"
#include "tools/lint.h"
#include "tools/report.h"
#include "tools/run_tool.h"
#include "tools/script_build_hook.h"
#include "tools/wady_tool.h"

namespace orvo {

static const char kVersion[] = "orvo 0.1.0";

static const char kHelp[] =
    "usage:\n"
    "  orvo [GAME_DIR|SRC_DIR]          play the game in GAME_DIR (default: the current\n"
    "                                   folder; the bundled demo when it holds no game); a\n"
    "                                   game source folder (config.ini + scripts/) is built\n"
    "                                   into a cache first, and F5 rebuilds and restarts\n"
    "  orvo [GAME_DIR|SRC_DIR] --record FILE [--seed N]\n"
    "                                   play in the window, writing the input file that\n"
    "                                   replays the session headless (with its seed)\n"
    "  orvo run GAME_DIR|SRC_DIR [--headless] --frames N [--input FILE]\n"
    "           [--shot N:FILE.png]... [--state N:FILE.json]... [--audio FILE.wav]\n"
    "           [--settings FILE] [--seed N] [--record FILE]\n"
    "  orvo compile SRC_DIR [--out DIR] [--encoding cp932|utf-8|auto]\n"
    "           [--text-wait-mode N] [--name-bracket-mode N]\n"
    "  orvo pack KIND SRC_DIR OUT.ovd   KIND: scr gra bgm ogm anim data (bgm: WAV files\n"
    "                                   are encoded as WADY; name them M01.wav, M02.wav...)\n"
    "  orvo unpack ARCHIVE OUT_DIR      every entry; packed images become PNG\n"
    "  orvo list ARCHIVE                the catalog\n"
    "  orvo config build FILE.ini OUT   configuration text -> _CONFIG.OVD\n"
    "  orvo config dump _CONFIG.OVD     _CONFIG.OVD -> configuration text\n"
    "  orvo build-game SRC_DIR OUT_DIR [--assets PROGRAM] [--encoding cp932|utf-8|auto]\n"
    "                                   the whole pipeline: a runnable game folder\n"
    "  orvo lint SRC_DIR|GAME_DIR [--format text|json] [--encoding cp932|utf-8|auto]\n"
    "                                   FILE:LINE: error|warning: message; exit 1 on errors\n"
    "  orvo wady encode IN.wav|IN.ogg OUT.wady [--loop-start S] [--loop-end S]\n"
    "  orvo wady decode IN.wady OUT.wav\n"
    "                                   the music stream format; loop points in sample frames\n"
    "  orvo --help | --version\n";

int RunCommandLine(int argc, char** argv) {
  InstallScriptBuilder();
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty()) {
    const std::string command = args.front();
    std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "--help" || command == "-h" || command == "help") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (command == "--version") {
      std::puts(kVersion);
      return 0;
    }
    if (command == "run") return RunRunCommand(rest);
    if (command == "compile") return RunCompileCommand(rest);
    if (command == "pack") return RunPack(rest);
    if (command == "unpack") return RunUnpack(rest);
    if (command == "list") return RunList(rest);
    if (command == "config") return RunConfigCommand(rest);
    if (command == "build-game") return RunBuildGameCommand(rest);
    if (command == "lint") return RunLintCommand(rest);
    if (command == "wady") return RunWadyCommand(rest);
    if (command.size() > 1 && command[0] == '-') {
      std::fprintf(stderr, "orvo: unknown option %s\n%s", command.c_str(), kHelp);
      return kExitUsage;
    }
  }
  return RunPlayCommand(args);
}

}  // namespace orvo
