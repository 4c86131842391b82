// orvo lint: the checks over a loaded project.
#include <algorithm>
#include <cstdio>
#include <span>
#include <unordered_map>

#include "fields/line_fields.h"
#include "gallery/view_script.h"
#include "graphics/image_store.h"
#include "graphics/sets.h"
#include "platform/files/cp932.h"
#include "platform/files/files.h"
#include "platform/files/ov_archive.h"
#include "platform/files/text_convert.h"
#include "script/image/opcodes.h"
#include "script/script_error.h"
#include "text/message.h"
#include "tools/lint_project.h"
#include "tools/script_walk.h"

namespace orvo::lint {

namespace {

// Names are kept and compared in CP932 and turned into UTF-8 only when they go into a message.
std::string Utf8(std::string_view cp932) { return platform::Cp932ToUtf8(cp932); }
std::string Upper(std::string_view text) { return platform::UpperCaseCp932(text); }

// " がない", the tail of the engine's missing-resource reports.
const std::string kMissingTail(ScriptMessage::kMissingTail);

// The encoded index of S1, the first token of an assignment to it.
constexpr uint16_t kS1Index = 53001;

// How a picture name is read where a command names it.
namespace PictureUse {
enum : int {
  Layer = 0,   // BG, BGKEEP, OVR: "S" + 3 or 4 characters is a colour
  Sprite = 1,  // SPR, CHAR, FACE, OBJ_SET, SCROLL: "S" + 3 characters is a built-in screen
  Rule = 2,    // MASK, MFADE: a picture only
};
}

// Lower case digits are not accepted; Picture upper-cases the name before it asks.
bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// A missing operand reads as an empty string, which Picture, Voice and Effect take as nothing to
// check.
std::string Str(const WalkedInstruction& in, size_t k) {
  return k < in.strings.size() ? in.strings[k] : std::string();
}

// What the instructions of one source line hold, for the "#NAME" check.
struct LineFacts {
  std::unordered_set<std::string> sets;  // "#" names given to picture operands
  bool expression = false;               // an assignment, condition or loop
};
using LinesFacts = std::unordered_map<int, LineFacts>;

// Runs in two stages over one project. Index fills the tables of names, then each script is walked
// and its findings are reported at once, while the walk also gathers what is known only after the
// last script: which scripts are called, which labels are used, whether S1 is set and saving
// allowed. Returns, Settings and the unused label check read those, so they must come after all
// the walks.
struct Checker {
  const Project& project;
  ToolReport& report;
  // Points into project.scripts, so the project must outlive the checker and its list must not
  // change meanwhile. Keys are the script names as the project gives them, and lookups use upper
  // case.
  std::unordered_map<std::string, const Script*> byName;
  std::unordered_map<std::string, std::unordered_set<std::string>> labelsOf;  // upper-cased
  // Keyed by the script that holds the label, not by the one that jumps to it, so that jumps from
  // other scripts count.
  std::unordered_map<std::string, std::unordered_set<std::string>> labelsUsed;
  std::unordered_set<std::string> setNames;
  // Names in definition files count as uses: a script found here is spared the RETURN check and a
  // label found here the unused label check.
  std::unordered_set<std::string> definitionFields;  // fields of every definition line
  // Names a slip may have meant, for "did you mean".
  std::vector<std::string> pictureNames, voiceNames, effectNames, scriptNames, hashNames;
  std::unordered_set<std::string> called;  // scripts some CALL or CALL2 names
  // Set by a walk that meets an assignment to S1 or a SaveCtrl instruction; Settings warns when no
  // script had one.
  bool setsPlay = false, savesAllowed = false;

  // Takes a line counted from 0 and reports it counted from 1. Passing -1 gives 0, which the
  // findings about a whole file use too.
  void Error(const Script& s, int line, std::string message) {
    Report(report, {s.file, line + 1, true, std::move(message)});
  }
  void Warning(const Script& s, int line, std::string message) {
    Report(report, {s.file, line + 1, false, std::move(message)});
  }

  // Names the place the author can look in: the folder when checking sources, the archive when
  // checking a built game.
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
        // Runs one step past the end so that the last field is closed as well. "EV01,PIC2:START"
        // gives EV01, PIC2 and START; empty fields are dropped.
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
      // The expanded sets land in lists outside this checker, so their names are copied into
      // setNames before ClearSets is called below.
      ExpandSetDefinitions(it->second->slot.strings, kind);
      for (const std::string& line : (kind == SetKind::Sprites ? SpriteSetList : BgSetList).lines) {
        if (!line.empty() && line[0] == '#') setNames.insert(Upper(line));
      }
    }
    ClearSets();
    const Resources& r = project.resources;
    pictureNames.assign(r.pictures.begin(), r.pictures.end());
    // Suggestions leave out the extension, as scripts do: "A001.OGG" is offered as "A001". A name
    // without a dot stays whole.
    for (const std::string& v : r.voices) voiceNames.push_back(v.substr(0, v.rfind('.')));
    for (const std::string& e : r.effects) effectNames.push_back(e.substr(0, e.rfind('.')));
    for (const auto& [name, script] : byName) scriptNames.push_back(name);
    hashNames.assign(setNames.begin(), setNames.end());
    for (const std::string& m : project.macroNames) hashNames.push_back(Upper(m));
    // Several of these names come out of unordered containers; sorting gives DidYouMean the same
    // order in each run.
    for (std::vector<std::string>* list :
         {&pictureNames, &voiceNames, &effectNames, &scriptNames, &hashNames})
      std::sort(list->begin(), list->end());
  }

