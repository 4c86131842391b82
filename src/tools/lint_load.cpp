// orvo lint: reading a source folder or a built game folder.
#include <algorithm>
#include <map>

#include "archive/file.h"
#include "platform/files/files.h"
#include "platform/files/ov_archive.h"
#include "platform/files/text_convert.h"
#include "platform/render/soft_image.h"
#include "state/engine/config_file.h"
#include "tools/config_tool.h"
#include "tools/lint_project.h"
#include "tools/source_play.h"

namespace orvo::lint {

namespace fs = std::filesystem;

namespace {

// The regular files of a folder by upper-cased UTF-8 name (folders match
// names in any letter case, as the engine's file layer does).
std::map<std::string, fs::path> FilesByName(const fs::path& folder) {
  // Takes every entry the iterator gives, subfolders included, because AddPlatformNames looks up
  // folders such as OV_CV in the same map. An error while opening or stepping ends the loop, so a
  // missing folder gives an empty map.
  std::map<std::string, fs::path> files;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    // emplace leaves an existing key alone: of two names that differ just in letter case, the
    // first one met stays, in whatever order the iterator lists them.
    files.emplace(platform::UpperCaseCp932(name), it->path());
  }
  return files;
}

constexpr std::string_view kPng = ".PNG";
// The compiler's message for a command line that matches no command.
constexpr std::string_view kSyntaxHead = "Syntax: ";

// Compares in exact case, so a name must be upper-cased before it comes here. "BG_ROOM.PNG" loses
// the last 4 of its 11 characters and gives "BG_ROOM"; a bare ".PNG" stays whole, since the size
// test asks for more than the extension.
std::string WithoutPng(std::string name) {
  if (name.size() > kPng.size() && name.compare(name.size() - kPng.size(), kPng.size(), kPng) == 0)
    name.resize(name.size() - kPng.size());
  return name;
}

// Files of a source folder as catalog names: `stem` drops the extension
// (pictures and music), else the name keeps it (voices, effects).
void AddFolderNames(const fs::path& folder, bool stem, bool pngOnly,
                    std::unordered_set<std::string>* out) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    const std::string file = p.filename().string();
    std::error_code kind;
    // The separate error code keeps a failed file-type query from ending the loop; that entry is
    // skipped and the next one is read.
    if (file.empty() || file[0] == '.' || !it->is_regular_file(kind)) continue;
    if (pngOnly && platform::UpperCaseCp932(p.extension().string()) != kPng) continue;
    // The sets hold CP932 names, so a file name with no CP932 form is left out. BG_Room.png
    // becomes BG_ROOM with `stem` and BG_ROOM.PNG without it.
    const std::optional<std::string> name = platform::Utf8ToCp932(stem ? p.stem().string() : file);
    if (name) out->insert(platform::UpperCaseCp932(*name));
  }
}

// Pictures whose header gives a size the packer and the engine refuse; told
// from the header alone, before any memory goes to their pixels.
void ReportOversizedPictures(const fs::path& folder, ToolReport& report) {
  constexpr uint64_t kHeaderBytes = 64 << 10;  // a JPG's frame header may follow its metadata
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    std::error_code kind;
    if (!it->is_regular_file(kind) || platform::UpperCaseCp932(p.extension().string()) != kPng)
      continue;
    const std::optional<uint64_t> size = platform::FileSize(p);
    std::vector<uint8_t> head;
    int64_t width = 0, height = 0;
    // The range is cut to the file's own length: a 900-byte picture asks for 900 bytes, a large
    // one for the first 65536.
    if (!size || !platform::ReadFileRange(p, 0, std::min(*size, kHeaderBytes), &head) ||
        !platform::PeekImageSize(head, &width, &height))
      continue;  // the packer names what is wrong with it
    if (std::string problem = platform::ImageSizeProblem(width, height); !problem.empty())
      Report(report, {p.string(), 0, true, problem});
  }
}

