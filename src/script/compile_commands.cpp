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
  Fields,      // one operand per field, by the opcode's letters in OpcodeTable
  SetOrClear,  // field 0 as a byte, 1 for any non-zero number; the rest as Fields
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

// Form::Fields writes the operands of the opcode's letters in OpcodeTable
// (after the sub-code), one field each from field 0: b a byte, s and w 16
// bits, l 32 bits of the number; t the name (upper-cased, pooled).
struct Command {
  std::string_view word;  // a trailing blank must be present in the line
  uint8_t opcode;
  Form form;
  int sub = -1;  // a sub-code byte written before the operands
};

constexpr Command kCommands[] = {
    {"BG ", Opcode::Bg, Form::Background},
    {"GRA ", Opcode::Bg, Form::Background},
    {"BGKEEP ", Opcode::BgKeep, Form::Background},
    {"SPR", Opcode::Spr, Form::Sprites},
    {"CLRS", Opcode::Clrs, Form::Fx},
    {"CLRB", Opcode::Clrs, Form::Fx},
    {"CV ", Opcode::Cv, Form::Whole},
    {"SE ", Opcode::Se, Form::Fields},
    {"SELOOP", Opcode::SeLoop, Form::Fields},
    {"SEOFF", Opcode::SeOff, Form::ByteOr255},
    {"XFADE ", Opcode::XFade, Form::None},
    {"MUSIC ", Opcode::Music, Form::Fields},
    {"JMP ", Opcode::Jmp, Form::Whole, 0},
    {"CHAIN ", Opcode::Jmp, Form::Whole, 1},
    {"CALL ", Opcode::Call, Form::Whole},
    {"GO ", Opcode::Go, Form::Whole},
    {"IF ", Opcode::If, Form::If},
    {"ELSE", Opcode::Else, Form::Else},
    {"END", Opcode::End, Form::None},
    {"RETURN", Opcode::End, Form::None},
    {"STOP", Opcode::Stop, Form::None},
    {"SHAKE ", Opcode::Shake, Form::Fields},
    {"WIN_OPEN", Opcode::WinOpen, Form::Fields},
    {"WIN_CLOSE", Opcode::WinClose, Form::Fields},
    {"SLEEP ", Opcode::Sleep, Form::Fields},
    {"UNTIL", Opcode::Until, Form::Until},
    {"GAMEINIT", Opcode::GameInit, Form::None},
    {"LOOP", Opcode::Loop, Form::Loop},
    {"BRING ", Opcode::Bring, Form::Bring},
    {"TITLE ", Opcode::Title, Form::Whole},
    {"SAVECTRL ", Opcode::SaveCtrl, Form::Fields},
    {"MASK", Opcode::Mask, Form::Whole},
    {"MAP", Opcode::Map, Form::Whole},
    {"DBG_MODE", Opcode::DbgMode, Form::Fields},
    {"GAMECLR", Opcode::GameClr, Form::None},
    {"EXITGAME", Opcode::ExitGame, Form::None},
    {"LOAD", Opcode::Load, Form::Fields},
    {"CJMP", Opcode::Cjmp, Form::Cjmp},
    {"SETNAME", Opcode::SetName, Form::Fields},
    {"CONFIG", Opcode::Config, Form::None},
    {"VIEWER ", Opcode::Viewer, Form::Fields},
    {"OVR ", Opcode::Ovr, Form::Overlay},
    {"WATCH ", Opcode::Watch, Form::Watch},
    {"OBJ_SET ", Opcode::ObjSet, Form::Fields},
    {"OBJ_DEL ", Opcode::ObjDel, Form::ByteNegative255},
    {"OBJ_IN ", Opcode::ObjIn, Form::Fields, 0},
    {"OBJ_OUT ", Opcode::ObjIn, Form::Fields, 1},
    {"OBJ_MOV ", Opcode::ObjIn, Form::Fields, 2},
    {"ANIM ", Opcode::Anim, Form::Fields},
    {"MAINTENANCE", Opcode::Maintenance, Form::ByteWhole},
    {"BREAK", Opcode::Break, Form::None},
    {"MAKE_MASK ", Opcode::MakeMask, Form::ByteWhole},
    {"TW_SET", Opcode::TwSet, Form::ByteWhole},
    {"WEB ", Opcode::Web, Form::WholeCase},
    {"FACE", Opcode::Face, Form::Face},
    {"VSYNC", Opcode::Vsync, Form::None},
    {"OBJ ", Opcode::Obj, Form::ObjectVariables},
    {"SPECIAL", Opcode::Special, Form::Fields},
    {"SCROLL ", Opcode::Scroll, Form::Scroll},
    {"ROLLMODE ", Opcode::RollMode, Form::RollMode},
    {"GRA_ENTRY ", Opcode::GraEntry, Form::Whole},
    {"GAME", Opcode::Game, Form::None},
    {"UPDATE", Opcode::Update, Form::FxNoDefault},
    {"IN_SPR ", Opcode::InSpr, Form::Fields},
    {"OUT_SPR ", Opcode::OutSpr, Form::Fields},
    {"MOV_SPR", Opcode::MovSpr, Form::Fields},
    {"CLICK", Opcode::Click, Form::None},
    {"CLS", Opcode::Cls, Form::None},
    {"POS_SPR ", Opcode::PosSpr, Form::Fields},
    {"MFADE", Opcode::MFade, Form::Fields},
    {"CHAR", Opcode::Char, Form::Fields},
    {"DEL_CHAR", Opcode::DelChar, Form::ByteNegative255},
    {"MEMCLR", Opcode::MemClr, Form::None},
    {"MULTI ", Opcode::Multi, Form::Fields},
    {"CHG_TW ", Opcode::ChgTw, Form::Fields},
    {"TW_MODE", Opcode::TwMode, Form::Fields},
    {"TRANS_SPR", Opcode::TransSpr, Form::Fields},
    {"ZOOM_SPR", Opcode::ZoomSpr, Form::Fields},
    {"DICT", Opcode::Dict, Form::Fields},
    {"SAVE_THMB", Opcode::SaveThmb, Form::Fields},
    {"LPSEFO", Opcode::LpSeFo, Form::Fields},
    {"BGZOOM", Opcode::BgZoom, Form::Fields},
    {"LPSEFI", Opcode::LpSeFi, Form::Fields},
    {"LPSEXF", Opcode::LpSeXf, Form::Fields},
    {"READFLAG", Opcode::ReadFlag, Form::SetOrClear},
    {"SEENFLAG", Opcode::SeenFlag, Form::SetOrClear},
    {"SET_SPR", Opcode::SetSpr, Form::SetSprites},
    {"BG_ANIM", Opcode::BgAnim, Form::BackgroundAnimation},
    {"BGCV", Opcode::BgCv, Form::Whole},
    {"EXIT_KAISO", Opcode::ExitKaiso, Form::None},
    {"CALL2 ", Opcode::Call2, Form::Whole},
    {"MANPU ", Opcode::Manpu, Form::Fields},
    {"SELTREE", Opcode::SelTree, Form::Whole},
    {"FLAGSET ", Opcode::FlagSet, Form::FlagSet},
    {"FLAGSET2 ", Opcode::FlagSet2, Form::FlagSet2},
    {"FULLOPEN", Opcode::FullOpen, Form::None},
    {"OBJECT", Opcode::Manpu, Form::Fields},
    {"TITLEMODE ", Opcode::TitleMode, Form::Fields},
    {"SYNC", Opcode::Sync, Form::Sync},
};
// The table ends with "EOC" at position 99: a line that matches no entry.
static_assert(std::size(kCommands) == 99);

