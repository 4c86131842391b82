// Command lines: the block commands with their branch scan, and the command
// table, matched by prefix in table order.
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "script/compile_internal.h"

namespace orvo::compiler {
namespace {

// How a command's argument text becomes operands.
enum class Form : uint8_t {
  None,
  Fields,      // one operand per field, by the layout letters below
  Background,  // fx (field 1, default 1), name; an empty name is an error
  Overlay,     // fx (field 1, default 1), name
  Sprites,
  Fx,           // fx of field 0, default 1
  FxNoDefault,  // fx of field 0
  Whole,        // the whole argument text, upper-cased
  WholeCase,    // the whole argument text as written; empty gives -1
  ByteOr255,    // no argument gives 255
  ByteNegative255,
  ByteWhole,  // the whole argument text read as a number
  If,
  Else,
  Loop,
  Cjmp,
  Until,
  Bring,
  Watch,
  Face,
  ObjectVariables,
  Scroll,
  RollMode,
  SetSprites,
  BackgroundAnimation,
  FlagSet,
  FlagSet2,
  Sync,
};

// Layout letters of Form::Fields, one per field from field 0:
//   B byte, S 16-bit, L 32-bit, N name (upper-cased, pooled),
//   T byte 1 for a non-zero number, else 0.
struct Command {
  std::string_view word;  // a trailing blank must be present in the line
  uint8_t opcode;
  Form form;
  std::string_view layout = {};
  int sub = -1;  // a sub-code byte written before the operands
};

constexpr Command kCommands[] = {
    {"BG ", 16, Form::Background},
    {"GRA ", 16, Form::Background},
    {"BGKEEP ", 17, Form::Background},
    {"SPR", 18, Form::Sprites},
    {"CLRS", 19, Form::Fx},
    {"CLRB", 19, Form::Fx},
    {"CV ", 20, Form::Whole},
    {"SE ", 21, Form::Fields, "N"},
    {"SELOOP", 22, Form::Fields, "NB"},
    {"SEOFF", 23, Form::ByteOr255},
    {"XFADE ", 24, Form::None},
    {"MUSIC ", 25, Form::Fields, "S"},
    {"JMP ", 26, Form::Whole, {}, 0},
    {"CHAIN ", 26, Form::Whole, {}, 1},
    {"CALL ", 27, Form::Whole},
    {"GO ", 28, Form::Whole},
    {"IF ", 29, Form::If},
    {"ELSE", 30, Form::Else},
    {"END", 31, Form::None},
    {"RETURN", 31, Form::None},
    {"STOP", 32, Form::None},
    {"SHAKE ", 35, Form::Fields, "BSS"},
    {"WIN_OPEN", 36, Form::Fields, "S"},
    {"WIN_CLOSE", 37, Form::Fields, "S"},
    {"SLEEP ", 38, Form::Fields, "S"},
    {"UNTIL", 39, Form::Until},
    {"GAMEINIT", 40, Form::None},
    {"LOOP", 41, Form::Loop},
    {"BRING ", 43, Form::Bring},
    {"TITLE ", 44, Form::Whole},
    {"SAVECTRL ", 45, Form::Fields, "B"},
    {"MASK", 46, Form::Whole},
    {"MAP", 47, Form::Whole},
    {"DBG_MODE", 48, Form::Fields, "B"},
    {"GAMECLR", 49, Form::None},
    {"EXITGAME", 50, Form::None},
    {"LOAD", 51, Form::Fields, "B"},
    {"CJMP", 52, Form::Cjmp},
    {"SETNAME", 53, Form::Fields, "NB"},
    {"CONFIG", 54, Form::None},
    {"VIEWER ", 55, Form::Fields, "B"},
    {"OVR ", 56, Form::Overlay},
    {"WATCH ", 57, Form::Watch},
    {"OBJ_SET ", 59, Form::Fields, "BNSSB"},
    {"OBJ_DEL ", 60, Form::ByteNegative255},
    {"OBJ_IN ", 61, Form::Fields, "BSSSS", 0},
    {"OBJ_OUT ", 61, Form::Fields, "BSSSS", 1},
    {"OBJ_MOV ", 61, Form::Fields, "BSSSS", 2},
    {"ANIM ", 65, Form::Fields, "N"},
    {"MAINTENANCE", 66, Form::ByteWhole},
    {"BREAK", 67, Form::None},
    {"MAKE_MASK ", 68, Form::ByteWhole},
    {"TW_SET", 69, Form::ByteWhole},
    {"WEB ", 70, Form::WholeCase},
    {"FACE", 71, Form::Face},
    {"VSYNC", 72, Form::None},
    {"OBJ ", 73, Form::ObjectVariables},
    {"SPECIAL", 74, Form::Fields, "B"},
    {"SCROLL ", 75, Form::Scroll},
    {"ROLLMODE ", 76, Form::RollMode},
    {"GRA_ENTRY ", 77, Form::Whole},
    {"GAME", 78, Form::None},
    {"UPDATE", 79, Form::FxNoDefault},
    {"IN_SPR ", 80, Form::Fields, "BSSS"},
    {"OUT_SPR ", 81, Form::Fields, "BSSS"},
    {"MOV_SPR", 82, Form::Fields, "BSSS"},
    {"CLICK", 83, Form::None},
    {"CLS", 84, Form::None},
    {"POS_SPR ", 85, Form::Fields, "BSSS"},
    {"MFADE", 86, Form::Fields, "SN"},
    {"CHAR", 87, Form::Fields, "BNSS"},
    {"DEL_CHAR", 88, Form::ByteNegative255},
    {"MEMCLR", 89, Form::None},
    {"MULTI ", 90, Form::Fields, "N"},
    {"CHG_TW ", 91, Form::Fields, "NSSSSSSSSSS"},
    {"TW_MODE", 92, Form::Fields, "B"},
    {"TRANS_SPR", 93, Form::Fields, "BB"},
    {"ZOOM_SPR", 94, Form::Fields, "BSS"},
    {"DICT", 95, Form::Fields, "S"},
    {"SAVE_THMB", 96, Form::Fields, "N"},
    {"LPSEFO", 97, Form::Fields, "SB"},
    {"BGZOOM", 99, Form::Fields, "SSSS"},
    {"LPSEFI", 100, Form::Fields, "NSB"},
    {"LPSEXF", 101, Form::Fields, "NS"},
    {"READFLAG", 102, Form::Fields, "TLL"},
    {"SEENFLAG", 103, Form::Fields, "TNN"},
    {"SET_SPR", 104, Form::SetSprites},
    {"BG_ANIM", 105, Form::BackgroundAnimation},
    {"BGCV", 106, Form::Whole},
    {"EXIT_KAISO", 107, Form::None},
    {"CALL2 ", 108, Form::Whole},
    {"MANPU ", 109, Form::Fields, "NB"},
    {"SELTREE", 110, Form::Whole},
    {"FLAGSET ", 111, Form::FlagSet},
    {"FLAGSET2 ", 112, Form::FlagSet2},
    {"FULLOPEN", 113, Form::None},
    {"OBJECT", 109, Form::Fields, "NB"},
    {"TITLEMODE ", 115, Form::Fields, "B"},
    {"SYNC", 116, Form::Sync},
};
// The table ends with "EOC" at position 99: a line that matches no entry.
static_assert(std::size(kCommands) == 99);

// One IF line may chain commands with "@"; past this many the rest of the
// line is dropped, which keeps the work per line linear in its length.
constexpr int kMaxChainedCommands = 64;

// The argument text cut into fields once ("," and ":" separate; the text has
// no blanks left).
class Fields {
 public:
  explicit Fields(std::string_view text) : text_(text) {
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
      if (i == text.size() || text[i] == ',' || text[i] == ':') {
        fields_.emplace_back(text.substr(start, i - start));
        start = i + 1;
      }
    }
  }
  std::string_view Text(size_t n) const { return n < fields_.size() ? fields_[n] : ""; }
  bool Empty(size_t n) const { return Text(n).empty(); }
  int32_t Number(size_t n) const { return ParseNumber(Text(n)); }
  // No such field: past the last one, or the empty one after a trailing
  // separator.
  bool Missing(size_t n) const {
    if (text_.empty() || n >= fields_.size()) return true;
    return n + 1 == fields_.size() && fields_[n].empty();
  }
  size_t Count() const { return fields_.size(); }

