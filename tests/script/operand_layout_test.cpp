// The opcode table against the compiler and the interpreter: every command
// form compiles to instructions that the default reader reads to their exact
// end, and a handler that does not end there is reported.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "script/compile.h"
#include "script/image/opcodes.h"
#include "script/interpreter_asm.h"

namespace orvo::test {
namespace {

// Every entry of the command table with representative arguments, each
// argument form (defaults, empty and missing fields, sub-codes, form
// letters) and the block commands with their blocks.
const char* const kCommandSources[] = {
    "@BG ROOM,5",
    "@BG ROOM",
    "@BG ,3",  // no name: a placeholder
    "@GRA PIC,1000",
    "@BGKEEP PIC,0",
    "@SPR A,B,3",
    "@SPR A,,C,2",
    "@SPR 5",
    "@SPR",
    "@CLRS",
    "@CLRB 300",
    "@CV ABC 01",
    "@SE BOOM",
    "@SELOOP RAIN,2",
    "@SEOFF",
    "@SEOFF 3",
    "@XFADE 1",
    "@MUSIC -5",
    "@JMP NEXT:TOP",
    "@CHAIN NEXT",
    "@CALL SUB",
    "@GO TOP",
    "@IF V1=1",
    "@IF V1=1 @JMP NEXT",
    "@IF V1=1 !V2=3",
    "@ELSE",
    "@END",
    "@RETURN",
    "@STOP",
    "@SHAKE 1,8,200",
    "@WIN_OPEN 300",
    "@WIN_CLOSE 300",
    "@SLEEP 16",
    "@UNTIL CV",
    "@UNTIL",
    "@GAMEINIT",
    "@LOOP\n{\n@BREAK\n}",
    "@LOOP V1<3\n{\n!V1=V1+1\n}",
    "@BRING FAST,1,2",
    "@BRING",
    "@TITLE CHAPTER",
    "@SAVECTRL 1",
    "@MASK RULE",
    "@MAP BATTLE",
    "@DBG_MODE 1",
    "@GAMECLR",
    "@EXITGAME",
    "@LOAD 3",
    "@C\tJMP V1\n{\n<\n<\n}",  // the table's CJMP entry: the tab hides the block word
    "@SETNAME TARO,1",
    "@CONFIG",
    "@VIEWER 2",
    "@OVR PIC,2",
    "@WATCH ON",
    "@WATCH OFF",
    "@WATCH 3,V10",
    "@WATCH 3,7",
    "@WATCH 255,V1",  // a slot that means "on": a placeholder
    "@OBJ_SET 1,OBJ,10,20,2",
    "@OBJ_DEL -1",
    "@OBJ_IN 1,2,3,4,5",
    "@OBJ_OUT 1,2,3,4,5",
    "@OBJ_MOV 1,2,3",
    "@ANIM OP.MPG",
    "@MAINTENANCE 2",
    "@BREAK",
    "@MAKE_MASK 3",
    "@TW_SET 1",
    "@WEB http://example.org/",
    "@WEB ",
    "@FACE F1,0",
    "@FACE",
    "@VSYNC",
    "@OBJ V1,V2,V3",
    "@OBJ V1,V2,V3,4,S5,G6",
    "@SPECIAL 1",
    "@SCROLL PIC,1",
    "@ROLLMODE 1,2,3",
    "@GRA_ENTRY CG01",
    "@GAME",
    "@UPDATE 300",
    "@UPDATE",
    "@IN_SPR 1,500,100",
    "@OUT_SPR 1,500,100,5",
    "@MOV_SPR 1,0,1,2",
    "@CLICK",
    "@CLS",
    "@POS_SPR 2,1,2,3",
    "@MFADE 500,RULE",
    "@CHAR 1,A,10,20",
    "@DEL_CHAR 3",
    "@MEMCLR",
    "@MULTI SND",
    "@CHG_TW WIN,1,2,3,4,5,6,7,8,9,10",
    "@TW_MODE 1",
    "@TRANS_SPR 1,128",
    "@ZOOM_SPR 1,150,0",
    "@DICT 3",
    "@SAVE_THMB TH",
    "@LPSEFO 10,1",
    "@BGZOOM 200,100,320,240",
    "@LPSEFI RAIN,1,10",
    "@LPSEXF RAIN,10",
    "@READFLAG 1,100,200",
    "@SEENFLAG 1,CG01,CG09",
    "@SET_SPR X,100,,300",
    "@SET_SPR Y,1",
    "@SET_SPR A,255,128,",
    "@SET_SPR R",
    "@SET_SPR 10,20",
    "@BG_ANIM !ANI,3",
    "@BGCV VOICE",
    "@EXIT_KAISO",
    "@CALL2 SUB:L",
    "@MANPU SWEAT,1",
    "@SELTREE TREE",
    "@FLAGSET E,1,5,1",
    "@FLAGSET2 V,10,0,5",
    "@FLAGSET2 S,10",
    "@FULLOPEN",
    "@OBJECT BIRD,2",
    "@TITLEMODE 1",
    "@SYNC 100,T,A,1,2",
    "@SYNC 100,B,BG,3",
    "@SYNC 100,S,SND",
    "@SYNC 100,M,SWEAT,1",
    "@SYNC 100,F,F1",
    "@SYNC 100,W",
    "@SYNC 0,T,A",
    "@SYNC 100,X",
    "@SYNC 100",
    "@NOSUCH 1",
    "@SELECT\n{\n<YES\n@SE A\n<(V1=1)NO\n}",
    "@SELECT V3\n{\n<A\n}",
    "@CLICKMAP MAP01\n{\n<1\n<2\n}",
    "@SWITCH\n{\n<(V1=1)\n<\n}",
    "@CJMP\n{\n<\n}",
};

// Gives the tests a reader placed on compiled code, so that operands can be read without running a
// step.
class OperandLayout : public InterpreterTest {
 protected:
  // The reader on the instruction at `offset` of slot 0, on its first operand.
  static OperandReader ReaderAt(uint32_t offset) {
    OperandReader r;
    r.slot = &ScriptSlots[0];
    r.start = offset;
    // An instruction starts with a four-byte head: its length is at offset 2 and its opcode at
    // offset 3, so the operands begin at offset 4.
    r.length = r.slot->code[offset + 2];
    r.opcode = r.slot->code[offset + 3];
    r.pc = offset + 4;
    return r;
  }
};

// Each source is compiled, unpacked into slot 0 and walked from one instruction to the next. The
// compiler, the default reader and the command table must agree on every length, or the walk fails
// at the first instruction where they differ.
TEST_F(OperandLayout, EveryCommandFormIsReadToItsInstructionEnd) {
  for (const char* source : kCommandSources) {
    // Adds the source text to each failure below, since all forms share one test body.
    SCOPED_TRACE(source);
    const CompileResult compiled = CompileScript("T", source, {}, {});
    std::string error;
    ASSERT_TRUE(UnpackImage(compiled.image, ScriptSlots[0], &error)) << error;
    const ScriptSlot& slot = ScriptSlots[0];
    uint32_t offset = 0;
    // The last byte of the code is not an instruction, so the walk ends when one byte is left.
    // With a single instruction of 7 bytes and a code size of 8, it stops at offset 7.
    while (offset + 1 < slot.codeSize) {
      // ReaderAt reads up to offset + 3, so a whole head must fit before it is called. This has to
      // be an ASSERT, because going on would read past the code.
      ASSERT_LE(offset + 4, slot.codeSize);
      OperandReader r = ReaderAt(offset);
      const std::string name(OpcodeTable[r.opcode].name);
      EXPECT_FALSE(name.empty()) << "opcode " << int{r.opcode} << " is never written";
      ReadOperands(r);
      EXPECT_FALSE(r.truncated) << name;
      EXPECT_EQ(r.pc, r.InstructionEnd()) << name;
      // Core opcodes are left out here and checked by ReadOperands alone. The others are read a
      // second time through their table entry, with a fresh reader, because r already stands at
      // the end.
      if (!IsCoreOpcode(r.opcode)) {
        OperandReader skip = ReaderAt(offset);
        CommandTable[skip.opcode](skip);
        EXPECT_EQ(skip.pc, skip.InstructionEnd()) << name << " through the command table";
      }
      // The walk moves on by the length stored in the instruction and not by where the reader
      // stopped, so one misread command does not spoil the checks of those after it.
      offset = r.InstructionEnd();
    }
    // Exactly one byte must remain; a wrong length in the last instruction would leave more or
    // overshoot the code.
    EXPECT_EQ(offset + 1, slot.codeSize);
    EXPECT_TRUE(ScriptErrors().empty());
    // The reports are global, so they are cleared to keep one source's error from failing the
    // sources after it.
    ClearScriptErrors();
  }
}

// Guards the list above: a command added to the table without a source there fails here by name.
TEST(OperandLayoutCases, CoverEveryEntryOfTheCommandTable) {
  const std::vector<CommandEntry> entries = CommandEntries();
  std::vector<bool> covered(entries.size());
  for (const char* source : kCommandSources) {
    // Only the first line names the command, so the block under it is cut off.
    std::string line(source, std::find(source, source + std::strlen(source), '\n'));
    // Without the tab, "@C\tJMP V1" reads "@CJMP V1" and counts for the CJMP entry.
    std::erase(line, '\t');
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char can hold.
    for (char& c : line) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (size_t i = 0; i < entries.size(); ++i) {
      // The @ is dropped and the first entry that is a prefix of the rest takes the source. Order
      // matters: if CALL stood before CALL2 in the table, "@CALL2 SUB:L" would count for CALL and
      // CALL2 would be listed as missing.
      if (line.substr(1).starts_with(entries[i].word)) {
        covered[i] = true;
        break;
      }
    }
  }
  for (size_t i = 0; i < entries.size(); ++i)
    EXPECT_TRUE(covered[i]) << "no case for \"" << entries[i].word << "\"";
}

// A handler that reads fewer or more operands than its instruction holds.
struct MisreadCase {
  // The report holds only the start of the message; the test adds the script name and line before
  // it and the command name after it.
  const char* name;
  CommandHandler handler;
  std::string_view report;  // CP932 head of the report, empty for none
};
// GoogleTest finds this function by its name and prints the case name with a failure, instead of
// the bytes of the struct.
void PrintTo(const MisreadCase& c, std::ostream* os) { *os << c.name; }

class MisreadOperands : public InterpreterTest,
                        public ::testing::WithParamInterface<MisreadCase> {};

// Bg gets three operand bytes here: one for Fx and two for the string. Whatever the handler reads,
// pc must be at the next instruction after the step, and the assignment there must still run.
TEST_P(MisreadOperands, IsReportedByNameAndTheScriptGoesOnAtTheNextInstruction) {
  const MisreadCase& c = GetParam();
  CommandTable[Opcode::Bg] = c.handler;
  Assembler a;
  const Bytes room = a.StrOperand("ROOM");
  a.Ins(Opcode::Bg, {0, room[0], room[1]});
  const uint32_t next = a.Assign(Expr().Var(V(1)).Tok(T::Eq).Num(1));
  a.Stop();
  Start(a);
  Step();
  EXPECT_EQ(ScriptSlots[0].pc, next);
  RunUntilStop();
  EXPECT_EQ(Var(V(1)), 1);
  if (c.report.empty()) {
    EXPECT_TRUE(ScriptErrors().empty());
  } else {
    // The size is asserted before the element is used, and it also shows that one misread gives
    // one report and not several.
    ASSERT_EQ(ScriptErrors().size(), 1u);
    EXPECT_EQ(ScriptErrors()[0], "MAIN.S(0): " + std::string(c.report) + "BG");
  }
}

INSTANTIATE_TEST_SUITE_P(Handlers, MisreadOperands,
                         ::testing::Values(MisreadCase{"ReadsAll",
                                                       [](OperandReader& r) {
                                                         r.Fx();
                                                         r.Str();
                                                         return static_cast<int>(StepEnd::Next);
                                                       },
                                                       ""},
                                           MisreadCase{"LeavesTheName",
                                                       [](OperandReader& r) {
                                                         // Reads one of the three bytes, so two are left
                                                         // over.
                                                         r.Fx();
                                                         return static_cast<int>(StepEnd::Next);
                                                       },
                                                       ScriptMessage::kOperandsLeft},
                                           MisreadCase{"ReadsIntoTheNextInstruction",
                                                       [](OperandReader& r) {
                                                         r.Fx();
                                                         r.Str();
                                                         // Fx and Str use up the three bytes, and this word
                                                         // takes two more from the next instruction. The
                                                         // script still goes on at that instruction's start.
                                                         r.Word();
                                                         return static_cast<int>(StepEnd::Extra);
                                                       },
                                                       ScriptMessage::kOperandsPassed},
                                           MisreadCase{"PlacesThePcItself",
                                                       [](OperandReader& r) {
                                                         // The handler reads nothing but sets the slot's pc
                                                         // itself and returns StopKeepPc, so the check for
                                                         // left-over operands does not apply and no report is
                                                         // made.
                                                         r.slot->pc = r.InstructionEnd();
                                                         return static_cast<int>(
                                                             StepEnd::StopKeepPc);
                                                       },
                                                       ""}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace orvo::test
