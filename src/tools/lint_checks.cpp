// orvo lint: the checks over a loaded project.
#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "archive/fields/sub.h"
#include "graphics/image_store.h"
#include "graphics/sets.h"
#include "platform/files/ov_archive.h"
#include "platform/files/text_convert.h"
#include "script/image/opcodes.h"
#include "script/script_error.h"
#include "tools/lint_project.h"
#include "tools/script_walk.h"

namespace orvo::lint {

namespace {

std::string Utf8(std::string_view cp932) { return platform::Cp932ToUtf8(cp932); }
std::string Upper(std::string_view text) { return platform::UpperCaseCp932(text); }

// " がない", the tail of the engine's missing-resource reports.
const std::string kMissingTail(PictureMessage::kMissingTail);

// How a picture name is read where a command names it.
namespace PictureUse {
enum : int {
  Layer = 0,   // BG, BGKEEP, OVR: "S" + 3 or 4 characters is a colour
  Sprite = 1,  // SPR, CHAR, FACE, OBJ_SET, SCROLL: "S" + 3 characters is a built-in screen
  Rule = 2,    // MASK, MFADE: a picture only
};
}

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

std::string Str(const WalkedInstruction& in, size_t k) {
  return k < in.strings.size() ? in.strings[k] : std::string();
}

// What the instructions of one source line hold, for the "#NAME" check.
struct LineFacts {
  std::unordered_set<std::string> sets;  // "#" names given to picture operands
  bool expression = false;               // an assignment, condition or loop
};
using LinesFacts = std::unordered_map<int, LineFacts>;

struct Checker {
  const Project& project;
  ToolReport& report;
  std::unordered_map<std::string, const Script*> byName;
  std::unordered_map<std::string, std::unordered_set<std::string>> labelsOf;  // upper-cased
  std::unordered_map<std::string, std::unordered_set<std::string>> labelsUsed;
  std::unordered_set<std::string> setNames;
  std::unordered_set<std::string> definitionFields;  // fields of every definition line

  void Error(const Script& s, int line, std::string message) {
    Report(report, {s.file, line + 1, true, std::move(message)});
  }
  void Warning(const Script& s, int line, std::string message) {
    Report(report, {s.file, line + 1, false, std::move(message)});
  }

  std::string Where(const char* folder, const char* archive) const {
    return project.fromSource ? std::string(folder) + "/" : std::string(archive);
  }

  void Index() {
    for (const Script& s : project.scripts) {
      byName[s.name] = &s;
      auto& labels = labelsOf[s.name];
      for (const std::string& l : s.slot.labelNames) labels.insert(Upper(l));
      if (!s.definitionFile) continue;
      for (const std::string& line : s.slot.strings) {
        size_t start = 0;
        for (size_t i = 0; i <= line.size(); ++i) {
          if (i == line.size() || line[i] == ',' || line[i] == ':') {
            if (i > start) definitionFields.insert(Upper(line.substr(start, i - start)));
            start = i + 1;
          }
        }
      }
    }
    // The set names exactly as the engine expands them.
    const std::pair<const char*, int> sets[] = {{"_SPRSET", SetKind::Sprites},
                                                {"_BGSET", SetKind::Backgrounds}};
    for (const auto& [name, kind] : sets) {
      const auto it = byName.find(name);
      if (it == byName.end()) continue;
      ExpandSetDefinitions(it->second->slot.strings, kind);
      for (const std::string& line : (kind == SetKind::Sprites ? SpriteSetList : BgSetList).lines) {
        if (!line.empty() && line[0] == '#') setNames.insert(Upper(line));
      }
    }
    ClearSets();
  }

  void Picture(const Script& s, int line, const std::string& written, int use) {
    const std::string name = Upper(written);
    if (name.empty()) return;
    const size_t colour = use == PictureUse::Layer ? 5 : 4;
    if (use != PictureUse::Rule && name[0] == 'S' && name.size() >= 4 && name.size() <= colour) {
      if (use == PictureUse::Layer &&
          !std::all_of(name.begin() + 1, name.end(), [](char c) { return IsHex(c); })) {
        Warning(s, line,
                Utf8(name) +
                    " is read as a colour (S and three or four hexadecimal digits, SRGB or "
                    "SRGBA), not as a picture; give the picture a longer name");
      }
      return;
    }
    if (name[0] == '#') {
      if (setNames.count(name)) return;
      Error(
          s, line,
          MissingPicture(name) + " \u2014 no set " + Utf8(name) + " in _sprset.S or " + "_bgset.S");
      return;
    }
    if (project.resources.pictures.count(name)) return;
    Error(s, line,
          MissingPicture(name) + " \u2014 no picture " + Utf8(name) + " in " +
              Where("gra", "ov_gra.ovd") + " or " + Where("pg", "ov_pg"));
  }