// Works from the catalog alone, without reading the contents of the entries. An archive whose
// catalog cannot be read adds no names.
void AddCatalogNames(const fs::path& archive, bool withoutPng,
                     std::unordered_set<std::string>* out) {
  platform::OvCatalog catalog;
  std::string error;
  if (!platform::ReadOvCatalogFile(archive, platform::kPlainEntryTail, &catalog, &error)) return;
  for (const platform::OvEntry& e : catalog.entries) {
    const std::string name = platform::UpperCaseCp932(e.name);
    out->insert(withoutPng ? WithoutPng(name) : name);
  }
}

// "ov_cv", "ov_cv2" ... "ov_cv10": each an archive or a folder of the same name.
void AddPlatformNames(const std::map<std::string, fs::path>& game, const std::string& stem,
                      bool withoutPng, std::unordered_set<std::string>* out) {
  for (int i = 0; i < 10; ++i) {
    // i = 0 gives the bare name, i = 1 the suffix 2 and i = 9 the suffix 10. A gap in the numbers
    // does not stop the search.
    const std::string name = platform::UpperCaseCp932(stem + (i ? std::to_string(i + 1) : ""));
    if (const auto it = game.find(name + ".OVD"); it != game.end())
      AddCatalogNames(it->second, withoutPng, out);
    if (const auto it = game.find(name); it != game.end()) {
      // Loose files go through a set of their own, because AddFolderNames upper-cases them and
      // WithoutPng needs that. An archive and a folder with the same number both count; a name
      // found in both is held once.
      std::unordered_set<std::string> files;
      AddFolderNames(it->second, false, false, &files);
      for (const std::string& f : files) out->insert(withoutPng ? WithoutPng(f) : f);
    }
  }
}

void AddScript(Project* project, Script script) {
  // Cuts the code buffer down to codeSize and gives the rest back, as every script stays in memory
  // until the checks are done. The min keeps resize from growing a buffer that is shorter than
  // codeSize.
  script.slot.code.resize(std::min<size_t>(script.slot.code.size(), script.slot.codeSize));
  script.slot.code.shrink_to_fit();
  project->scripts.push_back(std::move(script));
}