  // Decides what a name means in a fixed order: empty is nothing to check, then colours and
  // built-in screens, then sets, then pictures in the archives or folders. `use` says which of the
  // short S names the command reads specially.
  void Picture(const Script& s, int line, const std::string& written, int use) {
    const std::string name = Upper(written);
    if (name.empty()) return;
    // Longest special name, with its S. "SF008" has five characters, so it is a colour for a layer
    // but an ordinary picture name for a sprite.
    const size_t colour = use == PictureUse::Layer ? 5 : 4;
    if (use != PictureUse::Rule && name[0] == 'S' && name.size() >= 4 && name.size() <= colour) {
      // For a layer, "SKY1" has the length of a colour but K is no hexadecimal digit, so it is
      // warned about; "SFADE" is all hexadecimal after the S and passes as a colour. "SKYLINE" is
      // too long for either and is looked up as a picture.
      if (use == PictureUse::Layer &&
          !std::all_of(name.begin() + 1, name.end(), [](char c) { return IsHex(c); })) {
        Warning(s, line,
                Utf8(name) +
                    " is read as a colour (S and three or four hexadecimal digits, SRGB or "
                    "SRGBA), not as a picture; give the picture a longer name");
      }
      // No lookup follows, because a name of this form is not read as a picture even if one
      // exists.
      return;
    }
    // Names with "#" are looked up among the sets alone, so a picture of that name would not
    // satisfy the check.
    if (name[0] == '#') {
      if (setNames.count(name)) return;
      Error(s, line,
            MissingPicture(name) + " \u2014 no set " + Utf8(name) + " in _sprset.S or _bgset.S" +
                DidYouMean(name, hashNames));
      return;
    }
    if (project.resources.pictures.count(name)) return;
    Error(s, line,
          MissingPicture(name) + " \u2014 no picture " + Utf8(name) + " in " +
              Where("gra", "ov_gra.ovd") + " or " + Where("pg", "ov_pg") +
              DidYouMean(name, pictureNames));
  }

  static std::string MissingPicture(const std::string& name) {
    return Utf8(MissingPictureMessage(name));
  }

  // Expects the name in upper case and without extension, since the table is asked for NAME.OGG.
  // Effect upper-cases its name itself.
  void Voice(const Script& s, int line, const std::string& name) {
    if (name.empty() || project.resources.voices.count(name + ".OGG")) return;
    Error(s, line,
          "CV: " + Utf8(name) + Utf8(kMissingTail) + " \u2014 no voice " + Utf8(name) + ".ogg in " +
              Where("cv", "ov_cv") + DidYouMean(name, voiceNames));
  }

  bool EffectKnown(const std::string& name) const {
    // "DOOR" is looked up as "DOOR.OGG", while "DOOR.MP3" is looked up as it stands. The name must
    // already be in upper case.
    return project.resources.effects.count(name.find(".MP3") != std::string::npos ? name
                                                                                  : name + ".OGG");
  }

  void Effect(const Script& s, int line, const std::string& written) {
    const std::string name = Upper(written);
    if (name.empty() || EffectKnown(name)) return;
    Error(s, line,
          "SE: " + Utf8(name) + Utf8(kMissingTail) + " \u2014 no sound effect " + Utf8(name) +
              ".ogg in " + Where("se", "ov_se") + DidYouMean(name, effectNames));
  }

  // Music n is the entry M%02d of the streamed music when the game has any,
  // else the entry BGM%02d of the extracted music.
  void Music(const Script& s, int line, int32_t number) {
    // Zero and negative numbers name no entry, so there is nothing to look up.
    if (number <= 0) return;
    const Resources& r = project.resources;
    // Decided for the whole game and not per number: a single streamed entry is enough for each
    // number to be looked for as M and never as BGM.
    const bool streamed = !r.streamedMusic.empty();
    char name[16];
    // Music 5 becomes "M05" or "BGM05", and 120 becomes "M120" because two digits are only the
    // least width. The longest result, BGM with ten digits and the final zero, takes 14 of the 16
    // bytes.
    std::snprintf(name, sizeof name, streamed ? "M%02d" : "BGM%02d", number);
    if ((streamed ? r.streamedMusic : r.extractedMusic).count(name)) return;
    Error(s, line,
          "music " + std::to_string(number) + ": no " +
              (streamed ? Where("bgm", "ov_bgm.ovd ") : Where("ogm", "ov_ogm.ovd ")) + name + " (" +
              (streamed ? "streamed" : "OGG") + " music)");
  }

