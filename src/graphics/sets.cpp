// Expanding the set definition files.
#include "graphics/sets.h"

#include <span>

#include "archive/file.h"
#include "fields/line_fields.h"
#include "script/image/image.h"

namespace orvo {

// Each list is flat: a line that starts with # names a set, and the lines up to the next such line
// are its members.
SetList SpriteSetList;
SetList BgSetList;
// Holds one key for each PREFIX line, in file order, with the body names of its blocks as
// variants.
std::vector<CostumeKey> CostumeTable;
std::vector<std::string> SpriteSetNames;
std::vector<std::string> BgSetNames;

namespace {

// The name becomes part of the set's name, while the file and position make up one member line.
struct Member {
  std::string name, file;
  int32_t x = 0, y = 0;
};

// What one file's expansion keeps between lines.
struct Expansion {
  std::vector<Member> bodies, faces, parts, secondParts;
  // Both stay in force from block to block until the next PREFIX line.
  std::string prefixName, filePrefix;
  bool inBlock = false;
  bool skipping = false;
  int firstKey = 0;  // costume keys declared by this file start here
  std::vector<std::string>* out = nullptr;
};

bool Contains(std::string_view line, std::string_view word) {
  return line.find(word) != std::string_view::npos;
}

// With file prefix A_ and file B01 at 10, 20 this gives A_B01,10,20; at 0, 0 the position is left
// out.
std::string MemberLine(const Expansion& e, const Member& m) {
  std::string line = e.filePrefix + m.file;
  if (m.x != 0 || m.y != 0) line += "," + std::to_string(m.x) + "," + std::to_string(m.y);
  return line;
}

Member ReadMember(std::string_view line) {
  return {FieldText(line, 1), FieldText(line, 2), FieldNumber(line, 3), FieldNumber(line, 4)};
}

// Null members are skipped, which lets a set carry a part's name without a line for it.
void Emit(Expansion& e, std::string name, std::initializer_list<const std::string*> members) {
  e.out->push_back(std::move(name));
  for (const std::string* m : members)
    if (m) e.out->push_back(*m);
}

// One set for every combination of the block's lists.
void Generate(Expansion& e) {
  // Variants belong to the key this file declared last; a block before any
  // PREFIX of its file adds to no key.
  if (static_cast<int>(CostumeTable.size()) > e.firstKey)
    for (const Member& b : e.bodies) CostumeTable.back().variants.push_back(b.name);

  // Two bodies, three faces and four parts give 24 sets, each named by prefix, body, face and part
  // in that order. A body with neither faces nor parts gives none.
  for (const Member& b : e.bodies) {
    const std::string stem = "#" + e.prefixName + b.name;
    const std::string body = MemberLine(e, b);
    // Without faces the parts join the body directly, and the second parts are not used.
    if (e.faces.empty()) {
      for (const Member& p : e.parts) {
        const std::string part = MemberLine(e, p);
        Emit(e, stem + p.name, {&body, &part});
      }
      continue;
    }
    for (const Member& f : e.faces) {
      const std::string face = MemberLine(e, f);
      if (e.parts.empty()) {
        Emit(e, stem + f.name, {&body, &face});
        continue;
      }
      for (const Member& p : e.parts) {
        const std::string part = MemberLine(e, p);
        // A part without a file still adds its name to the set, as a choice that draws nothing.
        // The test is on the file field because the built line would still hold the file prefix.
        const std::string* partLine = p.file.empty() ? nullptr : &part;
        if (e.secondParts.empty()) {
          Emit(e, stem + f.name + p.name, {&body, &face, partLine});
          continue;
        }
        for (const Member& q : e.secondParts) {
          const std::string second = MemberLine(e, q);
          Emit(e, stem + f.name + p.name + q.name,
               {&body, &face, partLine, q.file.empty() ? nullptr : &second});
        }
      }
    }
  }
}

void ExpandLine(Expansion& e, std::string_view raw) {
  // The whole line is put in upper case, names and files included; FindSet does the same to the
  // name it looks for.
  const std::string line = platform::UpperCaseCp932(raw);
  if (line.empty()) return;
  // Must be tested before the skipping check, or a skipped stretch could not end.
  if (line == "PASS_END") {
    e.skipping = false;
    return;
  }
  if (line == "PASS_START") {
    e.skipping = true;
    return;
  }
  if (e.skipping) return;
  // A // anywhere drops the whole line, not just the text after it.
  if (Contains(line, "//") || line[0] == ';') return;
  if (line[0] == '{') {
    e.bodies.clear();
    e.faces.clear();
    e.parts.clear();
    e.secondParts.clear();
    e.inBlock = true;
    return;
  }
  if (line[0] == '}') {
    Generate(e);
    e.inBlock = false;
    return;
  }
  if (Contains(line, "PREFIX:")) {
    e.prefixName = FieldText(line, 1);
    e.filePrefix = FieldText(line, 2);
    // Starts the key that Generate fills when the following blocks close.
    CostumeTable.push_back({e.prefixName, {}});
    return;
  }
  if (Contains(line, "BODY:")) {
    e.bodies.push_back(ReadMember(line));
  } else if (Contains(line, "FACE:")) {
    e.faces.push_back(ReadMember(line));
  } else if (Contains(line, "PARTS:")) {
    e.parts.push_back(ReadMember(line));
  } else if (Contains(line, "PARTS2:")) {
    // PARTS2: does not contain PARTS:, because the 2 stands before the colon, so the test above
    // does not catch it.
    e.secondParts.push_back(ReadMember(line));
  } else if (!e.inBlock) {
    // Plain lines outside a block are copied as they are, so sets written out by hand can stand
    // beside generated ones.
    e.out->push_back(line);
  }
}

void CollectNames(const SetList& list, std::string_view rule, std::string_view rule2,
                  std::vector<std::string>* names) {
  names->clear();
  for (const std::string& line : list.lines) {
    // Names after #END are not collected, but their lines stay in the list, where FindSet can
    // still look them up.
    if (line == "#END") break;
    if (!line.empty() && line[0] == '#' && line != rule && line != rule2) names->push_back(line);
  }
}

bool LoadAndExpand(std::string_view script, int kind) {
  // Loads into script slot 1, replacing what it held.
  if (!LoadScript(script, 1)) return false;
  ExpandSetDefinitions(ScriptSlots[1].strings, kind);
  return true;
}

}  // namespace

void ClearSets() {
  SpriteSetList = {};
  BgSetList = {};
  CostumeTable.clear();
  SpriteSetNames.clear();
  BgSetNames.clear();
}

// Sprites must be expanded before backgrounds: the sprite pass empties the costume table, and the
// background pass adds its keys behind those already there. firstKey is taken after that clearing,
// so it marks where this file's own keys begin.
void ExpandSetDefinitions(const std::vector<std::string>& lines, int kind) {
  SetList& list = kind == SetKind::Sprites ? SpriteSetList : BgSetList;
  if (kind == SetKind::Sprites) CostumeTable.clear();
  list = {};
  Expansion e;
  e.out = &list.lines;
  e.firstKey = static_cast<int>(CostumeTable.size());
  for (const std::string& line : lines) ExpandLine(e, line);
  platform::BuildNameIndex(list.lines, &list.index);
}

// Gives the line number of the match, which SetMembers takes as its index, or -1 for an empty
// name.
int FindSet(const SetList& list, std::string_view name) {
  if (name.empty()) return -1;
  return platform::FindInNameIndex(list.lines, list.index, platform::UpperCaseCp932(name));
}

// The views point into the list's own strings, so they hold only until the list is cleared or
// expanded again. A negative index, as FindSet gives for an empty name, yields no members.
std::vector<std::string_view> SetMembers(const SetList& list, int index, int maxLines) {
  std::vector<std::string_view> members;
  if (index < 0) return members;
  for (size_t i = static_cast<size_t>(index) + 1;
       i < list.lines.size() && static_cast<int>(members.size()) < maxLines; ++i) {
    const std::string& line = list.lines[i];
    if (!line.empty() && line[0] == '#') break;
    members.push_back(line);
  }
  return members;
}

bool SetNameKnown(std::string_view name) {
  return FindSet(SpriteSetList, name) >= 0 || FindSet(BgSetList, name) >= 0;
}

void LoadSpriteAndBackgroundSets(void (*log)(std::string_view line)) {
  // Clearing first means that a file that fails to load leaves its list empty, not holding the old
  // sets.
  ClearSets();
  if (log) log(" _SPRSET");
  if (LoadAndExpand("_sprset", SetKind::Sprites))
    CollectNames(SpriteSetList, "#RULE_SPR", "#RULE_SPR2", &SpriteSetNames);
  if (log) log(" _BGSET");
  if (LoadAndExpand("_bgset", SetKind::Backgrounds))
    CollectNames(BgSetList, "#RULE_BG", "#RULE_BG2", &BgSetNames);
  SetNameExists = &SetNameKnown;
}

}  // namespace orvo
