#pragma once
// Shared by the compiler's modules only: the state of one compilation, the
// CP932 text helpers and the emitters. Everything here is in orvo::compiler.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "fields/line_fields.h"
#include "platform/files/cp932.h"
#include "script/compile.h"
#include "script/image/image.h"
#include "script/image/opcodes.h"

namespace orvo::compiler {

namespace block {
inline constexpr uint8_t kPlain = 0;
inline constexpr uint8_t kCondition = 1;
inline constexpr uint8_t kLoop = 2;
}  // namespace block

// Definition sections; 0 is script code.
namespace section {
inline constexpr int kCode = 0;
inline constexpr int kClickMapOld = 3;
inline constexpr int kOther = 4;
inline constexpr int kGallery = 5;
inline constexpr int kSpriteSet = 6;
inline constexpr int kDictionary = 7;
inline constexpr int kOtherWithCase = 8;
}  // namespace section

// Message texts, CP932 (the engine's text encoding; the tool converts them
// for the terminal).
namespace msg {
// 重複定義 + label
inline constexpr std::string_view kDuplicateLabel =
    "\x8f"
    "d\x95\xa1\x92\xe8\x8b`";
// ラベル数が256超 + label
inline constexpr std::string_view kTooManyLabels =
    "\x83\x89\x83x\x83\x8b\x90\x94\x82\xaa"
    "256\x92\xb4";
// ブロックネストが10段を超えた。 + line
inline constexpr std::string_view kBlocksTooDeep =
    "\x83u\x83\x8d\x83"
    "b\x83N\x83l\x83X\x83g\x82\xaa"
    "10\x92i\x82\xf0\x92\xb4\x82\xa6\x82\xbd\x81"
    "B";
// ブロック { } がおかしい。 + line
inline constexpr std::string_view kBadBlock =
    "\x83u\x83\x8d\x83"
    "b\x83N { } \x82\xaa\x82\xa8\x82\xa9\x82\xb5\x82\xa2\x81"
    "B";
// コマンドが長すぎる
inline constexpr std::string_view kCommandTooLong =
    "\x83R\x83}\x83\x93\x83h\x82\xaa\x92\xb7\x82\xb7\x82\xac\x82\xe9";
// パラメータ不正
inline constexpr std::string_view kBadParameter = "\x83p\x83\x89\x83\x81\x81[\x83^\x95s\x90\xb3";
// 変数範囲外 + bank letter + number
inline constexpr std::string_view kVariableRange = "\x95\xcf\x90\x94\x94\xcd\x88\xcd\x8aO ";
// "Syntax: " + line
inline constexpr std::string_view kSyntax = "Syntax: ";
// 分岐の参照が100を超えた: more open branch targets than the compiler keeps
inline constexpr std::string_view kTooManyBranches =
    "\x95\xaa\x8a\xf2\x82\xcc\x8eQ\x8f\xc6\x82\xaa"
    "100\x82\xf0\x92\xb4\x82\xa6\x82\xbd";
// コードが60000バイトを超えた: the rest of the script is dropped
inline constexpr std::string_view kCodeTooLarge =
    "\x83R\x81[\x83h\x82\xaa"
    "60000\x83o\x83"
    "C\x83g\x82\xf0\x92\xb4\x82\xa6\x82\xbd";
// マクロの展開が長すぎる: a substitution that would grow a line past its limit
inline constexpr std::string_view kMacroTooLong =
    "\x83}\x83N\x83\x8d\x82\xcc\x93W\x8aJ\x82\xaa\x92\xb7\x82\xb7\x82\xac\x82\xe9";
// 文字列が65535を超えた: the string table is full; the line is not stored
inline constexpr std::string_view kTooManyStrings =
    "\x95\xb6\x8e\x9a\x97\xf1\x82\xaa"
    "65535\x82\xf0\x92\xb4\x82\xa6\x82\xbd";
// スクリプトが64MBを超えた: the string is not stored; the engine would
// refuse the whole image
inline constexpr std::string_view kImageTooLarge =
    "\x83X\x83N\x83\x8a\x83v\x83g\x82\xaa"
    "64MB\x82\xf0\x92\xb4\x82\xa6\x82\xbd";
}  // namespace msg

// The automatic page wait after a message line.
enum class AutoWait : uint8_t { None, Owed, JustInserted };

inline constexpr size_t kMaxPendingRefs = 100;
// The image counts its strings in 16 bits.
inline constexpr size_t kMaxStrings = 65535;
// Room for the strings in an image the engine loads; the rest holds the code,
// the labels and the header.
inline constexpr size_t kMaxStringBytes = kMaxScriptImageBytes - (size_t{1} << 20);
inline constexpr size_t kMaxInstructionBody = 255;
// Definitions may contain names defined before them, so expansion can double
// a line with every definition; growth stops at these limits.
inline constexpr size_t kMaxExpandedLine = 16384;
inline constexpr size_t kExpansionBudget = 8 << 20;  // bytes of growth per script
// The always-true condition V0 = V0.
inline constexpr std::array<uint8_t, 6> kAlwaysTrue = {0, 0, 245, 0, 0, 255};

struct BlockLevel {
  uint8_t kind = block::kPlain;
  uint32_t afterTarget = 0;  // offset just after the `{` target field
  uint32_t loopStart = 0;    // instruction offset of the LOOP at this depth
};

// A `target` field still to fill with the offset of the first instruction
// compiled from source line `line`.
struct PendingRef {
  int line = 0;
  uint32_t offset = 0;
};

// The string pool's index: upper-cased text -> the first pool entry that
// reads so, by open addressing over pool indices (the texts stay in the pool;
// no key is stored).
struct PoolIndex {
  std::vector<int32_t> entries;  // pool index, or -1 for a free place
  std::vector<uint32_t> hashes;  // of the entry's key
  size_t used = 0;
};

// What a line gives back when the code passes its limit.
struct Checkpoint {
  size_t codeSize = 0, poolSize = 0, labelCount = 0, localCount = 0;
  int depth = 0;
  std::array<BlockLevel, kMaxBlockDepth + 1> blocks{};
  std::vector<PendingRef> pending;
  bool textLine = false;
  AutoWait autoWait = AutoWait::None;
  int64_t prevInstr = -1;
};

struct State {
  CompileOptions options;
  const MacroTable* globals = nullptr;
  MacroTable locals;
  // The names of globals and locals that do not begin with "#", by index.
  std::vector<uint32_t> globalPlain, localPlain;
  const std::vector<std::string_view>* lines = nullptr;
  std::vector<CompileMessage>* messages = nullptr;
  std::vector<NameUse>* nameUses = nullptr;     // null unless collected
  std::vector<CommandUse>* commands = nullptr;  // null unless collected

