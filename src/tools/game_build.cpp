/*
 * Builds a runnable game folder from sources, either whole or as an update of an earlier build.
 * Everything is made in a stage folder first: the configuration, then the scripts that need its
 * modes, then the packs. The game folder is touched only when all of them succeeded. A whole build
 * puts the stage in the game folder's place. An incremental one, chosen by a non-empty stateDir,
 * compares stamps of its inputs with the manifest of the last build, makes only what differs,
 * moves those files over and writes the new manifest last.
 */
#include "tools/game_build.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <optional>

#include "archive/packer.h"
#include "platform/files/files.h"
#include "platform/files/ov_archive.h"
#include "state/engine/config_file.h"
#include "state/engine/settings.h"
#include "text/atlas.h"
#include "text/fontset_file.h"
#include "tools/config_tool.h"
#include "tools/game_pack.h"
#include "tools/options.h"

// Handed to posix_spawn so that the asset program gets this process's environment. POSIX leaves
// its declaration to the program.
extern char** environ;

namespace orvo {

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: orvo build-game SRC_DIR OUT_DIR [--assets PROGRAM] [--encoding cp932|utf-8|auto]\n";

// Runs PROGRAM ARG without a shell; its exit status, or -1.
int RunProgram(const std::string& program, const std::string& arg) {
  // posix_spawn takes pointers to non-const char, hence the casts. It does not search PATH, so a
  // bare "gen" means a file in the current folder.
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(arg.c_str()),
                             nullptr};
  pid_t pid;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return -1;
  // A program ended by a signal has no exit status and counts as -1, so the caller's test against
  // 0 covers that case too.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A fresh folder `stem` + random letters inside `parent` (mkdtemp, 0700).
std::optional<fs::path> MakeTempFolder(const fs::path& parent, const std::string& stem) {
  // mkdtemp writes the final letters over the six X's in place, so the pattern must be a string of
  // its own that can be changed.
  std::string pattern = (parent / (stem + "XXXXXX")).string();
  if (!mkdtemp(pattern.data())) return std::nullopt;
  return fs::path(pattern);
}

// The permissions a folder made with mkdir would have had.
void UsualFolderPermissions(const fs::path& folder) {
  // The mask can only be read by setting it, so it is set to 0 and put back at once. It belongs to
  // the whole process: a file made by another thread in between would get no mask. With a mask of
  // 022 the folder gets 0755.
  const mode_t mask = umask(0);
  umask(mask);
  std::error_code ec;
  fs::permissions(folder, static_cast<fs::perms>(0777 & ~mask), ec);
}

// What a build read: a file's size and modification time, the way it was
// read (modes, encoding), the inputs of an archive.
std::string FileStamp(const fs::path& path) {
  // The error code keeps a missing file from throwing; a stamp is returned in any case. A file of
  // 1200 bytes gives "1200:" and its time count.
  std::error_code ec;
  const uint64_t size = fs::file_size(path, ec);
  const auto time = fs::last_write_time(path, ec).time_since_epoch().count();
  return std::to_string(size) + ":" + std::to_string(time);
}

// Makes a script name fit for a file name and a manifest key, whatever bytes it holds: "_DEF"
// becomes "5f444546".
std::string Hex(std::string_view bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  // The loop variable must be unsigned: a byte of 0x80 or more in a signed char would give a
  // negative index into kDigits.
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

using Manifest = std::map<std::string, std::string>;
constexpr const char* kManifestFile = "manifest.txt";

// A missing or unreadable manifest gives an empty map. No stamp then matches, and everything is
// built again.
Manifest ReadManifest(const fs::path& stateDir) {
  Manifest m;
  std::vector<uint8_t> bytes;
  if (stateDir.empty() || !platform::ReadWholeFile(stateDir / kManifestFile, &bytes)) return m;
  const std::string text(bytes.begin(), bytes.end());
  for (const std::string& line : SplitSourceLines(text)) {
    // Splits at the first tab, so a stamp may hold tabs but a key may not. Lines without a tab are
    // skipped.
    const size_t tab = line.find('\t');
    if (tab != std::string::npos) m[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return m;
}

bool WriteManifest(const fs::path& stateDir, const Manifest& m) {
  std::string text;
  for (const auto& [key, stamp] : m) text += key + "\t" + stamp + "\n";
  // The build's own record, made again by a full build when lost.
  return platform::WriteFileAtomic(stateDir / kManifestFile, text.data(), text.size(),
                                   platform::Durability::Rebuildable);
}

// Tells a game folder by its _CONFIG.OVD, in any letter case. BuildGameFolder asks this before it
// replaces a folder that is not empty.
bool HoldsGame(const fs::path& folder) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (platform::UpperCaseCp932(it->path().filename().string()) == "_CONFIG.OVD") return true;
  }
  return false;
}

bool IsEmptyFolder(const fs::path& folder) {
  std::error_code ec;
  return fs::directory_iterator(folder, ec) == fs::directory_iterator();
}

// One build: its inputs, the stamps it read, the outputs it made in `stage`
// and the ones it found unchanged.
struct Run {
  // A reference to BuildGameFolder's own copy of the request, whose out is already absolute; that
  // copy must outlive the Run.
  const GameBuild& build;
  ToolReport& report;
  // The source folder comes first and the generated one, if there is one, second. BuildConfig
  // takes the first config.ini it meets, so the source's own wins.
  std::vector<SourceRoot> roots;
  fs::path stage;
  // before holds the stamps of the last build. now is filled by the build steps and becomes the
  // manifest only when UpdateFolder has finished.
  Manifest before, now;
  std::vector<std::string> made;     // files of `stage`, to move into the game folder
  std::vector<std::string> dropped;  // outputs no longer made
  std::map<std::string, std::vector<uint8_t>> newImages;  // state file name -> image

  // Set now[key] before calling this: at() throws when before has the key and now does not. An
  // equal stamp is not enough, since the output must also still be in the game folder. In a whole
  // build the answer is always false.
  bool Unchanged(const std::string& key, const std::string& output) const {
    if (build.stateDir.empty()) return false;
    const auto it = before.find(key);
    std::error_code ec;
    return it != before.end() && it->second == now.at(key) && fs::exists(build.out / output, ec);
  }
};

// The glyph atlas a new player's first start would build, where the fonts
// it needs are installed here, so that the start does not wait for it; the
// engine checks its cell size and font name against the player's own and
// builds its own when they differ. Without the fonts the game simply has
// none and the player builds it as before.
void BuildGlyphAtlasFile(Run& run, const std::vector<uint8_t>& configFile) {
  // Shares the "config" stamp that BuildConfig has just set. If no atlas could be made last time,
  // the file is missing from the game folder, so it is tried again even with an unchanged
  // configuration.
  if (run.Unchanged("config", std::string(kFontsetFileName))) return;
  GameConfig config;
  (void)ParseConfigFile(configFile, &config);  // as the player reads it
  // A failure here is no build error; the file is simply not listed in made.
  if (WriteNewPlayerGlyphAtlas(config, run.stage / kFontsetFileName))
    run.made.push_back(std::string(kFontsetFileName));
}

std::optional<GameConfig> BuildConfig(Run& run) {
  for (const SourceRoot& root : run.roots) {
    const fs::path path = root.folder / "config.ini";
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) continue;
    const std::string label = RootLabel(root, "config.ini");
    std::optional<GameConfig> config = ReadConfigText(path, label, run.report);
    if (!config) return std::nullopt;
    run.now["config"] = FileStamp(path);
    // Made even when _CONFIG.OVD is unchanged, because the atlas step below reads these bytes.
    const std::vector<uint8_t> file = WriteConfigFile(*config);
    if (!run.Unchanged("config", "_CONFIG.OVD")) {
      if (!platform::WriteFileAtomic(run.stage / "_CONFIG.OVD", file.data(), file.size())) {
        ReportToolError(run.report, "_CONFIG.OVD cannot be written");
        return std::nullopt;
      }
      run.made.push_back("_CONFIG.OVD");
    }
    BuildGlyphAtlasFile(run, file);
    return config;
  }
  Report(run.report, {(run.build.source / "config.ini").string(), 0, true,
                      "no such file (the game's configuration text; docs/config-format.md)"});
  return std::nullopt;
}

bool BuildScripts(Run& run, const GameConfig& config) {
  ToolReport& report = run.report;
  // The report may already hold errors, so the test after the loop compares against this count.
  const int errorsBefore = report.errors;
  std::vector<fs::path> folders;
  for (const SourceRoot& root : run.roots) folders.push_back(root.folder / "scripts");
  std::vector<ScriptSource> sources;
  if (!GatherScriptSources(folders, &sources, report)) return false;
  for (ScriptSource& s : sources) {
    // Gives each script a label built from its root, so messages about generated scripts name the
    // asset program and not a temporary path.
    for (const SourceRoot& root : run.roots) {
      if (s.path.parent_path() == root.folder / "scripts")
        s.label = RootLabel(root, fs::path("scripts") / s.path.filename());
    }
  }
  const ScriptSource* def = FindScript(sources, "_DEF");
  if (!def) {
    Report(report, {(run.build.source / "scripts" / "_DEF.S").string(), 0, true,
                    "no such file (the global definitions every script build needs)"});
    return false;
  }
  CompileOptions options;
  options.textWaitMode = static_cast<uint8_t>(config.textWaitMode);
  options.nameBracketMode = static_cast<uint8_t>(config.nameBracketMode);
  // The part of a script's stamp that is the same for all scripts: both modes, the encoding and
  // the stamp of _DEF.S. A change to any of them makes every script compile again. With modes 1
  // and 0 it starts "1,0,".
  const std::string way = std::to_string(options.textWaitMode) + "," +
                          std::to_string(options.nameBracketMode) + "," +
                          std::to_string(run.build.reading.encoding) + "|" + FileStamp(def->path);

  // Both are filled when the first script has to be compiled, so a build that finds every image in
  // the state folder does not parse the definitions.
  std::optional<std::string> defText;
  std::optional<MacroTable> globals;
  std::vector<PackEntry> images;
  std::string archiveStamp;
  bool ok = true;
  for (const ScriptSource& s : sources) {
    const std::string key = "script " + Hex(s.name);
    const std::string stateName = Hex(s.name) + ".CMP";
    run.now[key] = s.path.filename().string() + "|" + FileStamp(s.path) + "|" + way;
    // Joins the stamps in packing order, so an added, removed, moved or edited script changes the
    // archive's stamp.
    archiveStamp += run.now[key] + ";";
    PackEntry entry;
    entry.name = s.name;
    entry.label = s.label;
    // The kept image is used when the stamp matches and the file can be read. If the image is
    // gone, the script is compiled again in spite of its stamp.
    const auto it = run.before.find(key);
    if (it != run.before.end() && it->second == run.now[key] && !run.build.stateDir.empty() &&
        platform::ReadWholeFile(run.build.stateDir / "scripts" / stateName, &entry.data)) {
      images.push_back(std::move(entry));
      continue;
    }
    if (!globals) {
      defText = ReadScriptSource(*def, run.build.reading, report);
      if (!defText) return false;
      globals = ReadGlobalDefinitions(*defText);
    }
    const std::optional<std::string> text =
        &s == def ? defText : ReadScriptSource(s, run.build.reading, report);
    // Goes on with the next script, so that one run reports the problems of all of them.
    if (!text) {
      ok = false;
      continue;
    }
    CompileResult compiled = CompileScript(s.name, *text, options, *globals);
    for (const CompileMessage& m : compiled.messages) ReportCompileMessage(report, s.label, m);
    // Any compile message fails the build, unlike in the compile command. The image is kept in
    // newImages for now, but that is written to the state folder only after a build with no
    // failures.
    if (!compiled.messages.empty()) ok = false;
    // The image is needed twice, so the archive entry gets a copy before the state map takes the
    // original by move.
    entry.data = compiled.image;
    run.newImages[stateName] = std::move(compiled.image);
    images.push_back(std::move(entry));
  }
  if (!ok || report.errors > errorsBefore) return false;
  if (images.empty()) {
    Report(report, {(run.build.source / "scripts").string(), 0, true,
                    "no script sources (.S); a game needs at least _DEF.S and _start.S"});
    return false;
  }
  run.now["archive ov_scr.ovd"] = archiveStamp;
  if (run.Unchanged("archive ov_scr.ovd", "ov_scr.ovd")) return true;
  std::string error;
  if (!WriteScriptArchive(run.stage / "ov_scr.ovd", std::move(images), &error)) {
    ReportToolError(report, error);
    return false;
  }
  run.made.push_back("ov_scr.ovd");
  return true;
}

// Goes on after a pack that fails, so that one run reports the errors of all packs.
bool BuildPacks(Run& run) {
  bool ok = true;
  for (const PackSpec& spec : kGamePacks) {
    std::vector<PackInput> inputs;
    if (!CollectPackInputs(spec, run.roots, &inputs, run.report)) {
      ok = false;
      continue;
    }
    if (inputs.empty()) {
      // An archive with no inputs left must go from the game folder, or the game would keep its
      // old contents. It gets no stamp either, so its line drops out of the manifest.
      run.dropped.push_back(spec.archive);
      continue;
    }
    const std::string key = std::string("archive ") + spec.archive;
    std::string stamp;
    for (const PackInput& input : inputs)
      stamp += input.path.filename().string() + "|" + FileStamp(input.path) + ";";
    // The stamp lists names as well as sizes and times, so removing one picture is noticed
    // although the others are untouched.
    run.now[key] = stamp;
    if (run.Unchanged(key, spec.archive)) continue;
    if (!PackInputs(spec, inputs, run.stage / spec.archive, run.build.progress, run.report)) {
      ok = false;
      continue;
    }
    run.made.push_back(spec.archive);
  }
  return ok;
}

// The whole build's folder takes the place of the old game folder, which
// is then removed; the two are swapped in one step where the file system
// allows it.
bool ReplaceFolder(const fs::path& built, const fs::path& out, const fs::path& shown,
                   ToolReport& report) {
  // Both folders have the same parent, so the renames stay within one file system. Messages use
  // shown, the path as the user wrote it, and not the absolute one.
  std::error_code ec;
  if (!fs::exists(out, ec)) {
    fs::rename(built, out, ec);
  } else if (renameat2(AT_FDCWD, built.c_str(), AT_FDCWD, out.c_str(), RENAME_EXCHANGE) == 0) {
    // After the exchange, built is the path of the old game. The new one is already in place, so
    // an error while deleting the old one is cleared and does not fail the build.
    fs::remove_all(built, ec);
    ec.clear();
  } else {
    // Without an exchange it takes two renames: the old game steps aside into a temporary folder,
    // then the new one moves in. For a moment there is no game at out.
    const std::optional<fs::path> old =
        MakeTempFolder(out.parent_path(), "." + out.filename().string() + ".old-");
    if (old) {
      fs::rename(out, *old / "game", ec);
      if (!ec) {
        fs::rename(built, out, ec);
        std::error_code back;
        if (ec) fs::rename(*old / "game", out, back);  // the old game stays
      }
      std::error_code ignored;
      // If the new game could not move in and the old one could not move back, the temporary
      // folder holds the only copy of the old game and is kept. Otherwise it is removed.
      if (!fs::exists(*old / "game", ignored) || !ec) fs::remove_all(*old, ignored);
    } else {
      // No rename was tried on this path, so ec is set by hand; without it the failure would pass
      // as success.
      ec = std::make_error_code(std::errc::io_error);
    }
  }
  if (ec) {
    ReportToolError(report,
                    shown.string() + ": the built game could not take its place: " + ec.message());
    return false;
  }
  return true;
}

// The incremental build's outputs move into the game folder one by one;
// every one of them was complete before the first moved.
bool UpdateFolder(Run& run) {
  const GameBuild& b = run.build;
  std::error_code ec;
  fs::create_directories(b.out, ec);
  fs::create_directories(b.stateDir / "scripts", ec);
  // Images go first and the manifest last. If the update stops in between, the old manifest still
  // stands, its stamps differ from the changed inputs, and the next build makes those outputs
  // again.
  for (const auto& [name, image] : run.newImages) {
    if (!platform::WriteFileAtomic(b.stateDir / "scripts" / name, image.data(), image.size(),
                                   platform::Durability::Rebuildable)) {
      ReportToolError(run.report, (b.stateDir / "scripts" / name).string() + ": cannot be written");
      return false;
    }
  }
  for (const std::string& file : run.made) {
    // A rename cannot cross file systems, and the stage lies inside stateDir, so stateDir and the
    // game folder must be on the same one.
    fs::rename(run.stage / file, b.out / file, ec);
    if (ec) {
      ReportToolError(run.report, (b.out / file).string() + ": " + ec.message());
      return false;
    }
  }
  // Removing a file that is not there is no error, so an archive that never existed does no harm.
  for (const std::string& file : run.dropped) fs::remove(b.out / file, ec);
  return WriteManifest(b.stateDir, run.now);
}

}  // namespace