// The letters Form::Fields writes from fields, after a sub-code byte.
constexpr std::string_view FieldLetters(const Command& c) {
  std::string_view letters = OpcodeTable[c.opcode].operands;
  if (c.sub >= 0) letters.remove_prefix(1);
  if (c.form == Form::SetOrClear) letters.remove_prefix(1);
  return letters;
}

constexpr bool FieldFormsFitTheirLayouts() {
  for (const Command& c : kCommands) {
    const std::string_view layout = OpcodeTable[c.opcode].operands;
    if (c.sub >= 0 && (layout.empty() || layout[0] != 'b')) return false;
    if (c.form != Form::Fields && c.form != Form::SetOrClear) continue;
    if (OpcodeTable[c.opcode].layout != LayoutKind::Plain) return false;
    for (const char letter : FieldLetters(c)) {
      if (std::string_view("bswlt").find(letter) == std::string_view::npos) return false;
    }
  }
  return true;
}
static_assert(FieldFormsFitTheirLayouts());

// One IF line may chain commands with "@"; past this many the rest of the
// line is dropped, which keeps the work per line linear in its length.
constexpr int kMaxChainedCommands = 64;

// The argument text cut into fields once ("," and ":" separate; the text has
// no blanks left). The first fields are kept in place, the rest beside.
class Fields {
 public:
  explicit Fields(std::string_view text) : text_(text) {
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
      if (i == text.size() || text[i] == ',' || text[i] == ':') {
        Add(text.substr(start, i - start));
        start = i + 1;
      }
    }
  }
  std::string_view Text(size_t n) const {
    if (n >= count_) return "";
    return n < kInPlace ? first_[n] : more_[n - kInPlace];
  }
  bool Empty(size_t n) const { return Text(n).empty(); }
  int32_t Number(size_t n) const { return ParseNumber(Text(n)); }
  // No such field: past the last one, or the empty one after a trailing
  // separator.
  bool Missing(size_t n) const {
    if (text_.empty() || n >= count_) return true;
    return n + 1 == count_ && Text(n).empty();
  }
  size_t Count() const { return count_; }

 private:
  static constexpr size_t kInPlace = 16;

  void Add(std::string_view field) {
    if (count_ < kInPlace) {
      first_[count_] = field;
    } else {
      more_.push_back(field);
    }
    ++count_;
  }

  std::string_view text_;
  std::array<std::string_view, kInPlace> first_{};
  std::vector<std::string_view> more_;
  size_t count_ = 0;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void EmitName(State& s, std::string_view name) { EmitUpperString(s, name); }

