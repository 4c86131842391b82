// Every command-table entry: a command line and the instruction(s) of line 0.
#include <gtest/gtest.h>

#include "script/compile_test_util.h"

namespace orvo::test {
namespace {

// An index into the string pool as an instruction stores it, in two bytes with the low byte first.
// Each case compiles its own source, so its pool starts again at 0, and @SPR a,b,3 holds kS0
// followed by kS1.
const std::vector<uint8_t> kS0 = U16(0);  // first pooled string
const std::vector<uint8_t> kS1 = U16(1);
// Fills an operand for which the line gives no name or variable. @OBJ V1 has it in the second and
// third fields, and @FACE ,0 has it where the string index would be, with nothing added to the
// pool.
const std::vector<uint8_t> kNone = U16(0xFFFF);

// One row of the table. The last two members default to empty and are compared even when a row
// omits them, so a short row also states that its line pools no string and reports no message.
struct CommandCase {
  // Becomes the last part of the test's name. GoogleTest accepts only letters, digits and
  // underscores there, and two rows must not share a name.
  const char* name;
  const char* line;
  // Several bodies are expected where @IF has a command behind its condition: @IF V1=1 @IF V2=2
  // @END gives opcodes 29, 29 and 31. Two-byte numbers have the low byte first and negatives use
  // two's complement, so 300 is 0x2C, 0x01 and -5 is 0xFB, 0xFF. @READFLAG stores its numbers in
  // four bytes: 70000 is 0x11170, written 0x70, 0x11, 1, 0. Where @WATCH or @OBJ expects a
  // variable, a plain digit n becomes 55100 + n, so 5 is 55105.
  std::vector<std::vector<uint8_t>> bodies;  // instructions of line 0
  // The entire pool in the order the strings were added, so a surplus entry fails the case too.
  // Names are put in upper case and lose their blanks, abc 01 becoming ABC01, whereas @WEB keeps
  // its operand as typed. The mark in front of !rain is not pooled; it only turns the last byte of
  // @BG_ANIM from 1 to 0.
  std::vector<std::string> strings = {};
  // The texts of all messages, in order. A bad operand leaves the body {0} and pools nothing, as
  // @BG ,3 shows. A line that matches no command becomes opcode 14 with its text pooled as typed,
  // while the message has it in upper case and without a tab, so a tab between @BG and room reads
  // BGROOM.
  std::vector<std::string> messages = {};
};

class CommandTable : public testing::TestWithParam<CommandCase> {};

// Compiles one row and compares all three results with EXPECT, so a single run reports wrong
// bytes, strings and messages together.
TEST_P(CommandTable, CompilesItsOperands) {
  const CommandCase& c = GetParam();
  const Compiled out = CompileSource(c.line);
  SCOPED_TRACE(out.messages);
  std::vector<std::vector<uint8_t>> bodies;
  for (const Instruction& in : out.instructions) {
    // Keeps what the command line itself produced. The block tests show a closing instruction 31
    // that no source line asks for, on a line after the text; counting such an instruction would
    // add a body to every row.
    if (in.line == 0) bodies.push_back(in.body);
  }
  // Compares the number of instructions as well as their bytes. On a mismatch the description
  // lists all instructions, including those the loop left out.
  EXPECT_EQ(bodies, c.bodies) << Describe(out.instructions);
  EXPECT_EQ(out.strings, c.strings);
  EXPECT_EQ(out.MessageTexts(), c.messages);
}

// Message texts, CP932.
const std::string kBadParameter = "\x83p\x83\x89\x83\x81\x81[\x83^\x95s\x90\xb3";  // パラメータ不正

// In @BG, @CLRB and @UPDATE, numbers from 128 up are shortened to fit one byte. The rows agree
// with 127 plus the hundreds: 129 gives 128, 300 gives 130 and 1000 gives 137, while 20000 would
// give 327 and is held at 255. A command whose name starts with another's needs its own row, as
// CALL2 and TITLEMODE have, because matching by prefix alone could take them for CALL or TITLE.
// @SPRITE shows such a match being wanted: it is SPR with the name ITE.
const CommandCase kCommandCases[] = {
    {"Bg", "@BG room,0", {Bytes({{16, 0}, kS0})}, {"ROOM"}},
    {"BgDefaultTransition", "@bg Room", {Bytes({{16, 1}, kS0})}, {"ROOM"}},
    {"BgStarPrefix", "*BG room,128", {Bytes({{16, 128}, kS0})}, {"ROOM"}},
    {"BgCrossFade", "@BG room,129", {Bytes({{16, 128}, kS0})}, {"ROOM"}},
    {"BgLongCrossFade", "@BG room,1000", {Bytes({{16, 137}, kS0})}, {"ROOM"}},
    {"BgCrossFadeCapped", "@BG room,20000", {Bytes({{16, 255}, kS0})}, {"ROOM"}},
    {"BgWithoutName", "@BG ,3", {{0}}, {}, {kBadParameter}},
    {"BgWithTabIsSyntaxError",
     "@BG\troom",
     {Bytes({{14}, kS0})},
     {"@BG\troom"},
     {"Syntax: BGROOM"}},
    {"Gra", "@GRA pic,5", {Bytes({{16, 5}, kS0})}, {"PIC"}},
    {"BgKeep", "@BGKEEP pic", {Bytes({{17, 1}, kS0})}, {"PIC"}},
    {"Spr", "@SPR a,b,3", {Bytes({{18, 3, 2}, kS0, kS1})}, {"A", "B"}},
    {"SprLastTransitionWins", "@SPR 5,a,7", {Bytes({{18, 7, 1}, kS0})}, {"A"}},
    {"SprKeepsAnEmptyName", "@SPR a,,b,2", {Bytes({{18, 2, 3}, kS0, kS1, U16(2)})}, {"A", "", "B"}},
    {"SprFollowedByLetters", "@SPRITE", {Bytes({{18, 1, 1}, kS0})}, {"ITE"}},
    {"Clrs", "@CLRS", {{19, 1}}},
    {"ClrbCrossFade", "@CLRB 300", {{19, 130}}},
    {"Cv", "@CV abc 01", {Bytes({{20}, kS0})}, {"ABC01"}},
    {"Se", "@SE boom", {Bytes({{21}, kS0})}, {"BOOM"}},
    {"SeLoop", "@SELOOP rain,2", {Bytes({{22}, kS0, {2}})}, {"RAIN"}},
    {"SeOffAll", "@SEOFF", {{23, 255}}},
    {"SeOff", "@SEOFF 3", {{23, 3}}},
    {"XFade", "@XFADE 1", {{24}}},
    {"Music", "@MUSIC -5", {{25, 0xFB, 0xFF}}},
    {"Jmp", "@JMP next:Top", {Bytes({{26, 0}, kS0})}, {"NEXT:TOP"}},
    {"Chain", "@CHAIN next", {Bytes({{26, 1}, kS0})}, {"NEXT"}},
    {"Call", "@CALL sub", {Bytes({{27}, kS0})}, {"SUB"}},
    {"Go", "@GO Top", {Bytes({{28}, kS0})}, {"TOP"}},
    {"If", "@IF V1=1", {{29, 0, 1, 245, 235, 1, 255}}},
    {"IfThenCommand",
     "@IF V1 = 1 @JMP Next",
     {{29, 0, 1, 245, 235, 1, 255}, Bytes({{26, 0}, kS0})},
     {"NEXT"}},
    {"IfThenAssignment",
     "@IF V1=1 !V2=3",
     {{29, 0, 1, 245, 235, 1, 255}, {6, 0, 2, 245, 235, 3, 255}}},
    {"IfThenIf",
     "@IF V1=1 @IF V2=2 @END",
     {{29, 0, 1, 245, 235, 1, 255}, {29, 0, 2, 245, 235, 2, 255}, {31}}},
    {"Else", "@ELSE", {{30}}},
    {"End", "@END", {{31}}},
    {"Return", "@RETURN", {{31}}},
    {"Stop", "@STOP", {{32}}},
    {"Shake", "@SHAKE 1,10,500", {{35, 1, 10, 0, 0xF4, 0x01}}},
    {"WinOpen", "@WIN_OPEN 300", {{36, 0x2C, 0x01}}},
    {"WinClose", "@WIN_CLOSE 0", {{37, 0, 0}}},
    {"Sleep", "@SLEEP 1000", {{38, 0xE8, 0x03}}},
    {"UntilVoice", "@UNTIL CV", {{39, 1}}},
    {"UntilSound", "@UNTIL se", {{39, 2}}},
    {"UntilZoom", "@UNTIL BGZ", {{39, 3}}},
    {"UntilAll", "@UNTIL", {{39, 0}}},
    {"GameInit", "@GAMEINIT", {{40}}},
    {"LoopForever", "@LOOP", {{41, 0, 0, 245, 0, 0, 255}}},
    {"LoopWhile", "@LOOP V1<3", {{41, 0, 1, 249, 235, 3, 255}}},
    {"Bring", "@BRING slow,1,2", {{43, 2, 2, 1, 2}}},
    {"BringFastOnly", "@BRING FAST", {{43, 0, 0}}},
    {"BringFourFields", "@BRING 1,2,3,4,5", {{43, 1, 4, 1, 2, 3, 4}}},
    {"Title", "@TITLE Chapter 1", {Bytes({{44}, kS0})}, {"CHAPTER1"}},
    {"SaveCtrl", "@SAVECTRL 1", {{45, 1}}},
    {"Mask", "@MASK m1", {Bytes({{46}, kS0})}, {"M1"}},
    {"MaskEmpty", "@MASK", {Bytes({{46}, kS0})}, {""}},
    {"Map", "@MAP stage", {Bytes({{47}, kS0})}, {"STAGE"}},
    {"DbgMode", "@DBG_MODE 1", {{48, 1}}},
    {"GameClr", "@GAMECLR", {{49}}},
    {"ExitGame", "@EXITGAME", {{50}}},
    {"Load", "@LOAD 2", {{51, 2}}},
    {"SetName", "@SETNAME taro,1", {Bytes({{53}, kS0, {1}})}, {"TARO"}},
    {"Config", "@CONFIG", {{54}}},
    {"Viewer", "@VIEWER 2", {{55, 2}}},
    {"Ovr", "@OVR frame", {Bytes({{56, 1}, kS0})}, {"FRAME"}},
    {"OvrEmptyName", "@OVR ,0", {Bytes({{56, 0}, kS0})}, {""}},
    {"WatchOn", "@WATCH on", {{57, 255}}},
    {"WatchOff", "@WATCH OFF", {{57, 254}}},
    {"WatchVariable", "@WATCH 3,V12", {Bytes({{57, 3}, U16(12)})}},
    {"WatchConstant", "@WATCH 2,5", {Bytes({{57, 2}, U16(55105)})}},
    {"WatchSlotThatMeansOn", "@WATCH 255,V1", {{0}}, {}, {kBadParameter}},
    {"ObjSet", "@OBJ_SET 1,star,10,20,2", {Bytes({{59, 1}, kS0, {10, 0, 20, 0, 2}})}, {"STAR"}},
    {"ObjDelAll", "@OBJ_DEL -1", {{60, 255}}},
    {"ObjDel", "@OBJ_DEL 4", {{60, 4}}},
    {"ObjIn", "@OBJ_IN 1,2,3,4,5", {{61, 0, 1, 2, 0, 3, 0, 4, 0, 5, 0}}},
    {"ObjOut", "@OBJ_OUT 1", {{61, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}}},
    {"ObjMov", "@OBJ_MOV 2,-1", {{61, 2, 2, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}}},
    {"Anim", "@ANIM op.mpg", {Bytes({{65}, kS0})}, {"OP.MPG"}},
    {"Maintenance", "@MAINTENANCE 3", {{66, 3}}},
    {"Break", "@BREAK", {{67}}},
    {"MakeMask", "@MAKE_MASK 2", {{68, 2}}},
    {"TwSet", "@TW_SET 1,9", {{69, 1}}},
    {"Web", "@WEB http://Example.com/Page", {Bytes({{70}, kS0})}, {"http://Example.com/Page"}},
    {"WebEmpty", "@WEB ", {Bytes({{70}, kNone})}},
    {"Face", "@FACE smile,200", {Bytes({{71, 200}, kS0})}, {"SMILE"}},
    {"FaceDefault", "@FACE smile,x", {Bytes({{71, 1}, kS0})}, {"SMILE"}},
    {"FaceRemove", "@FACE ,0", {Bytes({{71, 0}, kNone})}},
    {"Vsync", "@VSYNC", {{72}}},
    {"ObjThree", "@OBJ V1,V2,3", {Bytes({{73, 3}, U16(1), U16(2), U16(55103)})}},
    {"ObjMissingFields", "@OBJ V1", {Bytes({{73, 3}, U16(1), kNone, kNone})}},
    {"ObjSix",
     "@OBJ V1,V2,V3,V4,V5,V6,V7",
     {Bytes({{73, 6}, U16(1), U16(2), U16(3), U16(4), U16(5), U16(6)})}},
    {"Special", "@SPECIAL 7", {{74, 7}}},
    {"Scroll", "@SCROLL sky,2", {Bytes({{75}, kS0, {2, 1}})}, {"SKY"}},
    {"ScrollSpeed", "@SCROLL sky,2,3", {Bytes({{75}, kS0, {2, 3}})}, {"SKY"}},
    {"RollMode", "@ROLLMODE 1,10,20", {{76, 1, 10, 0, 20, 0, 40}}},
    {"RollModeStep", "@ROLLMODE 1,10,20,5", {{76, 1, 10, 0, 20, 0, 5}}},
    {"GraEntry", "@GRA_ENTRY cg01", {Bytes({{77}, kS0})}, {"CG01"}},
    {"Game", "@GAME", {{78}}},
    {"UpdateNoDefault", "@UPDATE", {{79, 0}}},
    {"Update", "@UPDATE 130", {{79, 128}}},
    {"InSpr", "@IN_SPR 1,500,100", {{80, 1, 0xF4, 1, 100, 0, 0, 0}}},
    {"OutSpr", "@OUT_SPR 1,500,100,5", {{81, 1, 0xF4, 1, 100, 0, 5, 0}}},
    {"MovSpr", "@MOV_SPR 1,0,1,2", {{82, 1, 0, 0, 1, 0, 2, 0}}},
    {"Click", "@CLICK", {{83}}},
    {"Cls", "@CLS", {{84}}},
    {"PosSpr", "@POS_SPR 2,1,2,3", {{85, 2, 1, 0, 2, 0, 3, 0}}},
    {"MFade", "@MFADE 500,mask", {Bytes({{86, 0xF4, 1}, kS0})}, {"MASK"}},
    {"Char", "@CHAR 1,girl,10,-20", {Bytes({{87, 1}, kS0, {10, 0, 0xEC, 0xFF}})}, {"GIRL"}},
    {"DelCharAll", "@DEL_CHAR -1", {{88, 255}}},
    {"MemClr", "@MEMCLR", {{89}}},
    {"Multi", "@MULTI se1", {Bytes({{90}, kS0})}, {"SE1"}},
    {"ChgTw",
     "@CHG_TW win,1,2,3,4,5,6,7,8,9,10",
     {Bytes({{91}, kS0, {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0, 9, 0, 10, 0}})},
     {"WIN"}},
    {"TwMode", "@TW_MODE 2", {{92, 2}}},
    {"TransSpr", "@TRANS_SPR 1,128", {{93, 1, 128}}},
    {"ZoomSpr", "@ZOOM_SPR 1,150,0", {{94, 1, 150, 0, 0, 0}}},
    {"Dict", "@DICT 5", {{95, 5, 0}}},
    {"SaveThmb", "@SAVE_THMB th", {Bytes({{96}, kS0})}, {"TH"}},
    {"LpSeFo", "@LPSEFO 10,2", {{97, 10, 0, 2}}},
    {"BgZoom", "@BGZOOM 200,1000,320,240", {{99, 200, 0, 0xE8, 3, 0x40, 1, 240, 0}}},
    {"LpSeFi", "@LPSEFI rain,3,1", {Bytes({{100}, kS0, {3, 0, 1}})}, {"RAIN"}},
    {"LpSeXf", "@LPSEXF rain,3", {Bytes({{101}, kS0, {3, 0}})}, {"RAIN"}},
    {"ReadFlag", "@READFLAG 5,100,70000", {{102, 1, 100, 0, 0, 0, 0x70, 0x11, 1, 0}}},
    {"SeenFlagClear", "@SEENFLAG 0,cg1,cg9", {Bytes({{103, 0}, kS0, kS1})}, {"CG1", "CG9"}},
    {"SetSprX", "@SET_SPR X,100,,300", {{104, 0, 3, 100, 0, 0xFF, 0x7F, 0x2C, 0x01}}},
    {"SetSprY", "@SET_SPR y,1", {{104, 1, 1, 1, 0}}},
    {"SetSprAlpha", "@SET_SPR A,255,128,", {{104, 2, 2, 255, 0, 128, 0}}},
    {"SetSprReset", "@SET_SPR R", {{104, 3}}},
    {"SetSprNoLetter", "@SET_SPR 10,20", {{104, 0, 2, 10, 0, 20, 0}}},
    {"SetSprFiveValues", "@SET_SPR X,1,2,3,4,5,6", {{104, 0, 5, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0}}},
    {"BgAnim", "@BG_ANIM rain", {Bytes({{105}, kS0, {1, 1}})}, {"RAIN"}},
    {"BgAnimBang", "@BG_ANIM !rain,5", {Bytes({{105}, kS0, {5, 0}})}, {"RAIN"}},
    {"BgCv", "@BGCV off", {Bytes({{106}, kS0})}, {"OFF"}},
    {"ExitKaiso", "@EXIT_KAISO", {{107}}},
    {"Call2IsNotCall", "@CALL2 sub", {Bytes({{108}, kS0})}, {"SUB"}},
    {"Manpu", "@MANPU sweat,1", {Bytes({{109}, kS0, {1}})}, {"SWEAT"}},
    {"SelTree", "@SELTREE tree", {Bytes({{110}, kS0})}, {"TREE"}},
    {"FlagSet", "@FLAGSET V,10,12,5", {{111, 2, 10, 0, 12, 0, 5, 0}}},
    {"FlagSetUnknownBank", "@FLAGSET X,1,2,3", {{111, 0, 1, 0, 2, 0, 3, 0}}},
    {"FlagSet2", "@FLAGSET2 S,10,0,5", {{112, 3, 2, 10, 0, 0, 0, 5, 0}}},
    {"FlagSet2StopsAtEmpty", "@FLAGSET2 f,10,1,,5", {{112, 1, 1, 10, 0, 1, 0}}},
    {"FullOpen", "@FULLOPEN", {{113}}},
    {"Object", "@OBJECT fx,2", {Bytes({{109}, kS0, {2}})}, {"FX"}},
    {"TitleModeIsNotTitle", "@TITLEMODE 1", {{115, 1}}},
    {"SyncSprite",
     "@SYNC 500,T,girl,1,2",
     {Bytes({{116, 0xF4, 1, 1}, kS0, {1, 0, 2, 0}})},
     {"GIRL"}},
    {"SyncBackground", "@SYNC 500,B,bg,3", {Bytes({{116, 0xF4, 1, 2}, kS0, {3, 0}})}, {"BG"}},
    {"SyncSound", "@SYNC 500,s,se", {Bytes({{116, 0xF4, 1, 3}, kS0})}, {"SE"}},
    {"SyncManpu", "@SYNC 1,M,m,4", {Bytes({{116, 1, 0, 4}, kS0, {4, 0}})}, {"M"}},
    {"SyncFace", "@SYNC 1,F,f", {Bytes({{116, 1, 0, 5}, kS0})}, {"F"}},
    {"SyncWait", "@SYNC 1,W,x", {{116, 1, 0, 6}}},
    {"SyncZeroDelay", "@SYNC 0,T,x,1,2", {{116, 0, 0, 0}}},
    {"SyncUnknownLetter", "@SYNC 9,Z,x", {{116, 9, 0, 0}}},
    {"SyncNoLetter", "@SYNC 9", {{116, 9, 0, 0}}},
    {"UnknownCommand", "@Foo bar;;x", {Bytes({{14}, kS0})}, {"@Foo bar"}, {"Syntax: FOO BAR"}},
    {"XFadeNeedsItsBlank", "@XFADE", {Bytes({{14}, kS0})}, {"@XFADE"}, {"Syntax: XFADE"}},
};

// Turns each row into a test of its own, so one wrong command does not hide the others and can be
// run alone by its name.
INSTANTIATE_TEST_SUITE_P(Compiler, CommandTable, testing::ValuesIn(kCommandCases),
                         [](const testing::TestParamInfo<CommandCase>& p) {
                           // Without this function the tests would be numbered by position, and
                           // inserting a row would rename those after it.
                           return std::string(p.param.name);
                         });

// The two spellings would be equal in upper case, the form the messages use. The pool still gets
// two entries, in source order and as typed.
TEST(CompilerCommands, UnknownCommandTextIsAlwaysAppended) {
  const Compiled out = CompileSource("@FOO\n@foo\n");
  EXPECT_EQ(out.strings, (std::vector<std::string>{"@FOO", "@foo"}));
}

}  // namespace
}  // namespace orvo::test