  static std::string MissingPicture(const std::string& name) {
    return Utf8(MissingPictureMessage(name));
  }

  void Voice(const Script& s, int line, const std::string& name) {
    if (name.empty() || project.resources.voices.count(name + ".OGG")) return;
    Error(s, line,
          "CV: " + Utf8(name) + Utf8(kMissingTail) + " \u2014 no voice " + Utf8(name) + ".ogg in " +
              Where("cv", "ov_cv"));
  }

  bool EffectKnown(const std::string& name) const {
    return project.resources.effects.count(name.find(".MP3") != std::string::npos ? name
                                                                                  : name + ".OGG");
  }

  void Effect(const Script& s, int line, const std::string& written) {
    const std::string name = Upper(written);
    if (name.empty() || EffectKnown(name)) return;
    Error(s, line,
          "SE: " + Utf8(name) + Utf8(kMissingTail) + " \u2014 no sound effect " + Utf8(name) +
              ".ogg in " + Where("se", "ov_se"));
  }

  // Music n is the entry M%02d of the streamed music when the game has any,
  // else the entry BGM%02d of the extracted music.
  void Music(const Script& s, int line, int32_t number) {
    if (number <= 0) return;
    const Resources& r = project.resources;
    const bool streamed = !r.streamedMusic.empty();
    char name[16];
    std::snprintf(name, sizeof name, streamed ? "M%02d" : "BGM%02d", number);
    if ((streamed ? r.streamedMusic : r.extractedMusic).count(name)) return;
    Error(s, line,
          "music " + std::to_string(number) + ": no " +
              (streamed ? Where("bgm", "ov_bgm.ovd ") : Where("ogm", "ov_ogm.ovd ")) + name + " (" +
              (streamed ? "streamed" : "OGG") + " music)");
  }

  // "NAME" or "NAME:LABEL" of JMP, CHAIN, CALL and CALL2.
  void Target(const Script& s, int line, const std::string& target) {
    const size_t colon = target.find(':');
    const std::string script = Upper(target.substr(0, colon));
    const auto it = byName.find(script);
    if (it == byName.end()) {
      Error(s, line,
            Utf8(std::string(ScriptMessage::kScriptMissingHead) + script +
                 std::string(ScriptMessage::kScriptMissingTail)) +
                " \u2014 no script " + Utf8(script) +
                (project.fromSource ? " (scripts/" + Utf8(script) + ".S)" : " in ov_scr.ovd"));
      return;
    }
    if (colon == std::string::npos) return;
    Label(s, line, *it->second, target.substr(colon + 1));
  }

  void Label(const Script& from, int line, const Script& in, const std::string& label) {
    const std::string upper = Upper(label);
    if (upper.empty()) return;
    labelsUsed[in.name].insert(upper);
    if (labelsOf[in.name].count(upper)) return;
    Error(from, line,
          Utf8(std::string(ScriptMessage::kLabel) + label) + " \u2014 no label " + Utf8(label) +
              " in " + in.file);
  }

