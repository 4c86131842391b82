#pragma once
// The opcodes of compiled scripts, defined once: each opcode's name, its
// operand layout and how its step ends when nothing special happens. The
// compiler writes operands by this table, the interpreter's default reader
// reads them by it, and the interpreter checks every handler against it.
//
// Instruction layout: u16 line, u8 length (opcode included), u8 opcode,
// operands.
#include <array>
#include <cstdint>
#include <string_view>

namespace orvo {

namespace Opcode {
enum : uint8_t {
  Placeholder = 0,  // the suppressed automatic wait, a rejected line
  Text = 1,         // message text line
  Remark = 2,       // "#", ";" and "/" lines
  Empty = 3,        // empty line
  PageWait = 4,     // "\" line, or the automatic wait after a text line
  ClickWait = 5,    // "=" line
  Assign = 6,       // "!" line
  Label = 7,        // ":" line
  BlockOpen = 8,    // "{"
  BlockClose = 9,   // "}"
  Choice = 10,      // "<" line: a branch of a branch block
  PlayerName = 12,  // ">$0" .. ">$3"
  Name = 13,        // ">name"
  UnknownCommand = 14,
  Bg = 16,  // BG, GRA
  BgKeep = 17,
  Spr = 18,
  Clrs = 19,  // CLRS, CLRB
  Cv = 20,
  Se = 21,
  SeLoop = 22,
  SeOff = 23,
  XFade = 24,
  Music = 25,
  Jmp = 26,  // JMP (sub-code 0), CHAIN (sub-code 1)
  Call = 27,
  Go = 28,
  If = 29,
  Else = 30,
  End = 31,  // END, RETURN
  Stop = 32,
  Select = 33,
  ClickMap = 34,
  Shake = 35,
  WinOpen = 36,
  WinClose = 37,
  Sleep = 38,
  Until = 39,
  GameInit = 40,
  Loop = 41,
  Switch = 42,
  Bring = 43,
  Title = 44,
  SaveCtrl = 45,
  Mask = 46,
  Map = 47,
  DbgMode = 48,
  GameClr = 49,
  ExitGame = 50,
  Load = 51,
  Cjmp = 52,
  SetName = 53,
  Config = 54,
  Viewer = 55,
  Ovr = 56,
  Watch = 57,
  ObjSet = 59,
  ObjDel = 60,
  ObjIn = 61,  // OBJ_IN (sub-code 0), OBJ_OUT (1), OBJ_MOV (2)
  Anim = 65,
  Maintenance = 66,
  Break = 67,
  MakeMask = 68,
  TwSet = 69,
  Web = 70,
  Face = 71,
  Vsync = 72,
  Obj = 73,
  Special = 74,
  Scroll = 75,
  RollMode = 76,
  GraEntry = 77,
  Game = 78,
  Update = 79,
  InSpr = 80,
  OutSpr = 81,
  MovSpr = 82,
  Click = 83,
  Cls = 84,
  PosSpr = 85,
  MFade = 86,
  Char = 87,
  DelChar = 88,
  MemClr = 89,
  Multi = 90,
  ChgTw = 91,
  TwMode = 92,
  TransSpr = 93,
  ZoomSpr = 94,
  Dict = 95,
  SaveThmb = 96,
  LpSeFo = 97,
  BgZoom = 99,
  LpSeFi = 100,
  LpSeXf = 101,
  ReadFlag = 102,
  SeenFlag = 103,
  SetSpr = 104,
  BgAnim = 105,
  BgCv = 106,
  ExitKaiso = 107,
  Call2 = 108,
  Manpu = 109,  // MANPU, OBJECT
  SelTree = 110,
  FlagSet = 111,
  FlagSet2 = 112,
  FullOpen = 113,
  TitleMode = 115,
  Sync = 116,
};
}  // namespace Opcode

// How a command ends its step; the interpreter finishes it accordingly.
namespace StepEnd {
enum : int {
  Next = 0,        // store the pc; the run loop may go on (one a tick when S10 is set)
  Extra = 1,       // as Next, and extraSteps = 1: the successor runs even past the budget
  Hold = 2,        // as Next, and stopAfterStep = 1: the loop stops after this step
  Stop = 3,        // store the pc; the script stops for this tick
  StopKeepPc = 4,  // the script stops; the handler has placed the slot's pc itself
  HoldStop = 5,    // as Stop, and stopAfterStep = 1
};
}

// Who runs an opcode.
namespace OpcodeKind {
enum : uint8_t {
  Command = 0,  // a handler of the command table
  Core = 1,     // the interpreter itself; the pc ends at the instruction's end
  Flow = 2,     // the interpreter itself; jumps, calls and blocks place the pc
};
}

// Operand letters, one per operand in instruction order:
//   b byte   w word   s short   l long   t str   v var   e expr
//   o target (a code offset)     f fx (transition code)
//   n        a count byte; each upper-case letter after it is that many
//            operands of its lower-case kind ("fnT": fx, n, n x str)
// Operands that depend on a form byte are named by the layout kind, which
// reads on after the letters from the value of the operand read last.
namespace LayoutKind {
enum : uint8_t {
  Plain = 0,
  Watch = 1,        // a var follows unless the byte is 255 (on) or 254 (off)
  SpriteTable = 2,  // forms 0..2 (X, Y, alpha) go on with kSpriteTableValues
  Sync = 3,         // kSyncFormOperands[form]; unknown forms read nothing
};
}

// SET_SPR forms 0..2: n values, 32767 leaving an entry unchanged.
inline constexpr std::string_view kSpriteTableValues = "nS";
inline constexpr uint8_t kLastSpriteTableForm = 2;
// SYNC by form: 1 T name, a, b; 2 B name, a; 3 S name; 4 M name, a; 5 F
// name; 0 and 6 W nothing.
inline constexpr std::array<std::string_view, 7> kSyncFormOperands = {"",   "tww", "tw", "t",
                                                                      "tw", "t",   ""};

struct OpcodeInfo {
  std::string_view name;      // the command word; "" for opcodes never written
  std::string_view operands;  // letters, above
  uint8_t layout = LayoutKind::Plain;
  // The step's end when the command does nothing special; control flow
  // (OpcodeKind::Flow) ends its steps by its own rules.
  uint8_t end = StepEnd::Next;
  uint8_t kind = OpcodeKind::Command;
};

namespace opcode_table {

struct Entry {
  uint8_t opcode;
  OpcodeInfo info;
};

using namespace StepEnd;
using namespace LayoutKind;
using namespace OpcodeKind;

// Endings that depend on operands or state (BG without transition, FACE
// and BGZOOM without duration, UNTIL while skipping, message lines in the
// staff roll) are the handlers' own; the table gives the usual one.
inline constexpr Entry kEntries[] = {
    {Opcode::Placeholder, {"PLACEHOLDER", ""}},
    {Opcode::Text, {"TEXT", "t"}},
    {Opcode::Remark, {"REMARK", "t", Plain, Extra}},
    {Opcode::Empty, {"EMPTY", ""}},
    {Opcode::PageWait, {"PAGE_WAIT", "", Plain, Stop}},
    {Opcode::ClickWait, {"CLICK_WAIT", "", Plain, Stop}},
    {Opcode::Assign, {"ASSIGN", "e", Plain, Next, Core}},
    {Opcode::Label, {"LABEL", "b"}},
    {Opcode::BlockOpen, {"BLOCK_OPEN", "bo", Plain, Next, Flow}},
    {Opcode::BlockClose, {"BLOCK_CLOSE", "bo", Plain, Next, Flow}},
    {Opcode::Choice, {"CHOICE", "te", Plain, Next, Flow}},
    {Opcode::PlayerName, {"PLAYER_NAME", "b"}},
    {Opcode::Name, {"NAME", "t"}},
    {Opcode::UnknownCommand, {"UNKNOWN_COMMAND", "t"}},
    {Opcode::Bg, {"BG", "ft", Plain, HoldStop}},
    {Opcode::BgKeep, {"BGKEEP", "ft", Plain, HoldStop}},
    {Opcode::Spr, {"SPR", "fnT"}},
    {Opcode::Clrs, {"CLRS", "f"}},
    {Opcode::Cv, {"CV", "t"}},
    {Opcode::Se, {"SE", "t"}},
    {Opcode::SeLoop, {"SELOOP", "tb"}},
    {Opcode::SeOff, {"SEOFF", "b"}},
    {Opcode::XFade, {"XFADE", ""}},
    {Opcode::Music, {"MUSIC", "s"}},
    {Opcode::Jmp, {"JMP", "bt", Plain, Next, Flow}},
    {Opcode::Call, {"CALL", "t", Plain, Next, Flow}},
    {Opcode::Go, {"GO", "t", Plain, Next, Flow}},
    {Opcode::If, {"IF", "e", Plain, Next, Core}},
    {Opcode::Else, {"ELSE", "", Plain, Next, Core}},
    {Opcode::End, {"END", "", Plain, Next, Flow}},
    {Opcode::Stop, {"STOP", "", Plain, Stop, Core}},
    {Opcode::Select, {"SELECT", "vnOo", Plain, Next, Flow}},
    {Opcode::ClickMap, {"CLICKMAP", "tnOo", Plain, Next, Flow}},
    {Opcode::Shake, {"SHAKE", "bss"}},
    {Opcode::WinOpen, {"WIN_OPEN", "s", Plain, Stop}},
    {Opcode::WinClose, {"WIN_CLOSE", "s", Plain, Stop}},
    {Opcode::Sleep, {"SLEEP", "s", Plain, Stop}},
    {Opcode::Until, {"UNTIL", "b", Plain, Stop}},
    {Opcode::GameInit, {"GAMEINIT", ""}},
    {Opcode::Loop, {"LOOP", "e", Plain, Next, Core}},
    {Opcode::Switch, {"SWITCH", "nOo", Plain, Next, Flow}},
    {Opcode::Bring, {"BRING", "bnB"}},
    {Opcode::Title, {"TITLE", "t"}},
    {Opcode::SaveCtrl, {"SAVECTRL", "b"}},
    {Opcode::Mask, {"MASK", "t"}},
    {Opcode::Map, {"MAP", "t", Plain, Stop}},
    {Opcode::DbgMode, {"DBG_MODE", "b"}},
    {Opcode::GameClr, {"GAMECLR", "", Plain, Stop}},
    {Opcode::ExitGame, {"EXITGAME", "", Plain, Stop}},
    {Opcode::Load, {"LOAD", "b", Plain, Stop}},
    {Opcode::Cjmp, {"CJMP", "vnOo", Plain, Next, Flow}},
    {Opcode::SetName, {"SETNAME", "tb", Plain, Stop}},
    {Opcode::Config, {"CONFIG", "", Plain, Stop}},
    {Opcode::Viewer, {"VIEWER", "b", Plain, Stop}},
    {Opcode::Ovr, {"OVR", "ft"}},
    {Opcode::Watch, {"WATCH", "b", Watch}},
    {Opcode::ObjSet, {"OBJ_SET", "btssb", Plain, Extra}},
    {Opcode::ObjDel, {"OBJ_DEL", "b", Plain, Extra}},
    {Opcode::ObjIn, {"OBJ_IN", "bbssss"}},
    {Opcode::Anim, {"ANIM", "t", Plain, HoldStop}},
    {Opcode::Maintenance, {"MAINTENANCE", "b", Plain, Stop}},
    {Opcode::Break, {"BREAK", "", Plain, Next, Flow}},
    {Opcode::MakeMask, {"MAKE_MASK", "b"}},
    {Opcode::TwSet, {"TW_SET", "b"}},
    {Opcode::Web, {"WEB", "t", Plain, Stop}},
    {Opcode::Face, {"FACE", "bt"}},
    {Opcode::Vsync, {"VSYNC", "", Plain, HoldStop}},
    {Opcode::Obj, {"OBJ", "nV"}},
    {Opcode::Special, {"SPECIAL", "b", Plain, Stop}},
    {Opcode::Scroll, {"SCROLL", "tbb"}},
    {Opcode::RollMode, {"ROLLMODE", "bssb"}},
    {Opcode::GraEntry, {"GRA_ENTRY", "t"}},
    {Opcode::Game, {"GAME", "", Plain, Stop}},
    {Opcode::Update, {"UPDATE", "f", Plain, Stop}},
    {Opcode::InSpr, {"IN_SPR", "bsss", Plain, Stop}},
    {Opcode::OutSpr, {"OUT_SPR", "bsss", Plain, Stop}},
    {Opcode::MovSpr, {"MOV_SPR", "bsss", Plain, Stop}},
    {Opcode::Click, {"CLICK", "", Plain, Stop}},
    {Opcode::Cls, {"CLS", "", Plain, Stop}},
    {Opcode::PosSpr, {"POS_SPR", "bsss", Plain, Extra}},
    {Opcode::MFade, {"MFADE", "st", Plain, Stop}},
    {Opcode::Char, {"CHAR", "btss", Plain, Extra}},
    {Opcode::DelChar, {"DEL_CHAR", "b", Plain, Extra}},
    {Opcode::MemClr, {"MEMCLR", ""}},
    {Opcode::Multi, {"MULTI", "t"}},
    {Opcode::ChgTw, {"CHG_TW", "tssssssssss"}},
    {Opcode::TwMode, {"TW_MODE", "b"}},
    {Opcode::TransSpr, {"TRANS_SPR", "bb", Plain, Extra}},
    {Opcode::ZoomSpr, {"ZOOM_SPR", "bss", Plain, Extra}},
    {Opcode::Dict, {"DICT", "s"}},
    {Opcode::SaveThmb, {"SAVE_THMB", "t"}},
    {Opcode::LpSeFo, {"LPSEFO", "sb"}},
    {Opcode::BgZoom, {"BGZOOM", "ssss"}},
    {Opcode::LpSeFi, {"LPSEFI", "tsb"}},
    {Opcode::LpSeXf, {"LPSEXF", "ts"}},
    {Opcode::ReadFlag, {"READFLAG", "bll"}},
    {Opcode::SeenFlag, {"SEENFLAG", "btt"}},
    {Opcode::SetSpr, {"SET_SPR", "b", SpriteTable}},
    {Opcode::BgAnim, {"BG_ANIM", "tfb"}},
    {Opcode::BgCv, {"BGCV", "t"}},
    {Opcode::ExitKaiso, {"EXIT_KAISO", ""}},
    {Opcode::Call2, {"CALL2", "t", Plain, Next, Flow}},
    {Opcode::Manpu, {"MANPU", "tb"}},
    {Opcode::SelTree, {"SELTREE", "t", Plain, Stop}},
    {Opcode::FlagSet, {"FLAGSET", "bwww"}},
    {Opcode::FlagSet2, {"FLAGSET2", "bnwS"}},
    {Opcode::FullOpen, {"FULLOPEN", ""}},
    {Opcode::TitleMode, {"TITLEMODE", "b"}},
    {Opcode::Sync, {"SYNC", "wb", Sync}},
};

constexpr std::array<OpcodeInfo, 256> Build() {
  std::array<OpcodeInfo, 256> table{};
  for (const Entry& e : kEntries) table[e.opcode] = e.info;
  return table;
}

constexpr bool EachOpcodeOnce() {
  std::array<bool, 256> seen{};
  for (const Entry& e : kEntries) {
    if (seen[e.opcode]) return false;
    seen[e.opcode] = true;
  }
  return true;
}
static_assert(EachOpcodeOnce());

}  // namespace opcode_table

// Indexed by opcode; opcodes never written have an empty name, no operands
// and end as Next.
inline constexpr std::array<OpcodeInfo, 256> OpcodeTable = opcode_table::Build();

// True for the opcodes the interpreter executes itself.
constexpr bool IsCoreOpcode(int opcode) {
  return OpcodeTable[static_cast<uint8_t>(opcode)].kind != OpcodeKind::Command;
}

}  // namespace orvo
