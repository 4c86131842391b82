#pragma once
// Hand assembly of compiled script images for the interpreter tests, and a
// small in-memory script library standing in for the script archive.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "archive/file.h"
#include "platform/files/text_convert.h"
#include "script/commands.h"
#include "script/image/image.h"
#include "script/image/opcodes.h"
#include "script/interpreter.h"
#include "script/lifecycle.h"
#include "script/script_error.h"
#include "script/variables.h"
#include "state/engine/global.h"

namespace orvo::test {

// Expression tokens.
namespace T {
enum : uint8_t {
  Add = 238,
  Sub = 239,
  Mul = 240,
  Div = 241,
  BitAnd = 242,
  BitOr = 243,
  Rem = 244,
  Eq = 245,
  Ne = 246,
  Gt = 247,
  Ge = 248,
  Lt = 249,
  Le = 250,
  And = 251,
  Or = 252,
  Open = 253,
  Close = 254,
  End = 255,
};
}

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// An expression: variables by encoded index, constants in the smallest form,
// operator tokens as they are. End() appends the closing token.
struct Expr {
  Bytes bytes;
  Expr& Var(int32_t index) {
    bytes.push_back(static_cast<uint8_t>(index >> 8));
    bytes.push_back(static_cast<uint8_t>(index));
    return *this;
  }
  Expr& Num(int64_t v) {
    if (v >= 0 && v <= 255) {
      bytes.push_back(235);
      bytes.push_back(static_cast<uint8_t>(v));
    } else if (v >= -32768 && v <= 32767) {
      bytes.push_back(236);
      Put16(bytes, static_cast<uint32_t>(v));
    } else {
      bytes.push_back(237);
      Put32(bytes, static_cast<uint32_t>(v));
    }
    return *this;
  }
  Expr& Tok(uint8_t t) {
    bytes.push_back(t);
    return *this;
  }
  Bytes End() const {
    Bytes b = bytes;
    b.push_back(T::End);
    return b;
  }
};

inline int32_t V(int n) { return VariableBase::V + n; }
inline int32_t E(int n) { return VariableBase::E + n; }
inline int32_t Q(int n) { return VariableBase::Q + n; }

// One instruction, for tests that look at the state it leaves rather than at
// whether the script stops.
inline void Step() { (void)ExecuteInstruction(); }

// Builds one image. Instructions get consecutive line numbers from 0 unless
// `line` is set before emitting.
struct Assembler {
  Bytes code;
  std::vector<std::string> strings;
  std::vector<std::string> labels;
  std::vector<uint16_t> labelOffsets;
  uint16_t line = 0;

  uint32_t Here() const { return static_cast<uint32_t>(code.size()); }

  // Emits an instruction and answers its offset.
  uint32_t Ins(uint8_t opcode, const Bytes& operands = {}) {
    const uint32_t at = Here();
    Put16(code, line++);
    code.push_back(static_cast<uint8_t>(1 + operands.size()));
    code.push_back(opcode);
    code.insert(code.end(), operands.begin(), operands.end());
    return at;
  }
  int16_t Str(const std::string& text) {
    strings.push_back(text);
    return static_cast<int16_t>(strings.size() - 1);
  }
  Bytes StrOperand(const std::string& text) {
    Bytes b;
    Put16(b, static_cast<uint16_t>(Str(text)));
    return b;
  }
  void Patch16(uint32_t at, uint32_t value) {
    code[at] = static_cast<uint8_t>(value);
    code[at + 1] = static_cast<uint8_t>(value >> 8);
  }

  // Line forms and commands used by the tests.
  uint32_t Assign(const Expr& e) { return Ins(Opcode::Assign, e.End()); }
  uint32_t If(const Expr& e) { return Ins(Opcode::If, e.End()); }
  uint32_t Loop(const Expr& e) { return Ins(Opcode::Loop, e.End()); }
  uint32_t Else() { return Ins(Opcode::Else); }
  uint32_t Stop() { return Ins(Opcode::Stop); }
  uint32_t End() { return Ins(Opcode::End); }
  uint32_t Break() { return Ins(Opcode::Break); }
  uint32_t Message(const std::string& text) { return Ins(Opcode::Text, StrOperand(text)); }
  uint32_t Label(const std::string& name) {
    const uint32_t at = Ins(Opcode::Label, {static_cast<uint8_t>(labels.size())});
    labels.push_back(name);
    labelOffsets.push_back(static_cast<uint16_t>(Here()));
    return at;
  }
  uint32_t Go(const std::string& label) { return Ins(Opcode::Go, StrOperand(label)); }
  uint32_t Jmp(const std::string& target, bool chain = false) {
    Bytes b{static_cast<uint8_t>(chain ? 1 : 0)};
    const Bytes s = StrOperand(target);
    b.insert(b.end(), s.begin(), s.end());
    return Ins(Opcode::Jmp, b);
  }
  uint32_t Call(const std::string& target) { return Ins(Opcode::Call, StrOperand(target)); }
  uint32_t Call2(const std::string& target) { return Ins(Opcode::Call2, StrOperand(target)); }