// Compiles every script in memory and gathers the resource names. Problems go to `report` and
// loading carries on, so one run shows as many as it can; the result is true even when errors were
// found.
bool LoadSource(const fs::path& folder, const SourceReading& reading, ToolReport& report,
                Project* project) {
  project->fromSource = true;
  const fs::path scripts = folder / "scripts";
  project->scriptsLabel = scripts.string();
  CompileOptions options;
  options.collectNameUses = true;
  options.collectCommands = true;
  project->configLabel = (folder / "config.ini").string();
  // The configuration has to be read before any script is compiled, since its two text modes are
  // compile options. Without it the options keep their defaults.
  project->config = ReadConfigText(folder / "config.ini", project->configLabel, report);
  if (project->config) {
    options.textWaitMode = static_cast<uint8_t>(project->config->textWaitMode);
    options.nameBracketMode = static_cast<uint8_t>(project->config->nameBracketMode);
  }
  std::vector<ScriptSource> sources;
  GatherScriptSources({scripts}, &sources, report);
  MacroTable globals;
  std::optional<std::string> defText;
  if (const ScriptSource* def = FindScript(sources, "_DEF")) {
    // _DEF is read ahead of the loop because its definitions are an input to every CompileScript
    // call. The text is kept and used again when the loop reaches _DEF, so a reading problem is
    // not reported twice.
    defText = ReadScriptSource(*def, reading, report);
    if (defText) {
      globals = ReadGlobalDefinitions(*defText);
      project->macroNames = globals.names;
      const std::vector<std::string> lines = SplitSourceLines(*defText);
      if (!lines.empty()) project->defFirstLine = lines[0];
    }
  } else {
    // A missing _DEF is an error, but the other scripts are still compiled, with an empty macro
    // table.
    Report(report, {(scripts / "_DEF.S").string(), 0, true,
                    "no such file (the global definitions every script build needs)"});
  }
  for (const ScriptSource& s : sources) {
    const std::optional<std::string> text =
        s.name == "_DEF" ? defText : ReadScriptSource(s, reading, report);
    if (!text) {
      // The name is remembered so that a script that exists but could not be read can be told from
      // one that is absent.
      project->unreadable.insert(s.name);
      continue;
    }
    CompileResult compiled = CompileScript(s.name, *text, options, globals);
    for (const CompileMessage& m : compiled.messages) {
      // Unknown commands are said by the argument checks, with a suggestion.
      if (m.text.rfind(kSyntaxHead, 0) == 0) continue;
      ReportCompileMessage(report, s.label, m);
    }
    // Counted before the image is unpacked, so a script that fails below still adds its lines to
    // the total.
    project->lines += static_cast<int>(SplitSourceLines(*text).size());
    Script script;
    script.name = s.name;
    script.file = s.label;
    script.definitionFile = compiled.definitionFile;
    // These lists are moved, not copied: from here on just the image of `compiled` is still
    // needed.
    script.stringLines = std::move(compiled.stringLines);
    script.nameUses = std::move(compiled.nameUses);
    script.commands = std::move(compiled.commands);
    std::string error;
    // A script without a usable image stays out of project->scripts, so the checks can rely on an
    // unpacked slot in each element.
    if (!UnpackImage(compiled.image, script.slot, &error)) continue;
    AddScript(project, std::move(script));
  }
  Resources& r = project->resources;
  // Both picture folders feed one set, without extensions, which is the form LoadBuilt gives the
  // names of a built game too.
  AddFolderNames(folder / "gra", true, true, &r.pictures);
  AddFolderNames(folder / "pg", true, true, &r.pictures);
  ReportOversizedPictures(folder / "gra", report);
  ReportOversizedPictures(folder / "pg", report);
  // Voices and effects keep their extension, so A.OGG and A.WAV are two names here; for the music
  // folders below they would be one.
  AddFolderNames(folder / "cv", false, false, &r.voices);
  AddFolderNames(folder / "se", false, false, &r.effects);
  AddFolderNames(folder / "bgm", true, false, &r.streamedMusic);
  AddFolderNames(folder / "ogm", true, false, &r.extractedMusic);
  return true;
}

// The scripts of ov_scr.ovd, ov_scr2.ovd and ov_scr3.ovd; a later archive's
// entry hides an earlier one of the same name, as the engine looks them up.
void LoadBuiltScripts(const std::map<std::string, fs::path>& game, ToolReport& report,
                      Project* project) {
  // Walks the archives from the last to the first, so that the first sighting of a name is the one
  // that counts. Name uses, commands and string lines stay empty, because a compiled image is all
  // there is to read.
  std::unordered_set<std::string> seen;
  const ScrambleKey key = ReadScrambleKey();
  for (int i = 2; i >= 0; --i) {
    // i = 2 gives OV_SCR3.OVD, i = 1 OV_SCR2.OVD and i = 0 OV_SCR.OVD. An absent archive is passed
    // over.
    const std::string name = i == 0 ? "OV_SCR.OVD" : "OV_SCR" + std::to_string(i + 1) + ".OVD";
    const auto it = game.find(name);
    if (it == game.end()) continue;
    platform::OvCatalog catalog;
    std::string error;
    if (!platform::ReadOvCatalogFile(it->second, platform::kScriptEntryTail, &catalog, &error)) {
      Report(report, {it->second.string(), 0, true, error});
      continue;
    }
    for (const platform::OvEntry& e : catalog.entries) {
      const std::string upper = platform::UpperCaseCp932(e.name);
      // The name is noted before the entry is read. A damaged entry in OV_SCR2 therefore still
      // hides the one in OV_SCR, and the damage is reported instead of being covered by the older
      // script.
      if (!seen.insert(upper).second) continue;
      Script script;
      script.name = upper;
      script.file = platform::Cp932ToUtf8(e.name) + ".S";
      std::vector<uint8_t> image;
      if (!platform::ReadFileRange(it->second, e.offset, e.length, &image)) {
        Report(report, {it->second.string(), 0, true, script.file + " cannot be read"});
        continue;
      }
      // Descrambling changes the image in place and has to come before UnpackImage and
      // ReadImageHeader, which both read the plain bytes.
      if (catalog.header.mode == 'E') DescrambleEntry(image, key);
      if (!UnpackImage(image, script.slot, &error)) {
        Report(report, {script.file, 0, true, "not a compiled script: " + error});
        continue;
      }
      // A definition file compiles to no instruction, only the closing byte.
      script.definitionFile = script.slot.codeSize <= 1;
      ScriptImageHeader header;
      // The sources are not at hand, so the line total comes from the count stored in each image's
      // header.
      if (ReadImageHeader(image, &header)) project->lines += header.sourceLineCount;
      AddScript(project, std::move(script));
    }
  }
}