 private:
  std::string_view text_;
  std::vector<std::string_view> fields_;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void EmitName(State& s, std::string_view name) { EmitString(s, UpperAscii(name)); }

uint8_t FxOrDefault(const Fields& f, size_t n) {
  return f.Empty(n) ? 1 : TransitionCode(f.Number(n));
}

uint8_t FlagBank(std::string_view letter) {
  const std::string u = UpperAscii(letter);
  if (u == "F") return 1;
  if (u == "V") return 2;
  if (u == "S") return 3;
  return 0;  // "E" and anything else
}

void EmitLayout(State& s, const Fields& f, std::string_view layout) {
  for (size_t k = 0; k < layout.size(); ++k) {
    switch (layout[k]) {
      case 'B':
        EmitByte(s, static_cast<uint8_t>(f.Number(k)));
        break;
      case 'S':
        EmitU16(s, static_cast<uint16_t>(f.Number(k)));
        break;
      case 'L':
        EmitU32(s, static_cast<uint32_t>(f.Number(k)));
        break;
      case 'N':
        EmitName(s, f.Text(k));
        break;
      case 'T':
        EmitByte(s, f.Number(k) != 0 ? 1 : 0);
        break;
      default:
        break;
    }
  }
}

// First character of a source line with its tabs removed ("●" reads as "<").
char ScanHead(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && line[i] == '\t') ++i;
  if (i >= line.size()) return '\0';
  if (static_cast<uint8_t>(line[i]) == 0x81) {
    size_t j = i + 1;
    while (j < line.size() && line[j] == '\t') ++j;
    if (j < line.size() && static_cast<uint8_t>(line[j]) == 0x9C) return '<';
  }
  return line[i];
}

// The branch count byte, one target per direct "<" line of the block that
// follows, and the end target (its closing "}").
void ScanBranches(State& s) {
  const std::vector<std::string>& lines = *s.lines;
  const int base = s.depth;
  int scan = base;
  const size_t countAt = s.code.size();
  EmitByte(s, 0);
  int n = 0;
  size_t endLine = lines.size();  // never reached: the reference stays open
  bool kept = true;
  for (size_t i = static_cast<size_t>(s.lineIndex) + 1; i < lines.size(); ++i) {
    const char head = ScanHead(lines[i]);
    if (head == '\0') continue;
    if (head == '<' && scan == base + 1) {
      kept = AddPendingRef(s, static_cast<int>(i)) && kept;
      ++n;
    } else if (head == '{') {
      ++scan;
    } else if (head == '}') {
      --scan;
    }
    if (scan < base + 1) {
      endLine = i;
      break;
    }
  }
  s.code[countAt] = static_cast<uint8_t>(n);
  kept = AddPendingRef(s, static_cast<int>(endLine)) && kept;
  if (!kept) Report(s, std::string(msg::kTooManyBranches));
}

void CompileBlockCommand(State& s, uint8_t opcode, std::string_view operand) {
  s.blocks[s.depth].kind = block::kPlain;
  switch (opcode) {
    case op::kCjmp:
      EmitByte(s, opcode);
      EmitU16(s, VariableReference(operand.empty() ? "S6" : operand));
      break;
    case op::kSelect:
      // The text before the choices stays visible: its page wait goes.
      if (s.autoWait == AutoWait::JustInserted && s.prevInstr >= 0) {
        PatchByte(s, static_cast<uint32_t>(s.prevInstr) + 3, op::kPlaceholder);
        s.autoWait = AutoWait::None;
      }
      EmitByte(s, opcode);
      EmitU16(s, VariableReference(operand));
      break;
    case op::kClickMap:
      EmitByte(s, opcode);
      EmitName(s, operand);
      break;
    default:
      EmitByte(s, opcode);
      break;
  }
  ScanBranches(s);
}

std::string_view After(std::string_view text, size_t n) {
  return n < text.size() ? text.substr(n) : std::string_view{};
}

// Block commands are recognised on the line as it stands, before the table
// removes its tabs.
bool TryBlockCommand(State& s, std::string_view line) {
  const std::string upper = UpperAscii(After(line, 1));
  if (StartsWith(upper, "SELECT")) {
    CompileBlockCommand(s, op::kSelect, After(line, 8));
  } else if (StartsWith(upper, "CLICKMAP")) {
    CompileBlockCommand(s, op::kClickMap, After(line, 10));
  } else if (StartsWith(upper, "SWITCH")) {
    CompileBlockCommand(s, op::kSwitch, {});
  } else if (StartsWith(upper, "CJMP")) {
    CompileBlockCommand(s, op::kCjmp, After(line, 6));
  } else {
    return false;
  }
  return true;
}

// Emits the operands of one table command. For an IF that goes on with "@"
// the rest of the line is returned, to be compiled as the next instruction.
std::optional<std::string> EmitCommand(State& s, const Command& c, std::string_view rawArgs) {
  const std::string argText = RemoveChars(rawArgs, " \t");
  const std::string_view args = argText;
  const Fields f(args);
  EmitByte(s, c.opcode);
  if (c.sub >= 0) EmitByte(s, static_cast<uint8_t>(c.sub));
  switch (c.form) {
    case Form::None:
      break;
    case Form::Fields:
      EmitLayout(s, f, c.layout);
      break;
    case Form::Background:
      if (f.Empty(0)) {
        Report(s, std::string(msg::kBadParameter));
        s.code.resize(s.opcodeAt);
        EmitByte(s, op::kPlaceholder);
        break;
      }
      EmitByte(s, FxOrDefault(f, 1));
      EmitName(s, f.Text(0));
      break;
    case Form::Overlay:
      EmitByte(s, FxOrDefault(f, 1));
      EmitName(s, f.Text(0));
      break;
    case Form::Sprites: {
      uint8_t fx = 1;
      std::vector<std::string_view> names;
      for (size_t k = 0; k < 6 && !f.Empty(k); ++k) {
        if (IsDigit(f.Text(k)[0])) {
          fx = TransitionCode(f.Number(k));
        } else {
          names.push_back(f.Text(k));
        }
      }
      EmitByte(s, fx);
      EmitByte(s, static_cast<uint8_t>(names.size()));
      for (std::string_view name : names) EmitName(s, name);
      break;
    }
    case Form::Fx:
      EmitByte(s, FxOrDefault(f, 0));
      break;
    case Form::FxNoDefault:
      EmitByte(s, TransitionCode(f.Number(0)));
      break;
    case Form::Whole:
      EmitName(s, args);
      break;
    case Form::WholeCase:
      EmitStringOrNone(s, args);
      break;
    case Form::ByteOr255:
      EmitByte(s, args.empty() ? 255 : static_cast<uint8_t>(f.Number(0)));
      break;
    case Form::ByteNegative255:
      EmitByte(s, f.Number(0) < 0 ? 255 : static_cast<uint8_t>(f.Number(0)));
      break;
    case Form::ByteWhole:
      EmitByte(s, static_cast<uint8_t>(ParseNumber(args)));
      break;
    case Form::If: {
      s.blocks[s.depth].kind = block::kCondition;
      EmitExpression(s, args);  // stops at "@" or "!"
      if (const size_t at = FindChar(rawArgs, '@'); at != std::string_view::npos) {
        return std::string(rawArgs.substr(at));
      }
      if (const size_t bang = args.find('!'); bang != std::string_view::npos) {
        FinishInstruction(s);
        BeginInstruction(s);
        EmitByte(s, op::kAssign);
        EmitExpression(s, args.substr(bang + 1));
      }
      break;
    }
    case Form::Else:
      s.blocks[s.depth].kind = block::kCondition;
      break;
    case Form::Loop:
      s.blocks[s.depth].kind = block::kLoop;
      s.blocks[s.depth].loopStart = s.instrStart;
      if (args.empty()) {
        for (uint8_t b : kAlwaysTrue) EmitByte(s, b);
      } else {
        EmitExpression(s, args);
      }
      break;
    case Form::Cjmp:
      s.code.resize(s.opcodeAt);
      CompileBlockCommand(s, op::kCjmp, args);
      break;
    case Form::Until: {
      const std::string u = UpperAscii(args);
      EmitByte(s, u == "CV" ? 1 : u == "SE" ? 2 : u == "BGZ" ? 3 : 0);
      break;
    }
    case Form::Bring: {
      uint8_t speed = 1;
      std::vector<uint8_t> values;
      for (size_t k = 0; k < 4 && !f.Empty(k); ++k) {
        const std::string u = UpperAscii(f.Text(k));
        if (u == "FAST") {
          speed = 0;
        } else if (u == "SLOW") {
          speed = 2;
        } else {
          values.push_back(static_cast<uint8_t>(f.Number(k)));
        }
      }
      EmitByte(s, speed);
      EmitByte(s, static_cast<uint8_t>(values.size()));
      for (uint8_t v : values) EmitByte(s, v);
      break;
    }
    case Form::Watch: {
      const std::string u = UpperAscii(f.Text(0));
      if (u == "ON") {
        EmitByte(s, 255);
      } else if (u == "OFF") {
        EmitByte(s, 254);
      } else if (const auto n = static_cast<uint8_t>(f.Number(0)); n >= 254) {
        // 254 and 255 mean off and on and take no variable; a slot number
        // there would leave the variable to be read as the next instruction.
        Report(s, std::string(msg::kBadParameter));
        s.code.resize(s.opcodeAt);
        EmitByte(s, op::kPlaceholder);
      } else {
        EmitByte(s, n);
        EmitU16(s, VariableReference(f.Text(1)));
      }
      break;
    }
    case Form::Face: {
      const std::string_view t = f.Text(1);
      EmitByte(s, !t.empty() && IsDigit(t[0]) ? static_cast<uint8_t>(f.Number(1)) : 1);
      EmitStringOrNone(s, UpperAscii(f.Text(0)));
      break;
    }
    case Form::ObjectVariables: {
      size_t count = 3;
      while (count < 6 && !f.Empty(count)) ++count;
      EmitByte(s, static_cast<uint8_t>(count));
      for (size_t k = 0; k < count; ++k) EmitU16(s, VariableReference(f.Text(k)));
      break;
    }
    case Form::Scroll:
      EmitName(s, f.Text(0));
      EmitByte(s, static_cast<uint8_t>(f.Number(1)));
      EmitByte(s, f.Empty(2) ? 1 : static_cast<uint8_t>(f.Number(2)));
      break;
    case Form::RollMode: {
      EmitLayout(s, f, "BSS");
      const int32_t step = f.Number(3);
      EmitByte(s, step == 0 ? 40 : static_cast<uint8_t>(step));
      break;
    }
    case Form::SetSprites: {
      const char first = args.empty() ? '\0' : UpperAscii(args.substr(0, 1))[0];
      uint8_t form = 0;
      size_t skip = 0;
      if (first == 'X' || first == 'Y' || first == 'A') {
        form = first == 'X' ? 0 : first == 'Y' ? 1 : 2;
        skip = 2;
      } else if (first == 'R') {
        EmitByte(s, 3);
        break;
      }
      EmitByte(s, form);
      const Fields values(After(args, skip));
      std::vector<uint16_t> list;
      for (size_t k = 0; k < 5 && !values.Missing(k); ++k) {
        list.push_back(values.Empty(k) ? 32767 : static_cast<uint16_t>(values.Number(k)));
      }
      EmitByte(s, static_cast<uint8_t>(list.size()));
      for (uint16_t v : list) EmitU16(s, v);
      break;
    }
    case Form::BackgroundAnimation: {
      std::string_view name = f.Text(0);
      uint8_t flag = 1;
      if (!name.empty() && name[0] == '!') {
        name.remove_prefix(1);
        flag = 0;
      }
      EmitName(s, name);
      EmitByte(s, FxOrDefault(f, 1));
      EmitByte(s, flag);
      break;
    }
    case Form::FlagSet:
      EmitByte(s, FlagBank(f.Text(0)));
      EmitU16(s, static_cast<uint16_t>(f.Number(1)));
      EmitU16(s, static_cast<uint16_t>(f.Number(2)));
      EmitU16(s, static_cast<uint16_t>(f.Number(3)));
      break;
    case Form::FlagSet2: {
      size_t n = 0;
      while (!f.Empty(2 + n)) ++n;
      EmitByte(s, FlagBank(f.Text(0)));
      EmitByte(s, static_cast<uint8_t>(n));
      EmitU16(s, static_cast<uint16_t>(f.Number(1)));
      for (size_t k = 0; k < n; ++k) EmitU16(s, static_cast<uint16_t>(f.Number(2 + k)));
      break;
    }
    case Form::Sync: {
      const int32_t delay = f.Number(0);
      const std::string letter = UpperAscii(f.Text(1));
      uint8_t form = 0;
      if (delay != 0 && !letter.empty()) {
        constexpr std::string_view kLetters = "TBSMFW";
        if (letter.size() == 1 && kLetters.find(letter[0]) != std::string_view::npos) {
          form = static_cast<uint8_t>(kLetters.find(letter[0]) + 1);
        }
      }
      EmitU16(s, static_cast<uint16_t>(delay));
      EmitByte(s, form);
      constexpr std::string_view kOperands[] = {"", "NSS", "NS", "N", "NS", "N", ""};
      const std::string_view layout = kOperands[form];
      for (size_t k = 0; k < layout.size(); ++k) {
        if (layout[k] == 'N') {
          EmitName(s, f.Text(2 + k));
        } else {
          EmitU16(s, static_cast<uint16_t>(f.Number(2 + k)));
        }
      }
      break;
    }
  }
  return std::nullopt;
}

// One command (prefix character included); the continuation of an IF line.
std::optional<std::string> CompileOneCommand(State& s, std::string_view line) {
  if (TryBlockCommand(s, line)) return std::nullopt;
  const std::string text = CutComments(RemoveChars(After(line, 1), "\t"), 0);
  const std::string upper = UpperAscii(text);
  for (const Command& c : kCommands) {
    if (StartsWith(upper, c.word))
      return EmitCommand(s, c, std::string_view(text).substr(c.word.size()));
  }
  Report(s, std::string(msg::kSyntax) + upper);
  EmitByte(s, op::kUnknownCommand);
  EmitU16(s, static_cast<uint16_t>(AppendString(s, line)));
  return std::nullopt;
}

}  // namespace

void CompileCommandLine(State& s, std::string_view line) {
  std::optional<std::string> next = CompileOneCommand(s, line);
  for (int chained = 1; next; ++chained) {
    FinishInstruction(s);
    BeginInstruction(s);
    if (chained >= kMaxChainedCommands) {
      Report(s, std::string(msg::kCommandTooLong));
      EmitByte(s, op::kPlaceholder);
      return;
    }
    const std::string text = std::move(*next);
    next = CompileOneCommand(s, text);
  }
}

}  // namespace orvo::compiler
