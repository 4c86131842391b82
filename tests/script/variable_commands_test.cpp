// FLAGSET, FLAGSET2, READFLAG, SEENFLAG, DBG_MODE and WATCH.
#include "script/variable_commands.h"

#include "script/interpreter_asm.h"
#include "state/debug/debug_state.h"
#include "state/save/save_state.h"

namespace orvo {
namespace {

using test::Assembler;
using test::Bytes;

// Builds a 16-bit operand with its low byte first and drops the higher bits. 60000 is 0xEA60 and
// gives 60 EA; a negative value keeps its two's complement form, so -3 gives FD FF.
Bytes Word(uint32_t v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Stands outside the fixture so that the upcall, a lambda without captures, can count in it. SetUp
// sets it back to 0 for each test.
int writeGlobals = 0;

class VariableCommands : public test::InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    // The base set-up goes first, so that nothing it resets can undo the handlers installed here.
    InstallVariableCommands();
    writeGlobals = 0;
    ScriptUpcalls.writeGlobal = [] { ++writeGlobals; };
  }
  // Runs one instruction; the step must end as Next.
  void RunOne(uint8_t opcode, const Bytes& operands) {
    // The assignment to V9999 is never run. It only gives the offset where pc must stand after the
    // instruction under test.
    Assembler a;
    a.Ins(opcode, operands);
    const uint32_t next = a.Assign(test::Expr().Var(test::V(9999)).Tok(test::T::Eq).Num(0));
    Start(a);
    EXPECT_EQ(ExecuteInstruction(), 0);
    EXPECT_EQ(ScriptSlots[0].pc, next);
  }
};

// The value of entry i of a flag bank by its FLAGSET number.
int32_t Entry(int bank, int i) {
  // E, F and V are read through their variable numbers and S straight from the system flags. The
  // default branch also takes the unknown bank 4, so that its case can show the flags unchanged.
  switch (bank) {
    case FlagBank::E:
      return ReadVariable(VariableBase::E + i);
    case FlagBank::F:
      return ReadVariable(VariableBase::F + i);
    case FlagBank::V:
      return ReadVariable(VariableBase::V + i);
    default:
      return SystemFlags[static_cast<size_t>(i)];
  }
}

// Entries base .. base + 5 hold `before`; first and last are given from base.
struct FlagSetCase {
  const char* name;
  // The bounds count from Base(bank), not from 0: first 2 and last 4 in bank V mean V10 to V12, as
  // the base there is 8.
  int bank, first, last, value;
  int32_t before;
  std::vector<int32_t> expected;  // entries base .. base + 5 after the command
  int writes;                     // global writes
  bool reported;
};

class FlagSet : public VariableCommands, public ::testing::WithParamInterface<FlagSetCase> {};

// S8..S13 steer the interpreter; the S cases use S40.. instead.
int Base(int bank) { return bank == FlagBank::S ? 40 : 8; }

TEST_P(FlagSet, SetsTheRange) {
  const FlagSetCase& c = GetParam();
  const int base = Base(c.bank);
  for (int i = base; i < base + 6; ++i) {
    // E and F are stored as bits, so any value other than 0 becomes a set bit; V and S keep the
    // number itself.
    if (c.bank <= FlagBank::F) {
      SetBit(c.bank == FlagBank::E ? Variables.e.data() : Variables.f.data(), i, c.before != 0);
    } else if (c.bank == FlagBank::V) {
      Variables.v[static_cast<size_t>(i)] = static_cast<int16_t>(c.before);
    } else {
      SystemFlags[static_cast<size_t>(i)] = c.before;
    }
  }
  // The operands are the bank as a byte, then first, last and value as words.
  RunOne(Opcode::FlagSet, Cat({{static_cast<uint8_t>(c.bank)},
                               Word(base + c.first),
                               Word(base + c.last),
                               Word(static_cast<uint32_t>(c.value))}));
  std::vector<int32_t> after;
  for (int i = base; i < base + 6; ++i) after.push_back(Entry(c.bank, i));
  EXPECT_EQ(after, c.expected);
  // A change in E asks for one global write for the whole range, whether it sets or clears; the
  // other banks ask for none.
  EXPECT_EQ(writeGlobals, c.writes);
  EXPECT_EQ(!ScriptErrors().empty(), c.reported);
}

// A value of 0 depends on the bank: it clears bits in E and F but leaves V and S as they were. A
// range whose first entry is after its last writes nothing and is not reported.
INSTANTIATE_TEST_SUITE_P(
    Banks, FlagSet,
    ::testing::Values(
        FlagSetCase{"SetsEBits", FlagBank::E, 1, 3, 1, 0, {0, 1, 1, 1, 0, 0}, 1, false},
        FlagSetCase{"ClearsEBits", FlagBank::E, 1, 3, 0, 1, {1, 0, 0, 0, 1, 1}, 1, false},
        FlagSetCase{
            "ClearsFBitsWithoutSaving", FlagBank::F, 2, 2, 0, 1, {1, 1, 0, 1, 1, 1}, 0, false},
        FlagSetCase{"WritesV", FlagBank::V, 2, 4, 7, 3, {3, 3, 7, 7, 7, 3}, 0, false},
        // "FLAGSET V, 10, 12, 0" leaves V10..V12 as they were.
        FlagSetCase{"ZeroLeavesV", FlagBank::V, 2, 4, 0, 3, {3, 3, 3, 3, 3, 3}, 0, false},
        FlagSetCase{"ZeroLeavesS", FlagBank::S, 0, 5, 0, 5, {5, 5, 5, 5, 5, 5}, 0, false},
        FlagSetCase{"WritesS", FlagBank::S, 4, 5, 40, 5, {5, 5, 5, 5, 40, 40}, 0, false},
        FlagSetCase{
            "EmptyRangeWritesNothing", FlagBank::V, 4, 2, 7, 3, {3, 3, 3, 3, 3, 3}, 0, false},
        FlagSetCase{"UnknownBankIsReported", 4, 0, 5, 1, 0, {0, 0, 0, 0, 0, 0}, 0, true}),
    [](const auto& p) { return std::string(p.param.name); });

// The range is cut at 999, so S998 and S999 are still written, and the report names the requested
// end, 60000. For E the whole range is past the bank, and the report again names its end.
TEST_F(VariableCommands, FlagSetStopsAtTheBanksEnd) {
  RunOne(Opcode::FlagSet, Cat({{FlagBank::S}, Word(998), Word(60000), Word(9)}));
  EXPECT_EQ(SystemFlags[998], 9);
  EXPECT_EQ(SystemFlags[999], 9);
  EXPECT_TRUE(Reported("FLAGSET: S 60000 is out of range 0..999"));

  // The first report must go, so that the next check sees only what the second command reports.
  ClearScriptErrors();
  RunOne(Opcode::FlagSet, Cat({{FlagBank::E}, Word(1000), Word(1200), Word(1)}));
  EXPECT_TRUE(Reported("FLAGSET: E 1200 is out of range 0..999"));
}

struct FlagSet2Case {
  const char* name;
  int bank, first;
  std::vector<int16_t> values;
  std::vector<int32_t> expected;  // entries first .. first + 2
  int writes;
};

class FlagSet2 : public VariableCommands, public ::testing::WithParamInterface<FlagSet2Case> {};

TEST_P(FlagSet2, WritesOneValueAnEntry) {
  const FlagSet2Case& c = GetParam();
  // The third entry gets 77 in advance, to show that a command with two values stops after two.
  if (c.bank == FlagBank::V) Variables.v[static_cast<size_t>(c.first + 2)] = 77;
  if (c.bank == FlagBank::S) SystemFlags[static_cast<size_t>(c.first + 2)] = 77;
  // The first E bit is set beforehand so that the 0 in the E case has something to clear. It does
  // not affect the other banks.
  SetBit(Variables.e.data(), c.first, true);
  // The number of values goes into the instruction as a byte, before the first entry's word; the
  // values follow, one word each.
  Bytes operands = Cat({{static_cast<uint8_t>(c.bank), static_cast<uint8_t>(c.values.size())},
                        Word(static_cast<uint32_t>(c.first))});
  for (int16_t v : c.values) operands = Cat({operands, Word(static_cast<uint16_t>(v))});
  RunOne(Opcode::FlagSet2, operands);
  std::vector<int32_t> after;
  for (int i = c.first; i < c.first + 3; ++i) after.push_back(Entry(c.bank, i));
  EXPECT_EQ(after, c.expected);
  EXPECT_EQ(writeGlobals, c.writes);
  EXPECT_TRUE(ScriptErrors().empty());
}

// Unlike FLAGSET, a 0 is written to V and S as well. In E the values 0, 9, 1 give the bits 0, 1,
// 1, with one global write for all three.
INSTANTIATE_TEST_SUITE_P(Banks, FlagSet2,
                         ::testing::Values(
                             // "FLAGSET2 V, 10, 0, 5" sets V10 = 0 and V11 = 5.
                             FlagSet2Case{"VTakesZeroToo", FlagBank::V, 10, {0, 5}, {0, 5, 77}, 0},
                             FlagSet2Case{"SValues", FlagBank::S, 40, {-3, 4}, {-3, 4, 77}, 0},
                             FlagSet2Case{
                                 "EBitsBothWays", FlagBank::E, 30, {0, 9, 1}, {0, 1, 1}, 1},
                             FlagSet2Case{"FBits", FlagBank::F, 40, {1, 0}, {1, 0, 0}, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

// Three values from 998 would need S1000. The first two are stored, the third is dropped, and the
// report names the entry it was meant for.
TEST_F(VariableCommands, FlagSet2StopsAtTheBanksEnd) {
  RunOne(Opcode::FlagSet2, Cat({{FlagBank::S, 3}, Word(998), Word(1), Word(2), Word(3)}));
  EXPECT_EQ(SystemFlags[998], 1);
  EXPECT_EQ(SystemFlags[999], 2);
  EXPECT_TRUE(Reported("FLAGSET2: S 1000 is out of range 0..999"));
}

TEST_F(VariableCommands, ReadFlagSetsAndClearsLines) {
  RunOne(Opcode::ReadFlag, Cat({{1}, Word(5), Word(0), Word(7), Word(0)}));
  EXPECT_EQ(ReadMessageBits()[0], 0xE0);
  EXPECT_EQ(writeGlobals, 1);
  RunOne(Opcode::ReadFlag, Cat({{0}, Word(6), Word(0), Word(6), Word(0)}));
  EXPECT_EQ(ReadMessageBits()[0], 0xA0);
  EXPECT_TRUE(ScriptErrors().empty());
}

TEST_F(VariableCommands, ReadFlagKeepsToTheBitArea) {
  // -1 .. 0x7FFFFFFF: clamped to the 524288 lines, reported, never a long loop.
  RunOne(Opcode::ReadFlag, Cat({{1}, Word(0xFFFF), Word(0xFFFF), Word(0xFFFF), Word(0x7FFF)}));
  // The first and the last byte being full shows that the cut range reaches both ends of the bit
  // area.
  EXPECT_EQ(ReadMessageBits().front(), 0xFF);
  EXPECT_EQ(ReadMessageBits().back(), 0xFF);
  EXPECT_TRUE(Reported("READFLAG: line -1 is out of range 0..524287"));
}

struct SeenFlagCase {
  const char* name;
  const char* first;
  const char* last;
  uint8_t expected;  // the first byte of the seen-image bits
  int writes;
};

class SeenFlag : public VariableCommands, public ::testing::WithParamInterface<SeenFlagCase> {};

// The two names are turned into gallery positions and the bits between them are set, both ends
// included. CG01 to CG03 are positions 1 to 3, so the byte is 2 + 4 + 8 = 0x0E.
TEST_P(SeenFlag, SetsTheGalleryRange) {
  const SeenFlagCase& c = GetParam();
  // Stands in for the gallery lookup: the position in the list, or -1 for a name not in it. With
  // -1 for either end the command sets no bit and asks for no global write.
  ScriptUpcalls.galleryImageIndex = [](std::string_view name) {
    static const char* kList[] = {"CG00", "CG01", "CG02", "CG03"};
    for (int i = 0; i < 4; ++i)
      if (name == kList[i]) return i;
    return -1;
  };
  // RunOne cannot be used here because it makes its own assembler, and the string operands must
  // come from the one whose script is run.
  Assembler a;
  Bytes operands = {1};
  for (const Bytes& s : {a.StrOperand(c.first), a.StrOperand(c.last)})
    operands.insert(operands.end(), s.begin(), s.end());
  a.Ins(Opcode::SeenFlag, operands);
  Start(a);
  EXPECT_EQ(ExecuteInstruction(), 0);
  EXPECT_EQ(SaveState.seenImageBits[0], c.expected);
  EXPECT_EQ(writeGlobals, c.writes);
}

INSTANTIATE_TEST_SUITE_P(Ranges, SeenFlag,
                         ::testing::Values(SeenFlagCase{"InOrder", "CG01", "CG03", 0x0E, 1},
                                           SeenFlagCase{"OnePicture", "CG02", "CG02", 0x04, 1},
                                           // The names in reverse order change nothing.
                                           SeenFlagCase{"Reversed", "CG03", "CG01", 0, 0},
                                           SeenFlagCase{"Unlisted", "CG01", "EV99", 0, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

// The first operand has two uses: 255 and 254 switch the display on and off and stand alone, while
// 0 to 19 choose a slot and are followed by a variable number.
TEST_F(VariableCommands, WatchFillsItsSlotsAndSwitches) {
  RunOne(Opcode::Watch, {255});
  EXPECT_EQ(Debugger.watchShown, 1);
  RunOne(Opcode::Watch, Cat({{19}, Word(test::V(12))}));
  // The slot holds the variable number plus one, so code that reads a slot must subtract 1 to get
  // the variable.
  EXPECT_EQ(Debugger.watchSlots[19], test::V(12) + 1);
  RunOne(Opcode::Watch, {254});
  EXPECT_EQ(Debugger.watchShown, 0);
  EXPECT_TRUE(ScriptErrors().empty());

  RunOne(Opcode::Watch, Cat({{20}, Word(test::V(12))}));
  EXPECT_TRUE(Reported("WATCH: slot 20 is out of range 0..19"));
  RunOne(Opcode::DbgMode, {3});
  EXPECT_EQ(Debugger.debugMode, 3);
}

}  // namespace
}  // namespace orvo