bool LoadBuilt(const fs::path& folder, ToolReport& report, Project* project) {
  const std::map<std::string, fs::path> game = FilesByName(folder);
  const auto scr = game.find("OV_SCR.OVD");
  // When the archive is absent, the label falls back on its usual lower-case name, so messages
  // still have a file to point to.
  project->scriptsLabel =
      scr != game.end() ? scr->second.string() : (folder / "ov_scr.ovd").string();
  LoadBuiltScripts(game, report, project);
  if (const auto it = game.find("_CONFIG.OVD"); it != game.end()) {
    project->configLabel = it->second.string();
    std::vector<uint8_t> bytes;
    GameConfig config;
    const std::optional<uint64_t> size = platform::FileSize(it->second);
    // At most the first 4096 bytes are read. If the reading or the parsing fails, project->config
    // stays empty, which the checks must allow for.
    if (size && platform::ReadFileRange(it->second, 0, std::min<uint64_t>(*size, 4096), &bytes) &&
        ParseConfigFile(bytes, &config))
      project->config = std::move(config);
  }
  Resources& r = project->resources;
  for (int i = 0; i < 10; ++i) {
    const std::string name = i == 0 ? "OV_GRA.OVD" : "OV_GRA" + std::to_string(i + 1) + ".OVD";
    if (const auto it = game.find(name); it != game.end())
      AddCatalogNames(it->second, false, &r.pictures);
  }
  // The pictures of ov_pg may be loose PNG files, so ".PNG" is dropped to match the plain entry
  // names of the OV_GRA archives. Voices and effects keep theirs.
  AddPlatformNames(game, "ov_pg", true, &r.pictures);
  AddPlatformNames(game, "ov_cv", false, &r.voices);
  AddPlatformNames(game, "ov_se", false, &r.effects);
  if (const auto it = game.find("OV_BGM.OVD"); it != game.end())
    AddCatalogNames(it->second, false, &r.streamedMusic);
  if (const auto it = game.find("OV_OGM.OVD"); it != game.end())
    AddCatalogNames(it->second, false, &r.extractedMusic);
  return true;
}

}  // namespace

// The source test comes first, so a folder that passes it is compiled even if it also holds built
// archives. On false, nothing has been put into `project` or `report` here.
bool LoadProject(const fs::path& folder, const SourceReading& reading, ToolReport& report,
                 Project* project) {
  if (IsGameSource(folder)) return LoadSource(folder, reading, report, project);
  const std::map<std::string, fs::path> game = FilesByName(folder);
  // Either file is enough to take the folder for a built game; LoadBuilt copes with the absence of
  // the other.
  if (game.count("_CONFIG.OVD") || game.count("OV_SCR.OVD"))
    return LoadBuilt(folder, report, project);
  return false;
}

}  // namespace orvo::lint