  void Instruction(const Script& s, const WalkedInstruction& in, LinesFacts* facts) {
    const std::string first = Str(in, 0);
    auto picture = [&](const std::string& name, int use) {
      if (!name.empty() && name[0] == '#') (*facts)[in.line].sets.insert(Upper(name));
      Picture(s, in.line, name, use);
    };
    switch (in.opcode) {
      case Opcode::Assign:
      case Opcode::If:
      case Opcode::Loop:
      case Opcode::Choice:
        (*facts)[in.line].expression = true;
        break;
      case Opcode::Bg:
      case Opcode::BgKeep:
        picture(first, PictureUse::Layer);
        break;
      case Opcode::Ovr:
      case Opcode::ObjSet:
        if (Upper(first) != "OFF")
          picture(first, in.opcode == Opcode::Ovr ? PictureUse::Layer : PictureUse::Sprite);
        break;
      case Opcode::Spr:
        for (const std::string& name : in.strings) {
          if (name != "-") picture(name, PictureUse::Sprite);
        }
        break;
      case Opcode::Face:
      case Opcode::Char:
      case Opcode::Scroll:
        picture(first, PictureUse::Sprite);
        break;
      case Opcode::Mask:
      case Opcode::MFade:
        picture(first, PictureUse::Rule);
        break;
      case Opcode::Cv:
        Voice(s, in.line, Upper(first));
        break;
      case Opcode::BgCv: {
        const std::string text = Upper(first);
        if (text == "OFF") break;
        const size_t dot = text.find('.');
        Voice(s, in.line, text.substr(0, dot));
        if (dot != std::string::npos) Voice(s, in.line, text.substr(dot + 1));
        break;
      }
      case Opcode::Se:
        Effect(s, in.line, first);
        break;
      case Opcode::SeLoop:
      case Opcode::LpSeFi:
      case Opcode::LpSeXf:
        if (first != "0") Effect(s, in.line, first);
        break;
      case Opcode::Multi: {
        const std::string name = Upper(first);
        if (name != "OFF" && !project.resources.voices.count(name + ".OGG"))
          Effect(s, in.line, name);
        break;
      }
      case Opcode::Music:
        if (!in.numbers.empty()) Music(s, in.line, in.numbers[0]);
        break;
      case Opcode::Jmp:
      case Opcode::Call:
      case Opcode::Call2:
        Target(s, in.line, first);
        break;
      case Opcode::Go:
        Label(s, in.line, s, first);
        break;
      case Opcode::UnknownCommand:
        // From sources the compiler has said so already.
        if (!project.fromSource) {
          Error(s, in.line,
                "Syntax: " + Utf8(first) + " \u2014 " + CompileMessageMeaning("Syntax: "));
        }
        break;
      default:
        break;
    }
  }

  void NameUses(const Script& s, const LinesFacts& facts) {
    for (const NameUse& use : s.nameUses) {
      const std::string upper = Upper(use.name);
      if (setNames.count(upper)) continue;
      const auto it = facts.find(use.line);
      if (it != facts.end() && it->second.sets.count(upper)) continue;
      const std::string name = Utf8(use.name);
      std::string message = use.defined ? name + " stays as written: only the first " + name +
                                              " of a line is replaced by its definition"
                                        : name + " is not defined (no \"" + name +
                                              " value\" line in _DEF.S or earlier in this script)";
      // In an expression the "#" is skipped and the rest read as variables
      // and numbers, so the line computes something else; in a text or a
      // command's words it may be meant as written.
      if (it != facts.end() && it->second.expression) {
        Error(s, use.line, std::move(message));
      } else {
        Warning(s, use.line, std::move(message));
      }
    }
  }

  void CodeScript(const Script& s, std::vector<std::pair<int, std::string>>* labelLines) {
    LinesFacts facts;
    WalkInstructions(s.slot, [&](const WalkedInstruction& in) {
      if (in.opcode == Opcode::Label && !in.numbers.empty() &&
          static_cast<size_t>(in.numbers[0]) < s.slot.labelNames.size()) {
        labelLines->push_back({in.line, s.slot.labelNames[static_cast<size_t>(in.numbers[0])]});
      }
      Instruction(s, in, &facts);
    });
    NameUses(s, facts);
  }