  // `{` and `}` of one block; Close patches the open's target.
  uint32_t Open(uint8_t kind) { return Ins(Opcode::BlockOpen, {kind, 0, 0}); }
  uint32_t Close(uint32_t open, uint8_t kind, uint32_t loopStart = 0) {
    const uint32_t at = Ins(Opcode::BlockClose, {kind, 0, 0});
    Patch16(at + 5, kind == 2 ? loopStart : open);
    Patch16(open + 5, Here());
    return at;
  }

  // A branch line `<text` with an optional condition (empty: always shown).
  uint32_t Choice(const std::string& text, const Bytes& condition = {T::End}) {
    Bytes b;
    Put16(b, text.empty() ? 0xFFFF : static_cast<uint16_t>(Str(text)));
    b.insert(b.end(), condition.begin(), condition.end());
    return Ins(Opcode::Choice, b);
  }

  // A branch block head; its n branch targets and end target are patched by
  // the returned record's offsets.
  struct Head {
    uint32_t at = 0;
    uint32_t firstTarget = 0;  // code offset of the first target field
    int n = 0;
  };
  Head BranchHead(uint8_t opcode, int n, int32_t var = kNoVariable,
                  const std::string& mapName = "") {
    Bytes b;
    if (opcode == Opcode::Select || opcode == Opcode::Cjmp) Put16(b, static_cast<uint16_t>(var));
    if (opcode == Opcode::ClickMap) {
      const Bytes s = StrOperand(mapName);
      b.insert(b.end(), s.begin(), s.end());
    }
    b.push_back(static_cast<uint8_t>(n));
    const size_t targetsAt = b.size();
    for (int i = 0; i <= n; ++i) Put16(b, 0);
    Head h;
    h.at = Ins(opcode, b);
    h.firstTarget = h.at + 4 + static_cast<uint32_t>(targetsAt);
    h.n = n;
    return h;
  }
  void PatchBranch(const Head& h, int k, uint32_t target) {
    Patch16(h.firstTarget + 2 * k, target);
  }
  void PatchEnd(const Head& h, uint32_t target) { Patch16(h.firstTarget + 2 * h.n, target); }

  Bytes Image() const {
    Bytes payload = code;
    payload.push_back(0);
    const uint32_t codeSize = static_cast<uint32_t>(payload.size());
    for (uint16_t off : labelOffsets) Put16(payload, off);
    for (const auto& s : strings) {
      payload.insert(payload.end(), s.begin(), s.end());
      payload.push_back(0);
    }
    for (const auto& s : labels) {
      payload.insert(payload.end(), s.begin(), s.end());
      payload.push_back(0);
    }
    Bytes image;
    Put32(image, static_cast<uint32_t>(payload.size()));
    Put32(image, codeSize);
    Put16(image, static_cast<uint16_t>(strings.size()));
    Put16(image, static_cast<uint16_t>(labels.size()));
    Put16(image, line);
    Put16(image, 0);
    image.insert(image.end(), payload.begin(), payload.end());
    return image;
  }
};

// Scripts by name, loaded through the interpreter's loader hook.
struct ScriptLibrary {
  struct Entry {
    Bytes image;
    int32_t lineBase = 0;
  };
  std::map<std::string, Entry> scripts;
  static inline ScriptLibrary* active = nullptr;

  static bool Load(std::string_view name, int slot) {
    std::string upper(name);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto it = active->scripts.find(upper);
    if (it == active->scripts.end()) return false;
    std::string error;
    if (!UnpackImage(it->second.image, ScriptSlots[slot], &error)) return false;
    if (slot == 0) ReadFlagBase = it->second.lineBase;
    return true;
  }
};

// Fresh engine, interpreter and slots for every test; reports are collected
// but not echoed.
class InterpreterTest : public ::testing::Test {
 protected:
  ScriptLibrary library;

  void SetUp() override {
    ResetScriptAtStartup();
    SetScriptErrorEcho(false);
    AllocateScriptSlots();
    ScriptLibrary::active = &library;
    ScriptUpcalls.loadScript = &ScriptLibrary::Load;
    SeedRandom(0);
    GameState.gameMode = GameMode::Script;
  }
  void TearDown() override {
    ScriptUpcalls = {};
    SetScriptErrorEcho(true);
  }

  void Add(const std::string& name, const Assembler& a, int32_t lineBase = 0) {
    library.scripts[name] = {a.Image(), lineBase};
  }
  // Puts the image into slot 0 as the main script "MAIN".
  void Start(const Assembler& a, int32_t lineBase = 0) {
    Add("MAIN", a, lineBase);
    ASSERT_TRUE(StartScript("MAIN"));
  }
  // Runs until an instruction reports 1; answers how many ran.
  int RunUntilStop(int cap = 10000) {
    for (int n = 1; n <= cap; ++n) {
      if (ExecuteInstruction() != 0) return n;
    }
    ADD_FAILURE() << "the script did not stop within " << cap << " instructions";
    return cap;
  }
  static int32_t Var(int32_t index) { return ReadVariable(index); }
  static bool Reported(std::string_view message) {
    for (const auto& e : ScriptErrors()) {
      if (e.find(message) != std::string::npos) return true;
    }
    return false;
  }
};

}  // namespace orvo::test