uint8_t FxOrDefault(const Fields& f, size_t n) {
  return f.Empty(n) ? 1 : TransitionCode(f.Number(n));
}

uint8_t FlagBank(std::string_view letter) {
  const std::string u = platform::UpperCaseCp932(letter);
  if (u == "F") return 1;
  if (u == "V") return 2;
  if (u == "S") return 3;
  return 0;  // "E" and anything else
}

// One operand per letter (b, s, w, l, t) from field `first` on.
void EmitLayout(State& s, const Fields& f, std::string_view letters, size_t first = 0) {
  for (size_t k = 0; k < letters.size(); ++k) {
    const size_t field = first + k;
    switch (letters[k]) {
      case 'b':
        EmitByte(s, static_cast<uint8_t>(f.Number(field)));
        break;
      case 's':
      case 'w':
        EmitU16(s, static_cast<uint16_t>(f.Number(field)));
        break;
      case 'l':
        EmitU32(s, static_cast<uint32_t>(f.Number(field)));
        break;
      case 't':
        EmitName(s, f.Text(field));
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
  const std::vector<std::string_view>& lines = *s.lines;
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
    case Opcode::Cjmp:
      EmitByte(s, opcode);
      EmitU16(s, VariableReference(operand.empty() ? "S6" : operand));
      break;
    case Opcode::Select:
      // The text before the choices stays visible: its page wait goes.
      if (s.autoWait == AutoWait::JustInserted && s.prevInstr >= 0) {
        PatchByte(s, static_cast<uint32_t>(s.prevInstr) + 3, Opcode::Placeholder);
        s.autoWait = AutoWait::None;
      }
      EmitByte(s, opcode);
      EmitU16(s, VariableReference(operand));
      break;
    case Opcode::ClickMap:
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
  const std::string_view word = After(line, 1);
  if (StartsWithUpper(word, "SELECT")) {
    CompileBlockCommand(s, Opcode::Select, After(line, 8));
  } else if (StartsWithUpper(word, "CLICKMAP")) {
    CompileBlockCommand(s, Opcode::ClickMap, After(line, 10));
  } else if (StartsWithUpper(word, "SWITCH")) {
    CompileBlockCommand(s, Opcode::Switch, {});
  } else if (StartsWithUpper(word, "CJMP")) {
    CompileBlockCommand(s, Opcode::Cjmp, After(line, 6));
  } else {
    return false;
  }
  return true;
}

// Emits the operands of one table command. For an IF that goes on with "@"
// the rest of the line is returned, to be compiled as the next instruction.
std::optional<std::string> EmitCommand(State& s, const Command& c, std::string_view rawArgs) {
  const std::string_view args = RemoveChars(rawArgs, " \t", &s.argumentText);
  const Fields f(args);
  EmitByte(s, c.opcode);
  if (c.sub >= 0) EmitByte(s, static_cast<uint8_t>(c.sub));
  switch (c.form) {
    case Form::None:
      break;
    case Form::Fields:
      EmitLayout(s, f, FieldLetters(c));
      break;
    case Form::SetOrClear:
      EmitByte(s, f.Number(0) != 0 ? 1 : 0);
      EmitLayout(s, f, FieldLetters(c), 1);
      break;
    case Form::Background:
      if (f.Empty(0)) {
        Report(s, std::string(msg::kBadParameter));
        s.code.resize(s.opcodeAt);
        EmitByte(s, Opcode::Placeholder);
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
      // Up to the first field not written at all; an empty field between
      // separators is an empty name, whose slot draws nothing.
      uint8_t fx = 1;
      std::vector<std::string_view> names;
      for (size_t k = 0; k < 6 && !f.Missing(k); ++k) {
        const std::string_view field = f.Text(k);
        if (!field.empty() && IsDigit(field[0])) {
          fx = TransitionCode(f.Number(k));
        } else {
          names.push_back(field);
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
        EmitByte(s, Opcode::Assign);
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
      CompileBlockCommand(s, Opcode::Cjmp, args);
      break;
    case Form::Until: {
      const std::string u = platform::UpperCaseCp932(args);
      EmitByte(s, u == "CV" ? 1 : u == "SE" ? 2 : u == "BGZ" ? 3 : 0);
      break;
    }
    case Form::Bring: {
      uint8_t speed = 1;
      std::vector<uint8_t> values;
      for (size_t k = 0; k < 4 && !f.Empty(k); ++k) {
        const std::string u = platform::UpperCaseCp932(f.Text(k));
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
      const std::string u = platform::UpperCaseCp932(f.Text(0));
      if (u == "ON") {
        EmitByte(s, 255);
      } else if (u == "OFF") {
        EmitByte(s, 254);
      } else if (const auto n = static_cast<uint8_t>(f.Number(0)); n >= 254) {
        // 254 and 255 mean off and on and take no variable; a slot number
        // there would leave the variable to be read as the next instruction.
        Report(s, std::string(msg::kBadParameter));
        s.code.resize(s.opcodeAt);
        EmitByte(s, Opcode::Placeholder);
      } else {
        EmitByte(s, n);
        EmitU16(s, VariableReference(f.Text(1)));
      }
      break;
    }
    case Form::Face: {
      const std::string_view t = f.Text(1);
      EmitByte(s, !t.empty() && IsDigit(t[0]) ? static_cast<uint8_t>(f.Number(1)) : 1);
      EmitStringOrNone(s, platform::UpperCaseCp932(f.Text(0)));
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
      EmitLayout(s, f, "bss");
      const int32_t step = f.Number(3);
      EmitByte(s, step == 0 ? 40 : static_cast<uint8_t>(step));
      break;
    }
    case Form::SetSprites: {
      const char first = args.empty() ? '\0' : platform::UpperCaseCp932(args.substr(0, 1))[0];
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
      const std::string letter = platform::UpperCaseCp932(f.Text(1));
      uint8_t form = 0;
      if (delay != 0 && !letter.empty()) {
        constexpr std::string_view kLetters = "TBSMFW";
        if (letter.size() == 1 && kLetters.find(letter[0]) != std::string_view::npos) {
          form = static_cast<uint8_t>(kLetters.find(letter[0]) + 1);
        }
      }
      EmitU16(s, static_cast<uint16_t>(delay));
      EmitByte(s, form);
      EmitLayout(s, f, kSyncFormOperands[form], 2);
      break;
    }
  }
  return std::nullopt;
}

// The entries of kCommands by the first letter of their word, in table order:
// a line is matched against those of its own first letter only.
const std::array<std::vector<uint8_t>, 26>& CommandsByLetter() {
  static const std::array<std::vector<uint8_t>, 26> table = [] {
    std::array<std::vector<uint8_t>, 26> byLetter;
    for (size_t i = 0; i < std::size(kCommands); ++i) {
      byLetter[static_cast<size_t>(kCommands[i].word[0] - 'A')].push_back(static_cast<uint8_t>(i));
    }
    return byLetter;
  }();
  return table;
}

constexpr bool EveryWordBeginsWithALetter() {
  for (const Command& c : kCommands) {
    if (c.word.empty() || c.word[0] < 'A' || c.word[0] > 'Z') return false;
  }
  return true;
}
static_assert(EveryWordBeginsWithALetter());

void NoteCommand(State& s, int entry, uint8_t opcode, std::string_view text,
                 std::string_view arguments) {
  if (!s.commands) return;
  std::string buffer;
  s.commands->push_back({s.lineIndex, entry, opcode, std::string(text),
                         std::string(RemoveChars(arguments, " \t", &buffer))});
}

// One command (prefix character included); the continuation of an IF line.
std::optional<std::string> CompileOneCommand(State& s, std::string_view line) {
  const size_t blockAt = s.code.size();
  if (TryBlockCommand(s, line)) {
    if (s.commands && blockAt < s.code.size()) {
      const std::string_view text = After(line, 1);
      NoteCommand(s, -1, s.code[blockAt], text, {});
    }
    return std::nullopt;
  }
  const std::string_view text = CutComments(RemoveChars(After(line, 1), "\t", &s.commandText), 0);
  const char first = text.empty() ? '\0' : static_cast<char>(text[0] & ~0x20);  // a-z as A-Z
  if (first >= 'A' && first <= 'Z') {
    for (const uint8_t i : CommandsByLetter()[static_cast<size_t>(first - 'A')]) {
      const Command& c = kCommands[i];
      if (StartsWithUpper(text, c.word)) {
        NoteCommand(s, i, c.opcode, text, text.substr(c.word.size()));
        return EmitCommand(s, c, text.substr(c.word.size()));
      }
    }
  }
  NoteCommand(s, -1, Opcode::UnknownCommand, text, {});
  Report(s, std::string(msg::kSyntax) + platform::UpperCaseCp932(text));
  EmitByte(s, Opcode::UnknownCommand);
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
      EmitByte(s, Opcode::Placeholder);
      return;
    }
    const std::string text = std::move(*next);
    next = CompileOneCommand(s, text);
  }
}

}  // namespace orvo::compiler

namespace orvo {

std::vector<CommandEntry> CommandEntries() {
  std::vector<CommandEntry> entries;
  using compiler::Form;
  for (const compiler::Command& c : compiler::kCommands) {
    std::string_view fields;
    if (c.form == Form::Fields || c.form == Form::SetOrClear) {
      // SetOrClear reads field 0 as its byte, the layout's first letter.
      fields = OpcodeTable[c.opcode].operands;
      if (c.sub >= 0) fields.remove_prefix(1);
    }
    entries.push_back({c.word, c.opcode, fields});
  }
  return entries;
}

}  // namespace orvo