  // "NAME" or "NAME:LABEL" of JMP, CHAIN, CALL and CALL2.
  void Target(const Script& s, int line, const std::string& target) {
    // "EV01:START" is split into the script EV01 and the label START. Without a colon the whole
    // text is the script, and no label is checked.
    const size_t colon = target.find(':');
    const std::string script = Upper(target.substr(0, colon));
    const auto it = byName.find(script);
    if (it == byName.end()) {
      Error(s, line,
            Utf8(std::string(ScriptMessage::kScriptMissingHead) + script +
                 std::string(ScriptMessage::kScriptMissingTail)) +
                " \u2014 no script " + Utf8(script) +
                (project.fromSource ? " (scripts/" + Utf8(script) + ".S)" : " in ov_scr.ovd") +
                DidYouMean(script, scriptNames));
      return;
    }
    if (colon == std::string::npos) return;
    Label(s, line, *it->second, target.substr(colon + 1));
  }

  // `from` and `line` say where the jump is written, for the message; `in` is the script that must
  // hold the label. For GO both are the same script.
  void Label(const Script& from, int line, const Script& in, const std::string& label) {
    const std::string upper = Upper(label);
    if (upper.empty()) return;
    // Noted under the target script, so a later check of that script knows the label is used even
    // if this jump comes from a script walked earlier or later.
    labelsUsed[in.name].insert(upper);
    if (labelsOf[in.name].count(upper)) return;
    Error(from, line,
          Utf8(std::string(ScriptMessage::kLabel) + label) + " \u2014 no label " + Utf8(label) +
              " in " + in.file + DidYouMean(label, in.slot.labelNames));
  }

  // Checks the operands of one instruction by its opcode and notes in `facts` what NameUses needs
  // to know about its line. Opcodes without a case name nothing that is checked here.
  void Instruction(const Script& s, const WalkedInstruction& in, LinesFacts* facts) {
    const std::string first = Str(in, 0);
    auto picture = [&](const std::string& name, int use) {
      // Remembers the name for this line, so that NameUses does not report a second time what
      // Picture has already judged.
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
        // OFF is a keyword of these commands and not a picture name.
        if (Upper(first) != "OFF")
          picture(first, in.opcode == Opcode::Ovr ? PictureUse::Layer : PictureUse::Sprite);
        break;
      case Opcode::Spr:
        // Each operand is a picture of its own, and "-" holds a place without naming one.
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
        // One operand may name two voices: "A001.A002" is checked as A001 and A002.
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
        // Here "0" is not the name of a sound, so it is not looked up.
        if (first != "0") Effect(s, in.line, first);
        break;
      case Opcode::Multi: {
        const std::string name = Upper(first);
        // The name may be a voice or an effect. Voices are tried first, so a name found in neither
        // is reported as a missing effect.
        if (name != "OFF" && !project.resources.voices.count(name + ".OGG"))
          Effect(s, in.line, name);
        break;
      }
      case Opcode::Music:
        if (!in.numbers.empty()) Music(s, in.line, in.numbers[0]);
        break;
      case Opcode::Call:
      case Opcode::Call2:
        // Recorded even when the script does not exist; Returns reads this set once all scripts
        // have been walked.
        called.insert(Upper(first.substr(0, first.find(':'))));
        Target(s, in.line, first);
        break;
      case Opcode::Jmp:
        Target(s, in.line, first);
        break;
      case Opcode::SaveCtrl:
        savesAllowed = true;
        break;
      case Opcode::Text:
        Tags(s, in.line, first);
        break;
      case Opcode::Go:
        // GO stays in its own script, so the whole operand is the label, with no script part to
        // split off.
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

  // Reports "#" names that were left in the script's lines. It needs the facts of the whole
  // script, so it runs after the walk: a set name is fine anywhere, and a name that stood as a
  // picture operand on the same line has been dealt with by Picture.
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
                                              " value\" line in _DEF.S or earlier in this script)" +
                                              DidYouMean(upper, hashNames);
      // In an expression the "#" is skipped and the rest read as variables
      // and numbers, so the line computes something else; in a text or a
      // command's words it may be meant as written.
      if (it != facts.end() && it->second.expression) {
        // An error here and a warning below, depending on whether the walk saw an assignment,
        // condition, loop or choice on the line.
        Error(s, use.line, std::move(message));
      } else {
        Warning(s, use.line, std::move(message));
      }
    }
  }

