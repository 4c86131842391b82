// The compiler's line loop, the line forms, the string pool and the image.
#include "script/compile.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "script/compile_internal.h"
#include "script/image/image.h"

namespace orvo::compiler {

void Report(State& s, std::string text) { s.messages->push_back({s.lineIndex, std::move(text)}); }

void EmitByte(State& s, uint8_t v) { s.code.push_back(v); }
void EmitU16(State& s, uint16_t v) {
  s.code.push_back(static_cast<uint8_t>(v));
  s.code.push_back(static_cast<uint8_t>(v >> 8));
}
void EmitU32(State& s, uint32_t v) {
  EmitU16(s, static_cast<uint16_t>(v));
  EmitU16(s, static_cast<uint16_t>(v >> 16));
}

void PatchByte(State& s, uint32_t at, uint8_t v) {
  if (at < s.lineStart) s.undo.emplace_back(at, s.code[at]);
  s.code[at] = v;
}
void PatchU16(State& s, uint32_t at, uint16_t v) {
  PatchByte(s, at, static_cast<uint8_t>(v));
  PatchByte(s, at + 1, static_cast<uint8_t>(v >> 8));
}

void BeginInstruction(State& s) {
  s.instrStart = static_cast<uint32_t>(s.code.size());
  EmitU16(s, static_cast<uint16_t>(s.lineIndex));
  EmitByte(s, 0);
  s.opcodeAt = static_cast<uint32_t>(s.code.size());
}

void FinishInstruction(State& s) {
  size_t length = s.code.size() - s.opcodeAt;
  if (length > kMaxInstructionBody) {
    Report(s, std::string(msg::kCommandTooLong));
    // A length byte of only the low 8 bits would make skipping land inside
    // the operands; a placeholder keeps every instruction start reachable.
    s.code.resize(s.opcodeAt);
    EmitByte(s, Opcode::Placeholder);
    length = 1;
    std::erase_if(s.pending, [&](const PendingRef& r) { return r.offset >= s.opcodeAt; });
  }
  s.code[s.opcodeAt - 1] = static_cast<uint8_t>(length);
  s.prevInstr = s.instrStart;
  if (s.autoWait == AutoWait::JustInserted) s.autoWait = AutoWait::None;
}

// One whole instruction of opcode only.
void EmitSimpleInstruction(State& s, uint8_t opcode) {
  BeginInstruction(s);
  EmitByte(s, opcode);
  FinishInstruction(s);
}

int16_t AppendString(State& s, std::string_view text) {
  if (s.pool.size() >= kMaxStrings) {
    if (!s.poolFull) Report(s, std::string(msg::kTooManyStrings));
    s.poolFull = true;
    return -1;
  }
  if (s.poolBytes + text.size() + 1 > kMaxStringBytes) {
    if (!s.poolTooLarge) Report(s, std::string(msg::kImageTooLarge));
    s.poolTooLarge = true;
    return -1;
  }
  s.poolBytes += text.size() + 1;
  s.pool.emplace_back(text);
  s.stringLines.push_back(s.lineIndex);
  return static_cast<int16_t>(s.pool.size() - 1);
}

namespace {

// Eight bytes a step, multiplied and folded.
uint32_t KeyHash(std::string_view key) {
  constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15u;
  uint64_t h = key.size() * kMultiplier;
  size_t i = 0;
  for (; i + 8 <= key.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, key.data() + i, 8);
    h = (h ^ w) * kMultiplier;
    h ^= h >> 29;
  }
  uint64_t tail = 0;
  std::memcpy(&tail, key.data() + i, key.size() - i);
  h = (h ^ tail) * kMultiplier;
  return static_cast<uint32_t>(h ^ (h >> 32));
}

// platform::UpperCaseCp932(text) == key, without making the text.
bool ReadsAs(std::string_view text, std::string_view key) {
  return text.size() == key.size() && StartsWithUpper(text, key);
}

// The place of `key` in the index: its entry, or the free place where it
// would go.
size_t PlaceOf(const State& s, std::string_view key, uint32_t hash) {
  const PoolIndex& x = s.poolIndex;
  const size_t mask = x.entries.size() - 1;
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    const int32_t entry = x.entries[at];
    if (entry < 0) return at;
    if (x.hashes[at] == hash && ReadsAs(s.pool[static_cast<size_t>(entry)], key)) return at;
  }
}