  std::vector<uint8_t> code;
  std::vector<std::string> pool;
  std::vector<int> stringLines;  // the source line that added each pool string
  PoolIndex poolIndex;
  size_t indexed = 0;  // pool entries in poolIndex
  bool poolFull = false;
  size_t poolBytes = 0;  // the string table's bytes, NULs included
  bool poolTooLarge = false;
  std::vector<std::string> labels;
  std::vector<uint32_t> labelOffsets;
  std::unordered_map<std::string, int> labelIndex;

  std::array<BlockLevel, kMaxBlockDepth + 1> blocks{};
  int depth = 0;
  std::vector<PendingRef> pending;

  int lineIndex = 0;
  int section = section::kCode;
  bool textLine = false;
  AutoWait autoWait = AutoWait::None;

  uint32_t instrStart = 0;  // offset of the instruction being built
  uint32_t opcodeAt = 0;    // offset of its opcode
  int64_t prevInstr = -1;   // offset of the last finished instruction

  // Bytes before `lineStart` that the current line overwrote, so that a line
  // pushing the code past its limit can be taken back whole.
  uint32_t lineStart = 0;
  std::vector<std::pair<uint32_t, uint8_t>> undo;
  std::vector<std::pair<uint32_t, uint8_t>> prevUndo;  // of the line before
  bool codeFull = false;
  size_t expansionLeft = kExpansionBudget;
  // The checkpoints of this line and the one before, kept from line to line
  // so that taking one reuses their room.
  std::array<Checkpoint, 2> checkpoints;
  int currentCheckpoint = 0;
  bool hasPrevious = false;