  // The tags of a message line: each closed, known, and naming what the
  // game holds.
  void Tags(const Script& s, int line, const std::string& text) {
    for (size_t i = 0; i < text.size();) {
      const auto c = static_cast<uint8_t>(text[i]);
      if (c != '[') {
        // Steps over whole characters, because the second byte of a CP932 character can equal "["
        // or "]": "ー" is 81 5B, and 5B alone is "[". A lead byte at the very end counts as one
        // byte.
        i += IsCp932LeadByte(c) && i + 1 < text.size() ? 2 : 1;
        continue;
      }
      size_t close = i + 1;
      while (close < text.size() && text[close] != ']')
        close += IsCp932LeadByte(static_cast<uint8_t>(text[close])) ? 2 : 1;
      // A lead byte at the end of the text can carry `close` one past the size, so the test is >=
      // and not ==.
      if (close >= text.size()) {
        Error(s, line,
              "a [ with no ] after it: the [ is not shown and no tag runs; close the tag with ] "
              "(tags are [NAME operands], such as [CV A001])");
        // With no "]" left, the rest of the line belongs to the open tag and holds nothing more to
        // check.
        return;
      }
      // Passes the text between the brackets: in "[CV A001]" at position 0 the "]" is at 8, so
      // seven characters are taken, "CV A001".
      Tag(s, line, text.substr(i + 1, close - i - 1));
      i = close + 1;
    }
  }

  void Tag(const Script& s, int line, std::string_view tag) {
    if (tag.empty()) {
      Warning(s, line, "[] is an empty tag and does nothing");
      return;
    }
    if (tag[0] == '~') return;  // ruby
    // The name ends at the first space and the operands follow it, parted by commas. A tag without
    // a space has a name and no operands.
    const size_t space = tag.find(' ');
    const std::string name = Upper(tag.substr(0, space));
    const std::string_view rest = space == std::string_view::npos ? "" : tag.substr(space + 1);
    const std::span<const std::string_view> known = MessageTagNames();
    if (std::find(known.begin(), known.end(), name) == known.end()) {
      std::vector<std::string> names;
      std::string list;
      for (const std::string_view t : known) {
        // Kept out of the suggestions and the list, since "~" is put at the end of the message by
        // hand.
        if (t == "~") continue;
        names.emplace_back(t);
        list += std::string(t) + ", ";
      }
      Error(s, line,
            "[" + Utf8(tag) + "]: no tag " + Utf8(name) + "; it does nothing and is not shown" +
                DidYouMean(name, names) + " (tags: " + list + "~)");
      return;
    }
    std::vector<std::string> ops;
    // Runs until no comma is left and keeps empty operands, so "A,,B" gives three. An empty `rest`
    // gives none, and `first` is then empty.
    for (size_t from = 0; !rest.empty();) {
      const size_t comma = rest.find(',', from);
      ops.emplace_back(rest.substr(from, comma == std::string_view::npos ? comma : comma - from));
      if (comma == std::string_view::npos) break;
      from = comma + 1;
    }
    const std::string first = ops.empty() ? std::string() : ops[0];
    // The tags whose first operand names something.
    constexpr std::string_view kNaming[] = {"CV", "SE", "MANP", "BG", "FACE", "SPR", "NAME"};
    const bool naming =
        std::find(std::begin(kNaming), std::end(kNaming), name) != std::end(kNaming);
    // An empty name would pass the checks below without a word, so it is reported here. MANP and
    // NAME are in the list for this test alone; what they name is not looked up.
    if (naming && first.empty()) {
      Error(s, line,
            "[" + Utf8(tag) + "]: the tag names nothing (write [" + Utf8(name) + " NAME])");
      return;
    }
    if (name == "CV") {
      Voice(s, line, Upper(first));
    } else if (name == "SE") {
      Effect(s, line, first);
    } else if (name == "BG") {
      Picture(s, line, first, PictureUse::Layer);
    } else if (name == "FACE" || name == "SPR") {
      Picture(s, line, first, PictureUse::Sprite);
    }
  }

  // A block as the walk meets it.
  struct OpenBlock {
    int kind = 0;  // 0 plain, 1 IF or ELSE, 2 LOOP, 3 branches of a block command
    int line = 0;
    // Read only for a LOOP block, whose warning is placed at the LOOP and not at its brace.
    int headLine = 0;  // the command before the block
    bool forever = false;
    // Set on the innermost block and passed to the one around it when the inner block closes.
    bool leaves = false;  // something in it jumps away or ends
  };