// Enters a pool entry under its key (hash `hash`) unless the key is there
// already (the first entry that reads so stays).
void IndexEntry(State& s, std::string_view key, uint32_t hash, int32_t entry) {
  PoolIndex& x = s.poolIndex;
  if (2 * (x.used + 1) > x.entries.size()) {
    // Half full at most, so that every search ends at a free place.
    PoolIndex grown;
    grown.entries.assign(std::max<size_t>(64, 2 * x.entries.size()), -1);
    grown.hashes.assign(grown.entries.size(), 0);
    const size_t mask = grown.entries.size() - 1;
    for (size_t i = 0; i < x.entries.size(); ++i) {
      if (x.entries[i] < 0) continue;
      size_t at = x.hashes[i] & mask;
      while (grown.entries[at] >= 0) at = (at + 1) & mask;
      grown.entries[at] = x.entries[i];
      grown.hashes[at] = x.hashes[i];
    }
    grown.used = x.used;
    x = std::move(grown);
  }
  const size_t at = PlaceOf(s, key, hash);
  if (x.entries[at] >= 0) return;
  x.entries[at] = entry;
  x.hashes[at] = hash;
  ++x.used;
}

// The pool index of `text`, whose key (the text upper-cased) is given.
int16_t AddKeyedString(State& s, std::string_view text, std::string_view key) {
  // Appended strings join the index only when a search needs them; a
  // definition file's lines are never searched.
  for (; s.indexed < s.pool.size(); ++s.indexed) {
    platform::UpperCaseCp932Into(s.pool[s.indexed], &s.key);
    IndexEntry(s, s.key, KeyHash(s.key), static_cast<int32_t>(s.indexed));
  }
  const uint32_t hash = KeyHash(key);
  if (!s.poolIndex.entries.empty()) {
    const int32_t found = s.poolIndex.entries[PlaceOf(s, key, hash)];
    if (found >= 0) return static_cast<int16_t>(found);
  }
  const int16_t index = AppendString(s, text);
  if (index >= 0) {
    // Its key is at hand: it joins the index now rather than at the next search.
    IndexEntry(s, key, hash, index);
    s.indexed = s.pool.size();
  }
  return index;
}

}  // namespace

void EmitUpperString(State& s, std::string_view text) {
  platform::UpperCaseCp932Into(text, &s.upper);
  // Upper-casing again changes nothing: the text is its own key.
  EmitU16(s, static_cast<uint16_t>(AddKeyedString(s, s.upper, s.upper)));
}

void EmitString(State& s, std::string_view text) {
  platform::UpperCaseCp932Into(text, &s.upper);
  EmitU16(s, static_cast<uint16_t>(AddKeyedString(s, text, s.upper)));
}

// Choice texts, face names and web addresses write "none" for an empty
// text; every other empty text is pooled like any string.
void EmitStringOrNone(State& s, std::string_view text) {
  if (text.empty())
    EmitU16(s, 0xFFFF);
  else
    EmitString(s, text);
}

bool AddPendingRef(State& s, int line) {
  const bool kept = s.pending.size() < kMaxPendingRefs;
  if (kept) s.pending.push_back({line, static_cast<uint32_t>(s.code.size())});
  EmitU16(s, 0);
  return kept;
}

