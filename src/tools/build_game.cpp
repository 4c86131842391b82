/*
 * Builds a game folder from a source folder: gathers the inputs in a temporary stage, then writes
 * the configuration, the compiled scripts and the archives to the output folder. An optional
 * generator program can add files to the stage. The order matters: the generator runs before its
 * files are staged, and the configuration is built before the scripts because their compilation
 * gets a copy of it. A failing generator, compile or pack step ends the build through Fail with
 * status 1.
 */
#include "tools/build_game.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

#include "platform/files/files.h"
#include "tools/archive_tools.h"
#include "tools/compile_tool.h"
#include "tools/config_tool.h"

extern char** environ;

namespace orvo {

namespace fs = std::filesystem;

static int Fail(const std::string& message) {
  std::fprintf(stderr, "orvo build-game: %s\n", message.c_str());
  return 1;
}

// Runs PROGRAM ARG without a shell; its exit status, or -1.
static int RunProgram(const std::string& program, const std::string& arg) {
  // The argument list must end in a null pointer. posix_spawn does not search PATH, so PROGRAM has
  // to be a path.
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(arg.c_str()),
                             nullptr};
  pid_t pid;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return -1;
  // A program ended by a signal has no exit status and counts as -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Copies the files of `from/kind` (if any) into `stage/kind`.
static bool StageFolder(const fs::path& from, const fs::path& stage, const std::string& kind,
                        std::string* error) {
  std::error_code ec;
  const fs::path source = from / kind;
  // A kind the game does not use may have no folder, which is no error.
  if (!fs::is_directory(source, ec)) return true;
  fs::create_directories(stage / kind, ec);
  for (const auto& entry : fs::directory_iterator(source, ec)) {
    // Subfolders are not entered, so only files directly in the kind's folder reach the stage.
    if (!entry.is_regular_file()) continue;
    fs::copy_file(entry.path(), stage / kind / entry.path().filename(),
                  fs::copy_options::overwrite_existing, ec);
    if (ec) {
      *error = entry.path().string() + ": " + ec.message();
      return false;
    }
  }
  return true;
}

// An entry of any sort counts, a subfolder too; a missing folder counts as empty.
static bool HasFiles(const fs::path& folder) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return false;
  return fs::directory_iterator(folder, ec) != fs::directory_iterator();
}

int RunBuildGameCommand(const std::vector<std::string>& args) {
  std::vector<std::string> positional;
  std::string assets, encoding;
  for (size_t i = 0; i < args.size(); ++i) {
    // An option given last, without its value, falls through to the unknown-option branch.
    if (args[i] == "--assets" && i + 1 < args.size())
      assets = args[++i];
    else if (args[i] == "--encoding" && i + 1 < args.size())
      encoding = args[++i];
    else if (!args[i].empty() && args[i][0] == '-')
      return Fail("unknown option " + args[i]);
    else
      positional.push_back(args[i]);
  }
  if (positional.size() != 2) {
    std::fprintf(stderr,
                 "usage: orvo build-game SRC_DIR OUT_DIR [--assets PROGRAM] "
                 "[--encoding cp932|utf-8]\n");
    return 2;
  }
  const fs::path source = positional[0], out = positional[1];
  std::error_code ec;
  if (!fs::is_directory(source, ec)) return Fail(source.string() + ": no such folder");
  fs::create_directories(out, ec);
  if (ec) return Fail(out.string() + ": " + ec.message());

  const fs::path stage = platform::TempFolder() / "build-game";
  // Files left from an earlier run would otherwise be packed into this game.
  fs::remove_all(stage, ec);
  const fs::path generated = stage / "generated";
  fs::create_directories(generated, ec);
  if (!assets.empty()) {
    const int status = RunProgram(assets, generated.string());
    if (status != 0)
      return Fail(assets + ": the asset generator failed (status " + std::to_string(status) + ")");
  }

  const char* kinds[] = {"scripts", "gra", "bgm", "ogm", "anim", "cv", "se", "pg"};
  std::string error;
  // For each kind the source goes first, so a generated file replaces a source file of the same
  // name.
  for (const char* kind : kinds) {
    if (!StageFolder(source, stage, kind, &error) || !StageFolder(generated, stage, kind, &error))
      return Fail(error);
  }

  // Here the source wins instead: the generated config.ini serves only when the source has none.
  const fs::path config =
      fs::exists(source / "config.ini") ? source / "config.ini" : generated / "config.ini";
  if (RunConfigCommand({"build", config.string(), (out / "_CONFIG.OVD").string()}) != 0)
    return Fail("the configuration did not build");
  // The scripts compile with the modes of the configuration just built.
  if (HasFiles(stage / "scripts")) {
    // A failed copy leaves its error in ec, which is tested below before the compiler runs.
    fs::copy_file(out / "_CONFIG.OVD", stage / "scripts" / "_CONFIG.OVD",
                  fs::copy_options::overwrite_existing, ec);
    std::vector<std::string> compile = {(stage / "scripts").string(), "--out", out.string()};
    if (!encoding.empty()) compile.insert(compile.end(), {"--encoding", encoding});
    if (ec || RunCompileCommand(compile) != 0) return Fail("the scripts did not compile");
  }

  struct Packed {
    const char* kind;
    const char* folder;
    const char* archive;
  } packs[] = {
      {"gra", "gra", "ov_gra.ovd"},    {"bgm", "bgm", "ov_bgm.ovd"}, {"ogm", "ogm", "ov_ogm.ovd"},
      {"anim", "anim", "ov_anim.ovd"}, {"data", "cv", "ov_cv.ovd"},  {"data", "se", "ov_se.ovd"},
      {"data", "pg", "ov_pg.ovd"},
  };
  for (const auto& p : packs) {
    // A kind with nothing staged gets no archive.
    if (!HasFiles(stage / p.folder)) continue;
    if (RunPack({p.kind, (stage / p.folder).string(), (out / p.archive).string()}) != 0)
      return Fail(std::string("packing ") + p.archive + " failed");
  }
  fs::remove_all(stage, ec);
  return 0;
}

}  // namespace orvo