  // Walks one script once, checking operands and block structure together, and adds its labels
  // with their lines to `labelLines` for the unused label check in Run.
  void CodeScript(const Script& s, std::vector<std::pair<int, std::string>>* labelLines) {
    LinesFacts facts;
    std::unordered_set<int> foreverLoops;  // lines of LOOPs without a condition
    // The walk is not asked whether a LOOP has a condition; the script's own commands show it by
    // having no arguments. The line number links the two.
    for (const CommandUse& c : s.commands)
      if (c.opcode == Opcode::Loop && c.arguments.empty()) foreverLoops.insert(c.line);
    std::vector<OpenBlock> blocks;
    // -1 means that no command is waiting for its block; other values are the kinds of OpenBlock.
    int pendingKind = -1, pendingLine = 0;
    bool pendingForever = false;
    WalkInstructions(s.slot, [&](const WalkedInstruction& in) {
      // The operand is an index into the label names. A negative one becomes a huge number through
      // the cast and fails the same bounds test.
      if (in.opcode == Opcode::Label && !in.numbers.empty() &&
          static_cast<size_t>(in.numbers[0]) < s.slot.labelNames.size()) {
        labelLines->push_back({in.line, s.slot.labelNames[static_cast<size_t>(in.numbers[0])]});
      }
      Instruction(s, in, &facts);
      // The assigned variable is read straight from the code, high byte first, at bytes 4 and 5 of
      // the instruction: 53001 is CF 09 in hexadecimal. The size test comes first so that a
      // cut-off instruction is not read past its end.
      if (in.opcode == Opcode::Assign && in.offset + 5 < s.slot.code.size() &&
          s.slot.code[in.offset + 4] == (kS1Index >> 8) &&
          s.slot.code[in.offset + 5] == (kS1Index & 0xFF))
        setsPlay = true;
      Flow(s, in, blocks, pendingKind, pendingLine, pendingForever, foreverLoops);
    });
    // What is still on the stack after the last instruction was opened and not closed, so each
    // such block gets its own error.
    for (const OpenBlock& b : blocks)
      Error(s, b.line, "this { is never closed: every { needs its } (blocks nest, up to ten)");
    NameUses(s, facts);
  }

  // Follows the nesting of blocks. A command that can own a block leaves its kind and line
  // pending, the next "{" takes them, and any other real instruction in between drops them.
  // `blocks` is the stack of open blocks with the innermost last.
  void Flow(const Script& s, const WalkedInstruction& in, std::vector<OpenBlock>& blocks,
            int& pendingKind, int& pendingLine, bool& pendingForever,
            const std::unordered_set<int>& foreverLoops) {
    switch (in.opcode) {
      case Opcode::Select:
      case Opcode::ClickMap:
      case Opcode::Switch:
      case Opcode::Cjmp:
        pendingKind = 3;
        pendingLine = in.line;
        // Returns here skip the reset at the end of the method, which would forget the command
        // before its block is met.
        return;
      case Opcode::Loop:
        pendingKind = 2;
        pendingLine = in.line;
        pendingForever = foreverLoops.count(in.line) > 0;
        return;
      case Opcode::If:
      case Opcode::Else:
        pendingKind = 1;
        pendingLine = in.line;
        return;
      // These stand between a command and its "{" without parting them, so what is pending stays.
      case Opcode::Empty:
      case Opcode::Remark:
      case Opcode::Placeholder:
        return;
      case Opcode::BlockOpen: {
        OpenBlock b;
        // A "{" with no command waiting opens a plain block.
        b.kind = pendingKind >= 0 ? pendingKind : 0;
        b.line = in.line;
        b.headLine = pendingLine;
        // pendingForever keeps its value from an earlier LOOP, so the kind must be tested with it;
        // otherwise the block of a later IF could count as endless.
        b.forever = pendingKind == 2 && pendingForever;
        blocks.push_back(b);
        pendingKind = -1;
        return;
      }
      case Opcode::BlockClose: {
        pendingKind = -1;
        if (blocks.empty()) return;  // the compiler says so
        const OpenBlock b = blocks.back();
        blocks.pop_back();
        // Judged at the closing brace, when each jump inside, nested blocks included, has been
        // seen.
        if (b.forever && !b.leaves) {
          Warning(s, b.headLine,
                  "this LOOP has no condition and nothing in its block leaves it (GO, JMP, "
                  "CHAIN, END, RETURN, EXITGAME): the game stays in it for ever");
        }
        // In LOOP { IF { GO } } the GO marks the IF block; closing that block marks the LOOP
        // block, which is then not reported.
        if (b.leaves && !blocks.empty()) blocks.back().leaves = true;
        return;
      }
      case Opcode::Break:
        // Only the innermost block counts: BREAK in an IF block within a SELECT branch is an
        // error, though the branch is open around it. The flags below choose the wording that
        // fits.
        if (blocks.empty() || blocks.back().kind != 3) {
          const bool inLoop = !blocks.empty() && blocks.back().kind == 2;
          const bool anyBranch = std::any_of(blocks.begin(), blocks.end(),
                                             [](const OpenBlock& b) { return b.kind == 3; });
          Error(s, in.line,
                std::string(inLoop      ? "BREAK inside a LOOP block does not leave the loop"
                            : anyBranch ? "BREAK inside an IF or plain block leaves nothing"
                                        : "BREAK outside a branch block leaves nothing") +
                    ": BREAK leaves a branch of SELECT, CLICKMAP, SWITCH or CJMP, written at the "
                    "branch's own level (a one-line @IF ... @BREAK is fine there); use GO to a "
                    "label instead");
        }
        break;
      case Opcode::Jmp:
      case Opcode::Go:
      case Opcode::End:
      case Opcode::ExitGame:
      case Opcode::GameClr:
      case Opcode::Load:
        // The target of the jump is not looked at, so a single jump of any kind in the block is
        // enough to keep the LOOP warning away.
        if (!blocks.empty()) blocks.back().leaves = true;
        break;
      default:
        break;
    }
    // Reached by instructions that are not part of a block's head. After a one-line IF this keeps
    // a following "{" from being taken as the IF's block.
    pendingKind = -1;
  }

