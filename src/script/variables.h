#pragma once
// The script variable banks and their access by encoded index.
//
//   encoded index   bank  entries  element          writes
//   0..9999         V     10000    signed 16-bit    low 16 bits kept
//   10000..39999    B     30000    unsigned 8-bit   ignored (B is filled by the engine)
//   40000..49999    F     10000    bit              non-zero sets, 0 clears
//   50000..50999    E     1000     bit              non-zero sets, 0 leaves it
//   51000..51999    D     1000     signed 32-bit
//   52000..52999    R     1000     signed 32-bit
//   53000..53999    S     1000     signed 32-bit    the engine's SystemFlags
//   54000..54999    L     1000     signed 16-bit    low 16 bits kept
//   55000..55099    G     100      signed 32-bit
//   55101..56999    Q 1..1899      read only: a random number 0..n-1 (the
//                                  compiler accepts the same range)
//
// B20000..B29999, E and G belong to the global save file; the rest to a save
// slot. Bits are packed as the save files store them: bit i in byte i / 8 at
// bit position i % 8.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "state/engine/variable_map.h"

namespace orvo {

namespace VariableBase {
enum : int32_t {
  V = 0,
  B = 10000,
  F = 40000,
  E = 50000,
  D = 51000,
  R = 52000,
  S = 53000,
  L = 54000,
  G = 55000,
  Q = 55100,
};
}

// The encoded index of S n and G n, as compiled operands carry it.
constexpr int32_t EncodeS(int n) { return VariableBase::S + n; }
constexpr int32_t EncodeG(int n) { return VariableBase::G + n; }

inline constexpr int32_t kNoVariable = 0xFFFF;
// The first B entry kept in the global save file.
inline constexpr int kGlobalBFirst = 20000;
// Q n is defined for n = 1..kMaxRandomRange.
inline constexpr int32_t kMaxRandomRange = 1899;

struct VariableBanks {
  std::array<int16_t, 10000> v{};
  std::array<uint8_t, 30000> b{};
  std::array<uint8_t, 10000 / 8> f{};
  std::array<uint8_t, 1000 / 8> e{};
  std::array<int32_t, 1000> d{};
  std::array<int32_t, 1000> r{};
  std::array<int16_t, 1000> l{};
  std::array<int32_t, kUserVariableCount> g{};
};

// S lives in SystemFlags (state/engine/global.h); every other bank is here.
extern VariableBanks Variables;

bool TestBit(const uint8_t* bits, int i);
void SetBit(uint8_t* bits, int i, bool on);

// Reads by encoded index; an index outside the banks, Q0 and Q above 1899
// report "変数範囲外エラー" and read 0.
int32_t ReadVariable(int32_t index);
// Writes by encoded index; Q and indices outside the banks report
// "変数範囲外エラー" and change nothing.
void WriteVariable(int32_t index, int32_t value);
// A variable resolved once from its encoded index: the interpreter keeps
// these for expressions it has already decoded, so a read or write is one
// switch instead of the bank search. Reading and writing through a reference
// behave exactly as ReadVariable and WriteVariable on its index.
namespace VariableKind {
enum : uint8_t {
  Bad = 0,  // outside the banks, Q0 and Q above 1899: reported, reads 0
  I16,      // V and L
  U8,       // B: writes are ignored
  I32,      // D, R, S and G
  Bit,      // F
  SetBit,   // E: non-zero sets, 0 leaves it
  Random,   // Q n: reads 0..n-1, writes are reported
};
}

struct VariableRef {
  uint8_t kind = VariableKind::Bad;
  uint8_t mask = 0;    // Bit and SetBit: the bit in *at
  int32_t range = 0;   // Random: n
  void* at = nullptr;  // the element (the byte for bits)
};

VariableRef ResolveVariable(int32_t index);
int32_t ReadBadVariable();
int32_t ReadRandomVariable(int32_t range);
void WriteBadVariable();

inline int32_t ReadVariable(const VariableRef& v) {
  switch (v.kind) {
    case VariableKind::I16:
      return *static_cast<const int16_t*>(v.at);
    case VariableKind::U8:
      return *static_cast<const uint8_t*>(v.at);
    case VariableKind::I32:
      return *static_cast<const int32_t*>(v.at);
    case VariableKind::Bit:
    case VariableKind::SetBit:
      return (*static_cast<const uint8_t*>(v.at) & v.mask) != 0;
    case VariableKind::Random:
      return ReadRandomVariable(v.range);
    default:
      return ReadBadVariable();
  }
}

inline void WriteVariable(const VariableRef& v, int32_t value) {
  switch (v.kind) {
    case VariableKind::I16:
      *static_cast<int16_t*>(v.at) = static_cast<int16_t>(value);
      break;
    case VariableKind::U8:
      break;  // B is readable only; the engine fills it.
    case VariableKind::I32:
      *static_cast<int32_t*>(v.at) = value;
      break;
    case VariableKind::Bit:
      if (value != 0) {
        *static_cast<uint8_t*>(v.at) |= v.mask;
      } else {
        *static_cast<uint8_t*>(v.at) &= static_cast<uint8_t>(~v.mask);
      }
      break;
    case VariableKind::SetBit:
      if (value != 0) *static_cast<uint8_t*>(v.at) |= v.mask;
      break;
    default:
      WriteBadVariable();
      break;
  }
}

// The reader of OBJ and WATCH operands: 0xFFFF reads -1 and 55100 + n reads
// the plain number n (up to 65099), so digit operands are constants.
int32_t ReadOperand(int32_t index);

// Every non-zero variable, bank by bank (V B F E D R S L G) in index order,
// keyed "V12", "B20001", "F3", ...
void ForEachNonZeroVariable(const std::function<void(const std::string& key, int64_t value)>& fn);
// All banks, S included, back to zero.
void ResetVariables();
// What a new game clears: V, B0..B19999, F, D, R, S and L (E, G and the
// global B entries are kept).
void ClearSaveSlotVariables();

}  // namespace orvo