namespace {

// Room for the END instruction that closes a script cut short.
constexpr size_t kEndInstructionSize = 4;

constexpr std::string_view kFilled = "\x81\x9c";                              // ●
constexpr std::string_view kOpenBracket = "\x81\x79";                         // 【
constexpr std::string_view kCloseBracket = "\x81\x7a";                        // 】
constexpr std::string_view kWideYen = "\x81\x8f";                             // ￥
constexpr std::string_view kWideDollar = "\x81\x90";                          // ＄
constexpr std::string_view kWideDigits = "\x82\x4f\x82\x50\x82\x51\x82\x52";  // ０１２３

struct SectionLine {
  std::string_view text;
  int section;
  bool stored;
};
constexpr SectionLine kSectionLines[] = {
    {"#RULE_SPR", section::kSpriteSet, false},      {"#RULE_BG", section::kSpriteSet, false},
    {"#RULE_SPR2", section::kSpriteSet, true},      {"#RULE_BG2", section::kSpriteSet, true},
    {"#RULE_MAP_OLD", section::kClickMapOld, true}, {"#RULE_ETC", section::kOther, true},
    {"#RULE_ETC2", section::kOtherWithCase, true},  {"#RULE_VIEWER", section::kGallery, true},
    {"#RULE_DIC", section::kDictionary, true},
};

void StoreDefinitionLine(State& s, std::string_view line) {
  if (line.empty()) {
    if (s.section == section::kDictionary) AppendString(s, "");
    return;
  }
  if (line[0] == ';') return;
  std::string_view t = line;
  if (s.section != section::kOtherWithCase) {
    platform::UpperCaseCp932Into(line, &s.upper);
    t = s.upper;
  }
  t = CutComments(RemoveChars(t, "\t", &s.commandText), 0);
  if (!t.empty()) AppendString(s, t);
}

// Replaces the first occurrence of each name, in table order. Returns false
// when a substitution was left out because the line would grow too long.
// `plain` lists the names that do not begin with "#", in table order: a line
// without "#" can hold no other. `hash` says whether the line holds "#"; it
// is kept up to date.
bool SubstituteMacros(State& s, const MacroTable& table, const std::vector<uint32_t>& plain,
                      std::string* line, bool* hash) {
  const bool noHash = !*hash;
  // Whether the line holds "#" now; a name beginning with "#" is found only
  // then.
  bool hashNow = !noHash;
  bool complete = true;
  const size_t count = noHash ? plain.size() : table.names.size();
  for (size_t n = 0; n < count; ++n) {
    const size_t k = noHash ? plain[n] : n;
    const std::string& name = table.names[k];
    if (name.empty() || (name[0] == '#' && !hashNow)) continue;
    const size_t p = line->find(name);
    if (p == std::string::npos) continue;
    const std::string& value = table.values[k];
    if (value.size() > name.size()) {
      const size_t growth = value.size() - name.size();
      if (line->size() + growth > kMaxExpandedLine || growth > s.expansionLeft) {
        complete = false;
        continue;
      }
      s.expansionLeft -= growth;
    }
    line->replace(p, name.size(), value);
    *hash = line->find('#') != std::string::npos;
    if (!noHash) hashNow = *hash;
  }
  return complete;
}

// Name and value of a "#NAME value" line; false without a blank.
bool SplitDefinition(std::string_view line, std::string* name, std::string* value) {
  const size_t p = line.find_first_of(" \t");
  if (p == std::string_view::npos) return false;
  *name = std::string(line.substr(0, p));
  *value = std::string(line.substr(p + 1));
  return true;
}

bool IsPlainName(std::string_view name) { return !name.empty() && name[0] != '#'; }

void AddLocalDefinition(State& s, std::string name, std::string value) {
  if (IsPlainName(name)) s.localPlain.push_back(static_cast<uint32_t>(s.locals.names.size()));
  s.locals.names.push_back(std::move(name));
  s.locals.values.push_back(std::move(value));
}

bool EndsWithCharacter(std::string_view text, std::string_view ch) {
  if (!text.ends_with(ch)) return false;
  size_t i = 0;
  size_t last = 0;
  while (i < text.size()) {
    last = i;
    i += cp932::CharBytes(text, i);
  }
  return !text.empty() && text.substr(last) == ch;
}

void CompileLabel(State& s, std::string_view name) {
  const std::string key = platform::UpperCaseCp932(name);
  int index;
  if (auto it = s.labelIndex.find(key); it != s.labelIndex.end()) {
    Report(s, std::string(msg::kDuplicateLabel) + std::string(name));
    index = it->second;
  } else if (s.labels.size() >= static_cast<size_t>(kMaxLabels)) {
    Report(s, std::string(msg::kTooManyLabels) + std::string(name));
    index = static_cast<int>(s.labels.size());
  } else {
    index = static_cast<int>(s.labels.size());
    s.labels.emplace_back(name);
    s.labelOffsets.push_back(s.opcodeAt + 2);
    s.labelIndex.emplace(key, index);
  }
  EmitByte(s, Opcode::Label);
  EmitByte(s, static_cast<uint8_t>(index));
}

void CompileChoice(State& s, std::string_view rest) {
  EmitByte(s, Opcode::Choice);
  if (!rest.empty() && rest[0] == '(') {
    const size_t close = rest.find(')');
    const std::string_view condition =
        close == std::string_view::npos ? rest.substr(1) : rest.substr(1, close - 1);
    const std::string_view text =
        close == std::string_view::npos ? std::string_view{} : rest.substr(close + 1);
    EmitStringOrNone(s, text);
    EmitExpression(s, condition);
  } else {
    EmitStringOrNone(s, rest);
    for (uint8_t b : kAlwaysTrue) EmitByte(s, b);
  }
}

void CompileNameLine(State& s, std::string_view rest) {
  for (uint8_t n = 0; n < 4; ++n) {
    const std::string narrow = "$" + std::string(1, static_cast<char>('0' + n));
    const std::string wide = std::string(kWideDollar) + std::string(kWideDigits.substr(2 * n, 2));
    if (rest == narrow || rest == wide) {
      EmitByte(s, Opcode::PlayerName);
      EmitByte(s, n);
      return;
    }
  }
  EmitByte(s, Opcode::Name);
  EmitString(s, rest);
}

void CompileBlockOpen(State& s, std::string_view line) {
  if (s.depth >= kMaxBlockDepth) {
    Report(s, std::string(msg::kBlocksTooDeep) + std::string(line));
    EmitByte(s, Opcode::Placeholder);
    return;
  }
  EmitByte(s, Opcode::BlockOpen);
  EmitByte(s, s.blocks[s.depth].kind);
  EmitU16(s, 0);
  s.blocks[s.depth].afterTarget = static_cast<uint32_t>(s.code.size());
  ++s.depth;
}

void CompileBlockClose(State& s, std::string_view line) {
  if (s.depth <= 0) {
    Report(s, std::string(msg::kBadBlock) + std::string(line));
    EmitByte(s, Opcode::Placeholder);
    return;
  }
  --s.depth;
  const BlockLevel& level = s.blocks[s.depth];
  EmitByte(s, Opcode::BlockClose);
  EmitByte(s, level.kind);
  EmitU16(s,
          static_cast<uint16_t>(level.kind == block::kLoop ? level.loopStart : level.afterTarget));
  PatchU16(s, level.afterTarget - 2, static_cast<uint16_t>(s.code.size()));
}

void CompileTextLine(State& s, std::string_view line) {
  s.textLine = true;
  s.autoWait = AutoWait::Owed;
  std::string_view text = line;
  if (EndsWithCharacter(text, "\\")) {
    text.remove_suffix(1);
    s.autoWait = AutoWait::None;
  } else if (EndsWithCharacter(text, kWideYen)) {
    text.remove_suffix(2);
    s.autoWait = AutoWait::None;
  }
  EmitByte(s, Opcode::Text);
  EmitString(s, text);
}

// Preprocessing after the leading blanks are gone: comments, "●", the name
// brackets. The line itself, or the changed line in s.preprocessed.
std::string_view PreprocessLine(State& s, std::string_view stripped) {
  const std::string_view line = CutComments(stripped, 1);
  std::string& out = s.preprocessed;
  if (StartsWith(line, kFilled)) {
    out = "<";
    out += line.substr(kFilled.size());
    return out;
  }
  if (StartsWith(line, kOpenBracket)) {
    if (s.options.nameBracketMode == 1) {
      const std::string_view inner = line.substr(kOpenBracket.size());
      const size_t close = FindText(inner, kCloseBracket);
      out = ">";
      out += close == std::string_view::npos ? inner : inner.substr(0, close);
      return out;
    }
    if (s.options.nameBracketMode == 2) {
      out = ">";
      out += line;
      return out;
    }
  }
  return line;
}

// A "#NAME" word ends at a blank or at ASCII punctuation other than "_";
// double-byte characters belong to it.
bool EndsName(uint8_t c) {
  if (c <= ' ' || c == 0x7F) return true;
  if (c >= 0x80 || c == '_') return false;
  return !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
}

// Records the "#NAME" words of a code line (not of "#", remark, label, wait
// and brace lines, which take no names).
void CollectNameUses(State& s, std::string_view line) {
  constexpr std::string_view kNoNames = "#/;:={}\\";
  if (kNoNames.find(line[0]) != std::string_view::npos) return;
  const char form =
      std::string_view("!@*<>").find(line[0]) != std::string_view::npos ? line[0] : 'T';
  for (size_t at = FindChar(line, '#'); at != std::string_view::npos;
       at = FindChar(line, '#', at + 1)) {
    size_t end = at + 1;
    while (end < line.size() && !EndsName(static_cast<uint8_t>(line[end]))) {
      end += cp932::CharBytes(line, end);
    }
    if (end == at + 1) continue;
    NameUse use{s.lineIndex, form, std::string(line.substr(at, end - at))};
    for (const MacroTable* table : {s.globals, static_cast<const MacroTable*>(&s.locals)}) {
      use.defined = use.defined || std::find(table->names.begin(), table->names.end(), use.name) !=
                                       table->names.end();
    }
    s.nameUses->push_back(std::move(use));
  }
}

void CompileEmptyLine(State& s) {
  BeginInstruction(s);
  const bool wait = s.options.textWaitMode == 2 && s.textLine;
  EmitByte(s, wait ? Opcode::PageWait : Opcode::Empty);
  // Not FinishInstruction's mark handling: an empty line keeps the mark of
  // an inserted wait, so a SELECT after it still finds that mark.
  s.code[s.opcodeAt - 1] = 1;
  s.prevInstr = s.instrStart;
  s.textLine = false;
}

// Steps of one code line after its macros are applied and any owed wait is
// written.
void CompileCodeLine(State& s, std::string_view substituted) {
  for (auto it = s.pending.begin(); it != s.pending.end();) {
    if (it->line == s.lineIndex) {
      PatchU16(s, it->offset, static_cast<uint16_t>(s.code.size()));
      it = s.pending.erase(it);
    } else {
      ++it;
    }
  }
  std::string_view stripped = StripLeading(substituted);
  if (StartsWith(stripped, "//")) stripped = {};
  if (stripped.empty()) return CompileEmptyLine(s);

  const std::string_view line = PreprocessLine(s, stripped);
  if (line.empty()) return CompileEmptyLine(s);
  if (s.nameUses) CollectNameUses(s, line);
  s.textLine = false;
  BeginInstruction(s);
  const std::string_view rest = line.substr(1);
  switch (line[0]) {
    case '!':
      EmitByte(s, Opcode::Assign);
      EmitExpression(s, rest);
      break;
    case '#': {
      EmitByte(s, Opcode::Remark);
      EmitUpperString(s, line);
      std::string name, value;
      if (SplitDefinition(line, &name, &value)) {
        AddLocalDefinition(s, std::move(name), std::move(value));
      }
      break;
    }
    case '*':
    case '@':
      CompileCommandLine(s, line);
      break;
    case '/':
    case ';':
      EmitByte(s, Opcode::Remark);
      EmitU16(s, 0xFFFF);
      break;
    case ':':
      CompileLabel(s, rest);
      break;
    case '<':
      CompileChoice(s, rest);
      break;
    case '=':
      EmitByte(s, Opcode::ClickWait);
      break;
    case '\\':
      EmitByte(s, Opcode::PageWait);
      break;
    case '>':
      CompileNameLine(s, rest);
      break;
    case '{':
      CompileBlockOpen(s, line);
      break;
    case '}':
      CompileBlockClose(s, line);
      break;
    default:
      CompileTextLine(s, line);
      break;
  }
  FinishInstruction(s);
}

void TakeCheckpoint(State& s, Checkpoint* c) {
  s.lineStart = static_cast<uint32_t>(s.code.size());
  s.prevUndo.swap(s.undo);
  s.undo.clear();
  c->codeSize = s.code.size();
  c->poolSize = s.pool.size();
  c->labelCount = s.labels.size();
  c->localCount = s.locals.names.size();
  c->depth = s.depth;
  c->blocks = s.blocks;
  c->pending = s.pending;
  c->textLine = s.textLine;
  c->autoWait = s.autoWait;
  c->prevInstr = s.prevInstr;
}

void RollBack(State& s, const Checkpoint& c,
              const std::vector<std::pair<uint32_t, uint8_t>>& undo) {
  for (auto it = undo.rbegin(); it != undo.rend(); ++it) s.code[it->first] = it->second;
  s.code.resize(c.codeSize);
  // The index is made again from the pool that stays, on the next search.
  if (s.indexed > c.poolSize) {
    s.poolIndex = {};
    s.indexed = 0;
  }
  s.pool.resize(c.poolSize);
  s.stringLines.resize(c.poolSize);
  for (size_t i = c.labelCount; i < s.labels.size(); ++i)
    s.labelIndex.erase(platform::UpperCaseCp932(s.labels[i]));
  s.labels.resize(c.labelCount);
  s.labelOffsets.resize(c.labelCount);
  s.locals.names.resize(c.localCount);
  s.locals.values.resize(c.localCount);
  while (!s.localPlain.empty() && s.localPlain.back() >= c.localCount) s.localPlain.pop_back();
  s.depth = c.depth;
  s.blocks = c.blocks;
  s.pending = c.pending;
  s.textLine = c.textLine;
  s.autoWait = c.autoWait;
  s.prevInstr = c.prevInstr;
}

// The lines that switch a definition file's section begin so.
constexpr std::string_view kSectionLineHead = "#RULE_";

void CompileLine(State& s, std::string_view raw) {
  if (StartsWith(raw, kSectionLineHead)) {
    for (const SectionLine& sl : kSectionLines) {
      if (raw == sl.text) {
        s.section = sl.section;
        if (!sl.stored) return;
        break;
      }
    }
  }
  if (s.section != section::kCode) return StoreDefinitionLine(s, raw);
  if (s.codeFull) return;

  Checkpoint& checkpoint = s.checkpoints[s.currentCheckpoint];
  TakeCheckpoint(s, &checkpoint);
  std::string& line = s.lineText;
  line.assign(raw);
  bool hash = line.find('#') != std::string::npos;
  const bool globalsDone = SubstituteMacros(s, *s.globals, s.globalPlain, &line, &hash);
  if (!SubstituteMacros(s, s.locals, s.localPlain, &line, &hash) || !globalsDone) {
    Report(s, std::string(msg::kMacroTooLong));
  }
  if (s.autoWait == AutoWait::Owed) {
    // The wait carries this line's index, and this line's pending branch
    // references resolve after it, to the line's own first instruction.
    EmitSimpleInstruction(s, s.options.textWaitMode == 0 ? Opcode::PageWait : Opcode::Placeholder);
    s.autoWait = AutoWait::JustInserted;
    // Read afresh: the substitution sees the same definitions, so the text
    // is the same.
  }
  CompileCodeLine(s, line);

  if (s.code.size() + 1 > kMaxCodeSize) {
    // The line does not fit; the script ends before it with an END, for
    // which the line before may have to go too.
    RollBack(s, checkpoint, s.undo);
    if (s.code.size() + kEndInstructionSize + 1 > kMaxCodeSize && s.hasPrevious) {
      RollBack(s, s.checkpoints[1 - s.currentCheckpoint], s.prevUndo);
    }
    Report(s, std::string(msg::kCodeTooLarge));
    s.codeFull = true;
  } else {
    s.hasPrevious = true;
    s.currentCheckpoint = 1 - s.currentCheckpoint;
  }
}

std::vector<uint8_t> AssembleImage(const State& s, uint16_t sourceLineCount) {
  size_t payload = 2 * s.labels.size() + s.code.size();
  for (const std::string& t : s.pool) payload += t.size() + 1;
  for (const std::string& t : s.labels) payload += t.size() + 1;
  std::vector<uint8_t> image;
  image.reserve(kImageHeaderSize + payload);
  auto u16 = [&](uint32_t v) {
    image.push_back(static_cast<uint8_t>(v));
    image.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto u32 = [&](uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  u32(static_cast<uint32_t>(payload));
  u32(static_cast<uint32_t>(s.code.size()));
  u16(static_cast<uint32_t>(s.pool.size()));
  u16(static_cast<uint32_t>(s.labels.size()));
  u16(sourceLineCount);
  u16(0);
  image.insert(image.end(), s.code.begin(), s.code.end());
  for (uint32_t offset : s.labelOffsets) u16(offset & 0xFFFF);
  for (const std::string& t : s.pool)
    image.insert(image.end(), t.c_str(), t.c_str() + t.size() + 1);
  for (const std::string& t : s.labels) {
    image.insert(image.end(), t.c_str(), t.c_str() + t.size() + 1);
  }
  return image;
}

}  // namespace
}  // namespace orvo::compiler

namespace orvo {

namespace {

std::vector<std::string_view> SourceLineViews(std::string_view text) {
  if (const size_t nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);
  std::vector<std::string_view> lines;
  size_t i = 0;
  while (i < text.size()) {
    // The line ends at the first CR or LF.
    size_t end = text.find('\n', i);
    if (end == std::string_view::npos) end = text.size();
    if (const size_t cr = text.substr(i, end - i).find('\r'); cr != std::string_view::npos) {
      end = i + cr;
    }
    lines.push_back(text.substr(i, end - i));
    i = end;
    if (i < text.size() && text[i] == '\r') ++i;
    if (i < text.size() && text[i] == '\n') ++i;
  }
  return lines;
}

}  // namespace

std::vector<std::string> SplitSourceLines(std::string_view text) {
  const std::vector<std::string_view> views = SourceLineViews(text);
  return {views.begin(), views.end()};
}

MacroTable ReadGlobalDefinitions(std::string_view defSourceCp932) {
  MacroTable table;
  const std::vector<std::string_view> lines = SourceLineViews(defSourceCp932);
  for (size_t i = 1; i < lines.size(); ++i) {
    std::string name, value;
    if (!lines[i].empty() && lines[i][0] == '#' &&
        compiler::SplitDefinition(lines[i], &name, &value)) {
      table.names.push_back(std::move(name));
      table.values.push_back(std::move(value));
    }
  }
  return table;
}

CompileResult CompileScript(std::string_view /*name*/, std::string_view sourceCp932,
                            const CompileOptions& options, const MacroTable& globalDefs) {
  using namespace compiler;
  CompileResult result;
  std::vector<std::string_view> lines = SourceLineViews(sourceCp932);
  result.sourceLineCount = static_cast<uint16_t>(lines.size());
  result.definitionFile = !lines.empty() && StartsWith(lines[0], "#RULE");
  if (!result.definitionFile) lines.emplace_back("@end");

  State s;
  s.options = options;
  s.globals = &globalDefs;
  for (size_t k = 0; k < globalDefs.names.size(); ++k) {
    if (IsPlainName(globalDefs.names[k])) s.globalPlain.push_back(static_cast<uint32_t>(k));
  }
  s.lines = &lines;
  s.messages = &result.messages;
  if (options.collectNameUses) s.nameUses = &result.nameUses;
  if (options.collectCommands) s.commands = &result.commands;
  s.code.reserve(4096);
  for (size_t i = 0; i < lines.size(); ++i) {
    s.lineIndex = static_cast<int>(i);
    CompileLine(s, lines[i]);
  }
  if (s.codeFull) {
    // The script was cut short; it still ends as every script does.
    s.lineIndex = static_cast<int>(lines.size()) - 1;
    BeginInstruction(s);
    EmitByte(s, Opcode::End);
    FinishInstruction(s);
  }
  if (s.depth > 0 && !lines.empty()) {
    s.lineIndex = static_cast<int>(lines.size()) - 1;
    Report(s, std::string(msg::kBadBlock) + std::string(lines.back()));
  }
  s.code.push_back(0);
  result.image = AssembleImage(s, result.sourceLineCount);
  result.stringLines = std::move(s.stringLines);
  return result;
}

std::string FormatCompileMessage(std::string_view name, const CompileMessage& message) {
  return std::string(name) + "(" + std::to_string(message.line + 1) + "):(COMPILE) " + message.text;
}

std::string CompileMessageMeaning(std::string_view text) {
  using namespace compiler;
  struct Meaning {
    std::string_view head;
    std::string_view english;
  };
  static constexpr Meaning kMeanings[] = {
      {msg::kDuplicateLabel, "label defined twice"},
      {msg::kTooManyLabels, "more than 256 labels in one script"},
      {msg::kBlocksTooDeep, "blocks nested deeper than 10"},
      {msg::kBadBlock, "unbalanced block: a } without {, or a { never closed"},
      {msg::kCommandTooLong, "command too long (an instruction holds at most 255 bytes)"},
      {msg::kBadParameter, "invalid parameter"},
      {msg::kSyntax, "unknown command or malformed command line"},
      {msg::kTooManyBranches, "more than 100 branch targets open at once"},
      {msg::kCodeTooLarge, "script code passes 60000 bytes; the rest of the script is dropped"},
      {msg::kMacroTooLong, "macro expansion too long; a substitution was left out"},
      {msg::kTooManyStrings, "more than 65535 strings in one script"},
      {msg::kImageTooLarge,
       "the script's texts pass 63 MiB, more than the engine loads; the line is not stored"},
  };
  if (StartsWith(text, msg::kVariableRange)) {
    const std::string range = text.size() > msg::kVariableRange.size()
                                  ? BankRangeText(text[msg::kVariableRange.size()])
                                  : std::string();
    return range.empty() ? "variable out of range" : "variable out of range (" + range + ")";
  }
  for (const Meaning& m : kMeanings) {
    if (StartsWith(text, m.head)) return std::string(m.english);
  }
  return {};
}

}  // namespace orvo