  // RETURN where no CALL leads: at the top level it stops the game.
  void Returns(const Script& s) {
    // `called` is complete only after all scripts have been walked. A script that a definition
    // file names as a field may be started from there, so it is left out too.
    if (called.count(s.name) || definitionFields.count(s.name)) return;
    for (const CommandUse& c : s.commands) {
      // END and RETURN share one opcode, so the command's own text tells them apart.
      if (c.opcode != Opcode::End || c.entry < 0 || Upper(c.text).rfind("RETURN", 0) != 0) continue;
      Error(s, c.line,
            "RETURN in " + Utf8(s.name) +
                ", which no CALL or CALL2 names: at the top level RETURN stops the game "
                "(ネストエラーでリターンできない); end the script with JMP or GO, or CALL it");
    }
  }

  void Settings() {
    const Script* start = byName.count("_START") ? byName.at("_START") : nullptr;
    // Findings about the game as a whole are placed at the start script, or at the scripts as a
    // whole when there is none.
    const std::string startFile = start ? start->file : project.scriptsLabel;
    // What an unread script does is not known.
    const bool allRead = project.unreadable.empty();
    if (!setsPlay && allRead) {
      Report(report, {startFile, 0, false,
                      "no script sets S1 (write !S1=1 where play begins): without it Space, S, "
                      "L, the quick buttons and the window menu do nothing"});
    }
    if (!savesAllowed && allRead) {
      Report(report, {startFile, 0, false,
                      "no script runs @SAVECTRL (write @SAVECTRL 0 where play begins): without "
                      "it the window menu's save and load stay off"});
    }
    // The checks from here on read the configuration's values, so they end when none could be
    // loaded.
    if (!project.config) return;
    const GameConfig& c = *project.config;
    const std::string& file = project.configLabel;
    const TextWindowLayout& t = c.textWindow[0];
    // Known for sources alone, as Run searches the text of config.ini. The size test in the other
    // branch is skipped then, because the author has set no values to judge.
    if (project.fromSource && !configSetsWindow) {
      Report(report, {file, 0, false,
                      "sets no message window (textWindow0.*): the default one for " +
                          std::to_string(c.screenWidth) + " x " + std::to_string(c.screenHeight) +
                          " is used (" + std::to_string(t.charsPerLine) + " characters, " +
                          std::to_string(t.rowsPerPage) +
                          " rows); set the keys to place your own (docs/config-format.md)"});
    } else if (t.charsPerLine < 4 || t.rowsPerPage < 1 || t.linePitch <= 0) {
      Report(report, {file, 0, false,
                      "the message window holds " + std::to_string(t.charsPerLine) +
                          " characters a row and " + std::to_string(t.rowsPerPage) +
                          " rows: its text cannot be read (set textWindow0.charsPerLine, "
                          "rowsPerPage and the pitches)"});
    }
    if (c.saveScreen.quickSavePage == 0) {
      Report(report, {file, 0, false,
                      "saveScreen.quickSavePage is 0: S (quick save) and L (quick load) do "
                      "nothing; give it a page, such as the last one (10)"});
    }
    // Bounded by the count in the configuration and by the size of the array as well, so a count
    // that is too large does not read past the defaults.
    for (int k = 0; k < c.voiceGroupCount && k < static_cast<int>(c.voiceFilterDefaults.size());
         ++k) {
      // A group without a name is passed over, and a default other than 0 leaves its voices
      // audible.
      if (c.voiceGroupNames[static_cast<size_t>(k)].empty() ||
          c.voiceFilterDefaults[static_cast<size_t>(k)] != 0)
        continue;
      Report(report, {file, 0, false,
                      "voice group " + std::to_string(k) + " (" +
                          Utf8(c.voiceGroupNames[static_cast<size_t>(k)]) +
                          ") has voiceFilterDefaults 0: its voices are off until the player "
                          "switches them on (give 255)"});
    }
  }