// Returns true only when the finished game is in place. The stage and the generated folder are
// removed on success and on failure alike.
bool BuildGameFolder(const GameBuild& request, ToolReport& report) {
  std::error_code ec;
  // "game/" and "game/." name the folder "game": the build goes beside it.
  GameBuild b = request;
  b.out = fs::absolute(b.out, ec).lexically_normal();
  // Normalizing turns "/w/game/." into "/w/game/", whose file name is empty; the parent path of
  // that is "/w/game". Without this step the stage would be made inside the folder it is to
  // replace.
  if (b.out.filename().empty()) b.out = b.out.parent_path();
  if (!fs::is_directory(b.source, ec)) {
    ReportToolError(report, b.source.string() + ": no such folder");
    return false;
  }
  const bool whole = b.stateDir.empty();
  if (whole && fs::exists(b.out, ec)) {
    if (!fs::is_directory(b.out, ec)) {
      ReportToolError(report, request.out.string() + ": not a folder");
      return false;
    }
    if (!IsEmptyFolder(b.out) && !HoldsGame(b.out)) {
      ReportToolError(report, request.out.string() +
                                  ": holds files but no game (_CONFIG.OVD); the build replaces "
                                  "the whole folder, so give an empty or new one");
      return false;
    }
  }
  // The stage must be on the file system of its target, because it gets there by rename: beside
  // the game folder for a whole build, inside stateDir for an incremental one.
  const fs::path parent = whole ? b.out.parent_path() : b.stateDir;
  fs::create_directories(parent, ec);
  const std::optional<fs::path> stage =
      MakeTempFolder(parent, whole ? "." + b.out.filename().string() + ".build-" : "next-");
  if (!stage) {
    ReportToolError(report, parent.string() + ": no room for the build (" +
                                std::error_code(errno, std::generic_category()).message() + ")");
    return false;
  }
  // In a whole build the stage itself becomes the game folder, so it must not keep the 0700 that
  // mkdtemp gives. In an incremental build only its files move.
  if (whole) UsualFolderPermissions(*stage);
  // The values follow the order of Run's fields, so a field added or moved there must be matched
  // here.
  Run run{b, report, {{b.source, ""}}, *stage, ReadManifest(b.stateDir), {}, {}, {}, {}};
  std::optional<fs::path> generated;
  bool ok = true;
  if (!b.assets.empty()) {
    generated = MakeTempFolder(platform::TempFolder(), "generated-");
    // Waits for the program to end, so its files are complete before any build step looks at them.
    // A failure to make the folder is treated like a failed program, with status -1.
    const int status = generated ? RunProgram(b.assets, generated->string()) : -1;
    if (status != 0) {
      ReportToolError(report, b.assets + ": the asset generator failed (status " +
                                  std::to_string(status) + ")");
      ok = false;
    }
    if (generated)
      run.roots.push_back({*generated, "(" + fs::path(b.assets).filename().string() + ")"});
  }
  std::optional<GameConfig> config;
  if (ok) config = BuildConfig(run);
  ok = ok && config && BuildScripts(run, *config);
  // BuildPacks stands on the left so that it runs even after an earlier failure and its errors are
  // reported in the same run.
  ok = BuildPacks(run) && ok;
  if (ok) ok = whole ? ReplaceFolder(*stage, b.out, request.out, report) : UpdateFolder(run);
  if (generated) fs::remove_all(*generated, ec);
  // After a whole build the stage is usually gone by now, which remove_all does not count as an
  // error.
  fs::remove_all(*stage, ec);
  return ok;
}

// Sets no stateDir, the field that asks for an incremental build. Bad options or a wrong number of
// folders end in a usage error before anything is read or made.
int RunBuildGameCommand(const std::vector<std::string>& args) {
  std::vector<std::string> positional;
  GameBuild b;
  const ToolOption options[] = {
      {"--assets", true, [&b](const std::string& v) { return b.assets = v, std::string(); }},
      {"--encoding", true,
       [&b](const std::string& v) {
         return ParseSourceEncoding(v, &b.reading) ? std::string()
                                                   : "unknown encoding \"" + v + "\"";
       }},
  };
  if (std::string problem = ReadToolOptions(args, options, &positional); !problem.empty())
    return UsageError("build-game", problem, kUsage);
  if (positional.size() != 2) return UsageError("build-game", "give SRC_DIR and OUT_DIR", kUsage);
  b.source = positional[0];
  b.out = positional[1];
  // Progress is shown only when standard error is a terminal, which keeps it out of redirected
  // logs.
  b.progress = isatty(STDERR_FILENO) != 0;
  ToolReport report{"build-game"};
  return BuildGameFolder(b, report) ? 0 : kExitFailure;
}

}  // namespace orvo