  // Text made while compiling a line, kept from line to line for its room.
  std::string lineText;      // the line with its macros applied
  std::string preprocessed;  // the line after "●" and the name brackets
  std::string commandText;   // a command without its tabs
  std::string argumentText;  // a command's arguments without blanks
  std::string upper;         // a text upper-cased to be pooled or looked up
  std::string key;           // its key in the pool's index
  std::string expression;    // an expression upper-cased
};

// --- CP932 text (compile_text.cpp) ---------------------------------------
// Upper-casing is platform::UpperCaseCp932 (platform/files/cp932.h).
// StartsWith(platform::UpperCaseCp932(text), prefix), without making the text.
bool StartsWithUpper(std::string_view text, std::string_view prefix);
// First position >= from of the single-byte `c` outside double-byte
// characters, or npos.
size_t FindChar(std::string_view text, char c, size_t from = 0);
// First position >= from where `pattern` starts on a character boundary.
size_t FindText(std::string_view text, std::string_view pattern, size_t from = 0);
// Prefixes here are a few bytes: compared in place.
inline bool StartsWith(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (text[i] != prefix[i]) return false;
  }
  return true;
}
std::string RemoveChars(std::string_view text, std::string_view chars);
// The same, made in `buffer` when there is anything to remove (the text itself
// otherwise).
std::string_view RemoveChars(std::string_view text, std::string_view chars, std::string* buffer);
// Cuts ";;" and what follows (searching from `from`), then "//" and what
// follows (from `from`) unless the text holds "://"; a head of `text`.
std::string_view CutComments(std::string_view text, size_t from);
// Leading spaces removed, then leading tabs.
std::string_view StripLeading(std::string_view text);

// Leading decimal digits of `text` from `from` (32-bit, wrapping), 0 if none.
int32_t LeadingDecimal(std::string_view text, size_t from);

// --- Emitting (compile.cpp) -----------------------------------------------
void Report(State& s, std::string text);
void EmitByte(State& s, uint8_t v);
void EmitU16(State& s, uint16_t v);
void EmitU32(State& s, uint32_t v);
// Overwrites earlier code (target fields, a previous opcode), logged for undo.
void PatchByte(State& s, uint32_t at, uint8_t v);
void PatchU16(State& s, uint32_t at, uint16_t v);
// Starts an instruction of the current line: `line`, a length placeholder;
// the opcode goes at s.opcodeAt.
void BeginInstruction(State& s);
// Writes the length; an instruction longer than 255 bytes is replaced by a
// placeholder (opcode 0) so that walking by length stays on instruction starts.
void FinishInstruction(State& s);
void EmitStringOrNone(State& s, std::string_view text);
// Appends even when the text is already pooled. A full table (reported)
// gives -1.
int16_t AppendString(State& s, std::string_view text);
// Writes the pool index of `text` (case-insensitive search, first spelling
// kept).
void EmitString(State& s, std::string_view text);
// EmitString of the text upper-cased.
void EmitUpperString(State& s, std::string_view text);
// Reserves a target field for `line`; false when 100 are open already (the
// field then stays 0).
[[nodiscard]] bool AddPendingRef(State& s, int line);

// --- Expressions (compile_expression.cpp) ---------------------------------
// `scratch` (optional) holds the upper-cased text.
void AppendExpression(std::string_view text, std::vector<uint8_t>* out,
                      std::vector<std::string>* messages, std::string* scratch = nullptr);
void EmitExpression(State& s, std::string_view text);
// `var` operand of SELECT, CJMP, WATCH and OBJ.
uint16_t VariableReference(std::string_view text);
// A written number as a transition code.
uint8_t TransitionCode(int32_t n);
// "V takes 0..9999" for a bank letter; empty for a letter of no bank.
std::string BankRangeText(char letter);

// --- Commands (compile_commands.cpp) ----------------------------------------
// A `*` or `@` line: block command or command-table entry.
void CompileCommandLine(State& s, std::string_view line);

}  // namespace orvo::compiler