  // The member pictures of the set files, at the lines that name them.
  void SetFile(const Script& s, bool backgrounds) {
    // Three states steer the reading: inside a PASS_START to PASS_END stretch, inside braces, and
    // below a set's "#" header. The same line means different things in them, so the order of the
    // tests below matters.
    bool skipping = false, inBlock = false, inSet = false;
    std::string filePrefix;
    for (size_t i = 0; i < s.slot.strings.size(); ++i) {
      const std::string& line = s.slot.strings[i];
      const int at = i < s.stringLines.size() ? s.stringLines[i] : -1;
      // Both markers are tested before the skip, since PASS_END has to be seen while skipping is
      // on.
      if (line == "PASS_END") skipping = false;
      if (line == "PASS_START") skipping = true;
      if (skipping || line.empty() || line == "PASS_END" || line.find("//") != std::string::npos ||
          line[0] == ';')
        continue;
      // Ends the list, but only outside braces; later lines are not looked at.
      if (line == "#END" && !inBlock) break;
      if (line[0] == '{') {
        inBlock = true;
      } else if (line[0] == '}') {
        inBlock = false;
      } else if (line.find("PREFIX:") != std::string::npos) {
        // Stays in force for the BODY, FACE and PARTS lines after it until another PREFIX line.
        // Member lines outside braces are taken without it.
        filePrefix = FieldText(line, 2);
      } else if (line.find("BODY:") != std::string::npos ||
                 line.find("FACE:") != std::string::npos) {
        Member(s, at, filePrefix + FieldText(line, 2));
      } else if (line.find("PARTS:") != std::string::npos ||
                 line.find("PARTS2:") != std::string::npos) {
        // A part may leave its picture empty. Testing the field before the prefix is added keeps
        // the prefix alone from being looked up as a picture.
        if (!FieldText(line, 2).empty()) Member(s, at, filePrefix + FieldText(line, 2));
      } else if (!inBlock && line[0] == '#') {
        // The lines under a #RULE header are not member pictures, so they are not checked.
        inSet = line.rfind("#RULE", 0) != 0;
      } else if (!inBlock && inSet) {
        // A background line without a comma is nothing but the picture's name; otherwise the name
        // is the first field.
        const bool whole = backgrounds && line.find(',') == std::string::npos;
        Member(s, at, whole ? line : FieldText(line, 0));
      }
    }
  }

  // Looks the name up as a plain picture. Unlike Picture it knows no colours, built-in screens or
  // sets.
  void Member(const Script& s, int line, const std::string& file) {
    const std::string name = Upper(file);
    if (name.empty() || project.resources.pictures.count(name)) return;
    Report(report,
           {s.file, line + 1, true,
            MissingPicture(name) + " \u2014 the set names picture " + Utf8(name) + ", which no " +
                Where("gra", "ov_gra.ovd") + " or " + Where("pg", "ov_pg") + " holds"});
  }