  // The member pictures of the set files, at the lines that name them.
  void SetFile(const Script& s, bool backgrounds) {
    bool skipping = false, inBlock = false, inSet = false;
    std::string filePrefix;
    for (size_t i = 0; i < s.slot.strings.size(); ++i) {
      const std::string& line = s.slot.strings[i];
      const int at = i < s.stringLines.size() ? s.stringLines[i] : -1;
      if (line == "PASS_END") skipping = false;
      if (line == "PASS_START") skipping = true;
      if (skipping || line.empty() || line == "PASS_END" || line.find("//") != std::string::npos ||
          line[0] == ';')
        continue;
      if (line == "#END" && !inBlock) break;
      if (line[0] == '{') {
        inBlock = true;
      } else if (line[0] == '}') {
        inBlock = false;
      } else if (line.find("PREFIX:") != std::string::npos) {
        filePrefix = FieldText(line, 2);
      } else if (line.find("BODY:") != std::string::npos ||
                 line.find("FACE:") != std::string::npos) {
        Member(s, at, filePrefix + FieldText(line, 2));
      } else if (line.find("PARTS:") != std::string::npos ||
                 line.find("PARTS2:") != std::string::npos) {
        if (!FieldText(line, 2).empty()) Member(s, at, filePrefix + FieldText(line, 2));
      } else if (!inBlock && line[0] == '#') {
        inSet = line.rfind("#RULE", 0) != 0;
      } else if (!inBlock && inSet) {
        const bool whole = backgrounds && line.find(',') == std::string::npos;
        Member(s, at, whole ? line : FieldText(line, 0));
      }
    }
  }

  void Member(const Script& s, int line, const std::string& file) {
    const std::string name = Upper(file);
    if (name.empty() || project.resources.pictures.count(name)) return;
    Report(report,
           {s.file, line + 1, true,
            MissingPicture(name) + " \u2014 the set names picture " + Utf8(name) + ", which no " +
                Where("gra", "ov_gra.ovd") + " or " + Where("pg", "ov_pg") + " holds"});
  }

  void Run() {
    Index();
    if (!byName.count("_START")) {
      Report(report, {project.scriptsLabel, 0, true,
                      "no _start script (_start.S): every game begins with it"});
    }
    if (project.fromSource && !project.defFirstLine.empty() && project.defFirstLine[0] == '#' &&
        project.defFirstLine.find_first_of(" \t") != std::string::npos) {
      if (const auto it = byName.find("_DEF"); it != byName.end()) {
        Warning(*it->second, 0,
                "this definition is never read: the definitions of _DEF.S begin on its second "
                "line (make the first line a remark such as \"; definitions\")");
      }
    }
    std::vector<std::pair<const Script*, std::vector<std::pair<int, std::string>>>> labels;
    for (const Script& s : project.scripts) {
      if (s.definitionFile) {
        if (s.name == "_SPRSET" || s.name == "_BGSET") SetFile(s, s.name == "_BGSET");
        continue;
      }
      labels.push_back({&s, {}});
      CodeScript(s, &labels.back().second);
    }
    for (const auto& [script, list] : labels) {
      const auto& used = labelsUsed[script->name];
      for (const auto& [line, label] : list) {
        const std::string upper = Upper(label);
        if (used.count(upper) || definitionFields.count(upper)) continue;
        Warning(*script, line,
                "label " + Utf8(label) +
                    " is never reached: no GO, JMP, CHAIN, CALL or CALL2 names it");
      }
    }
  }
};

// The voice groups start at their voiceFilterDefaults volume, where 0 is
// silence: a named group left at 0 has no voice heard until the player
// raises it. Voice filters of the system settings script (FLTnn lines)
// replace those volumes, so such a game is left alone.
void CheckVoiceGroupVolumes(const Project& project, ToolReport& report) {
  if (!project.config) return;
  for (const Script& s : project.scripts) {
    if (s.name != "_SYSTEM") continue;
    for (const std::string& line : s.slot.strings)
      if (line.rfind("FLT", 0) == 0) return;
  }
  const GameConfig& config = *project.config;
  for (size_t k = 0; k < config.voiceGroupNames.size(); ++k) {
    const std::string& name = config.voiceGroupNames[k];
    if (name.empty()) break;
    if (config.voiceFilterDefaults[k] != 0) continue;
    const std::string n = std::to_string(k);
    Report(report, {project.configLabel, 0, false,
                    "voice group " + Utf8(name) + " (voiceGroupNames " + n +
                        ") starts silent: voiceFilterDefaults " + n +
                        " is its starting volume 0..255, and 0 keeps its voices unheard until the "
                        "player raises them"});
  }
}

}  // namespace

void CheckProject(const Project& project, ToolReport& report) {
  Checker checker{project, report, {}, {}, {}, {}, {}};
  checker.Run();
  CheckVoiceGroupVolumes(project, report);
}

}  // namespace orvo::lint