  // The gallery's definitions: what reading each view finds wrong, and the
  // pictures and replay scripts the views name.
  void ViewFile(const Script& s) {
    const std::vector<std::string>& lines = s.slot.strings;
    // Turns an index into the gallery's lines into a line of the author's file, or -1 when that is
    // not known.
    const auto at = [&](int i) {
      return i >= 0 && i < static_cast<int>(s.stringLines.size()) ? s.stringLines[i] : -1;
    };
    if (std::find(lines.begin(), lines.end(), ":VIEW_0") == lines.end())
      Error(s, -1, "no :VIEW_0 line: no view of the gallery opens without the common section");
    // Each view is parsed from the same full list of lines, so one bad line can turn up for
    // several views; it is reported once.
    std::unordered_set<int> reported;
    // Answers yes to whatever ParseView asks, so that the findings depend on the file alone.
    const GalleryFacts everything{[](std::string_view) { return true; },
                                  [](int32_t) { return true; }};
    for (const std::string& line : lines) {
      if (line.rfind(":VIEW_", 0) != 0) continue;
      // Skips the six characters of ":VIEW_", so ":VIEW_12" gives 12. Section 0 and anything that
      // does not give a positive number are not parsed as views.
      const int32_t n = ParseNumber(std::string_view(line).substr(6));
      if (n < 1) continue;
      GalleryViewRecord view;
      std::vector<GalleryProblem> problems;
      if (!ParseView(lines, n, view, everything, &problems)) continue;
      // Problems count lines from 1, while `at` takes an index from 0.
      for (const GalleryProblem& p : problems)
        if (reported.insert(p.line).second) Error(s, at(p.line - 1), Utf8(p.what));
    }
    // The last TYPE line decides how the lines after it are read. Its header lasts until a line
    // holding just "}", and entries beginning with a digit are read only outside it.
    int32_t type = -1;
    bool inHeader = false;
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      const size_t colon = line.find(':');
      if (line == "}") inHeader = false;
      if (line.empty() || line[0] == ':' || colon == std::string::npos) continue;
      const std::string key = line.substr(0, colon), args = line.substr(colon + 1);
      const auto picture = [&](const std::string& field) {
        const size_t first = field.find_first_not_of(" \t");
        // Leading blanks and markers are taken off before the lookup. Names with "#" are passed
        // over here.
        const std::string name =
            first == std::string::npos ? "" : Upper(PictureNameWithoutMarkers(field.substr(first)));
        if (name.empty() || name[0] == '#' || project.resources.pictures.count(name)) return;
        Error(s, at(static_cast<int>(i)),
              MissingPicture(name) + " \u2014 the gallery names picture " + Utf8(name) +
                  ", which no " + Where("gra", "ov_gra.ovd") + " or " + Where("pg", "ov_pg") +
                  " holds");
      };
      if (key.rfind("TYPE", 0) == 0) {
        type = ParseNumber(FieldText(args, 0));
        inHeader = true;
      } else if (key.rfind("GRA", 0) == 0) {
        if (type == GalleryType::CharacterViewer) {  // label, picture pairs
          // Steps by two over label and picture, and stops at the first empty label or after
          // kGalleryCostumes pairs.
          for (int f = 0; f < 2 * kGalleryCostumes && !FieldText(args, f).empty(); f += 2)
            picture(FieldText(args, f + 1));
        } else {
          // Any of the three may be empty, and an empty one does not end the list.
          for (int f = 0; f < 3; ++f) picture(FieldText(args, f));
        }
      } else if (key == "PLATE" || key == "PLATE2" || key == "SABUN_FONT" ||
                 (key == "PER_NUM" && FieldText(args, 0) != "100")) {
        // For PER_NUM the value 100 is not a picture name, so such a line does not get here.
        picture(FieldText(args, 0));
      } else if (key == "TRACKS") {
        // The pictures begin at field 2 and run to field 21 at most, twenty in all, ending at the
        // first empty field.
        for (int f = 2; f < 22 && !FieldText(args, f).empty(); ++f) picture(FieldText(args, f));
      } else if (!inHeader && key[0] >= '0' && key[0] <= '9') {
        if (type == GalleryType::Cg) {
          for (int f = 0; f <= kGalleryLastPictureField && !FieldText(args, f).empty(); ++f)
            picture(FieldText(args, f));
        } else if (type == GalleryType::Replay) {
          // A replay entry has its picture in field 3 and the script it plays in field 1.
          picture(FieldText(args, 3));
          ReplayScript(s, at(static_cast<int>(i)), FieldText(args, 1));
        }
      }
    }
  }

  // "SCRIPT" or "SCRIPT.LABEL" of a replay entry.
  void ReplayScript(const Script& s, int line, const std::string& target) {
    // Replay entries part script and label with a dot, where JMP and CALL use a colon:
    // "EV01.START" is the label START in EV01.
    const size_t dot = target.find('.');
    const std::string script = Upper(target.substr(0, dot));
    if (script.empty()) return Error(s, line, "the replay entry names no script");
    const auto it = byName.find(script);
    if (it == byName.end())
      return Error(s, line,
                   "the replay entry names script " + Utf8(script) + ", which does not exist");
    if (dot == std::string::npos) return;
    const std::string label = Upper(target.substr(dot + 1));
    const auto labels = labelsOf.find(script);
    if (labels == labelsOf.end() || !labels->second.count(label))
      Error(s, line,
            "the replay entry names label " + Utf8(label) + ", which " + Utf8(script) +
                " does not have");
  }

  // Stays false when checking a built game or when config.ini cannot be read. Run sets it before
  // Settings reads it.
  bool configSetsWindow = false;

  void Run() {
    Index();
    if (project.fromSource) {
      std::vector<uint8_t> bytes;
      // A plain search of the file's text for the key's beginning; the values are not parsed here.
      if (platform::ReadWholeFile(project.configLabel, &bytes))
        configSetsWindow =
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())
                .find("textWindow0.") != std::string_view::npos;
    }
    // A start script that exists but could not be read is not reported as missing.
    if (!byName.count("_START") && !project.unreadable.count("_START")) {
      Report(report, {project.scriptsLabel, 0, true,
                      "no _start script (_start.S): every game begins with it"});
    }
    // Only a line shaped like a definition counts, one that begins with "#" and has a blank after
    // the name; a remark on the first line is as it should be.
    if (project.fromSource && !project.defFirstLine.empty() && project.defFirstLine[0] == '#' &&
        project.defFirstLine.find_first_of(" \t") != std::string::npos) {
      if (const auto it = byName.find("_DEF"); it != byName.end()) {
        Warning(*it->second, 0,
                "this definition is never read: the definitions of _DEF.S begin on its second "
                "line (make the first line a remark such as \"; definitions\")");
      }
    }
    // Kept until all scripts are walked, because a label may be used by a script that comes later.
    std::vector<std::pair<const Script*, std::vector<std::pair<int, std::string>>>> labels;
    for (const Script& s : project.scripts) {
      // Definition files hold data and not commands, so they are never walked as code.
      if (s.definitionFile) {
        if (s.name == "_SPRSET" || s.name == "_BGSET") SetFile(s, s.name == "_BGSET");
        if (s.name == "_VIEW") ViewFile(s);
        continue;
      }
      labels.push_back({&s, {}});
      // The pointer into `labels` is used during this call only; the next push_back may move the
      // lists.
      CodeScript(s, &labels.back().second);
    }
    for (const auto& [script, list] : labels) Returns(*script);
    CheckCommandArguments(project, report);
    Settings();
    for (const auto& [script, list] : labels) {
      // Creates an empty set for a script that no jump leads into, so all its labels count as
      // unused unless a definition file names them.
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

}  // namespace

// Each run gets a fresh checker, so nothing gathered from one project carries over to the next.
// The findings go to `report`, which is the only result.
void CheckProject(const Project& project, ToolReport& report) {
  Checker checker{project, report};
  checker.Run();
}

}  // namespace orvo::lint
