// The expression compiler and the `var` operand reader.
//
// Expression tokens: 0..234 a variable (two bytes, encoded index high byte
// first), 235/236/237 a constant of 1/2/4 bytes (little-endian), 238.. the
// operators, 255 the end.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script/compile_internal.h"

namespace orvo::compiler {
namespace {

// Turns expression text into a flat run of byte tokens, and a single operand into a 16-bit
// variable index. AppendExpression scans the upper-cased text once from left to right and appends
// tokens in source order, with no precedence, grouping or syntax check. The bank table maps a
// letter and number to one index, and the scanner, the operand reader and the range text all look
// letters up there. EmitExpression appends to a compilation's code and reports problems through
// its State, while CompileExpression needs no State and returns its own bytes.
struct Bank {
  char letter;
  uint16_t offset;  // encoded index of number 0
  int32_t first;    // numbers the compiler accepts
  int32_t last;
};

// Q is the random pseudo-bank: Q n reads 0..n-1, so Q0 is refused, and the
// reader takes n up to 1899.
constexpr Bank kBanks[] = {
    {'V', 0, 0, 9999},    {'B', 10000, 0, 29999}, {'F', 40000, 0, 9999}, {'E', 50000, 0, 999},
    {'D', 51000, 0, 999}, {'R', 52000, 0, 999},   {'S', 53000, 0, 999},  {'L', 54000, 0, 99},
    {'G', 55000, 0, 99},  {'Q', 55100, 1, 1899},
};
// Must equal the offset in the Q row above, because a bare number in VariableReference is read as
// a Q number.
constexpr uint16_t kQOffset = 55100;

// Matches capitals only, so callers upper-case first; a lower-case letter gives nullptr.
const Bank* FindBank(char letter) {
  for (const Bank& b : kBanks) {
    if (b.letter == letter) return &b;
  }
  return nullptr;
}

// First byte of the first non-variable token.
constexpr uint16_t kFirstTokenIndex = 235 * 256;
// An index no bank holds; the reader reports it when it is used.
constexpr uint16_t kNoBankIndex = kFirstTokenIndex - 1;

// Picks the shortest form that keeps the signed value: 200 takes one byte, 300 becomes 236, 44, 1,
// and 40000 needs 237 because it exceeds INT16_MAX. Negatives down to -32768 use the two-byte
// form.
void EmitConstant(std::vector<uint8_t>* out, int32_t v) {
  if (v >= 0 && v <= 255) {
    out->push_back(235);
    out->push_back(static_cast<uint8_t>(v));
  } else if (v >= INT16_MIN && v <= INT16_MAX) {
    const auto u = static_cast<uint16_t>(v);
    out->insert(out->end(), {236, static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8)});
  } else {
    const auto u = static_cast<uint32_t>(v);
    out->insert(out->end(), {237, static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8),
                             static_cast<uint8_t>(u >> 16), static_cast<uint8_t>(u >> 24)});
  }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Up to 128 the number is its own code; above that it counts in hundreds, so 129..199 give 128,
// 1000 gives 137, and 12800 or more stays at 255.
uint8_t TransitionCode(int32_t n) {
  if (n <= 128) return static_cast<uint8_t>(n);
  const int32_t code = n / 100 + 127;
  return static_cast<uint8_t>(code > 255 ? 255 : code);
}

std::string BankRangeText(char letter) {
  const Bank* bank = FindBank(letter);
  if (!bank) return {};
  return std::string(1, letter) + " takes " + std::to_string(bank->first) + ".." +
         std::to_string(bank->last);
}

// "b7" gives 10007 and "50" gives 55150, the same as Q50. 0xFFFF means empty text or a letter of
// no bank.
uint16_t VariableReference(std::string_view text) {
  if (text.empty()) return 0xFFFF;
  if (IsDigit(text[0])) {
    return static_cast<uint16_t>(kQOffset + static_cast<uint32_t>(LeadingDecimal(text, 0)));
  }
  const char letter = platform::UpperCaseCp932(text.substr(0, 1))[0];
  const Bank* bank = FindBank(letter);
  if (!bank) return 0xFFFF;
  return static_cast<uint16_t>(bank->offset + static_cast<uint32_t>(LeadingDecimal(text, 1)));
}

void AppendExpression(std::string_view text, std::vector<uint8_t>* out,
                      std::vector<std::string>* messages, std::string* scratch) {
  std::string own;
  std::string& s = scratch ? *scratch : own;
  platform::UpperCaseCp932Into(text, &s);
  if (const size_t p = s.find(";;"); p != std::string::npos) s.resize(p);
  if (const size_t p = s.find("//"); p != std::string::npos) s.resize(p);

  size_t i = 0;
  auto next = [&](size_t k) { return i + k < s.size() ? s[i + k] : '\0'; };
  while (i < s.size()) {
    const char c = s[i];
    // `)` ends the scan but `(` is merely skipped, so "(V1+2)*3" compiles as V1+2.
    if (c == '@' || c == '!' || c == ')') break;
    // The second byte can equal an ASCII letter, `[`, `|` or `@`, so both bytes are passed
    // together.
    if (IsCp932LeadByte(static_cast<uint8_t>(c))) {
      i += 2;  // a double-byte character means nothing here
      continue;
    }
    if (c == '$') {
      // Unsigned, so overlong numbers wrap; $FFFFFFFF becomes -1 and a lone `$` gives 0.
      uint32_t v = 0;
      for (++i; i < s.size() && HexDigit(s[i]) >= 0; ++i) {
        v = v * 16u + static_cast<uint32_t>(HexDigit(s[i]));
      }
      EmitConstant(out, static_cast<int32_t>(v));
      continue;
    }
    if (IsDigit(c)) {
      uint32_t v = 0;
      for (; i < s.size() && IsDigit(s[i]); ++i) v = v * 10u + static_cast<uint32_t>(s[i] - '0');
      EmitConstant(out, static_cast<int32_t>(v));
      continue;
    }
    if (const Bank* bank = FindBank(c)) {
      ++i;
      int32_t n = 0;
      // At most five digits belong to the variable; a sixth starts a separate constant. No digits
      // means number 0.
      for (int k = 0; k < 5 && i < s.size() && IsDigit(s[i]); ++k, ++i) n = n * 10 + (s[i] - '0');
      uint32_t index = bank->offset + static_cast<uint32_t>(n);
      if (n < bank->first || n > bank->last) {
        if (messages)
          messages->push_back(std::string(msg::kVariableRange) + std::string(1, c) +
                              std::to_string(n));
        // Written without the bank's offset, as a plain index; one that would
        // read as an operator token becomes an index outside every bank.
        index = static_cast<uint32_t>(n);
        // B75000 would exceed 60160, so it is written as 60159, bytes 234 and 255, and still reads
        // as a variable.
        if (index >= kFirstTokenIndex) index = kNoBankIndex;
      }
      out->push_back(static_cast<uint8_t>(index >> 8));
      out->push_back(static_cast<uint8_t>(index));
      continue;
    }
    // 0 means nothing to emit; no operator uses that value.
    uint8_t token = 0;
    size_t width = 1;
    switch (c) {
      case '+':
        token = 238;
        break;
      case '-':
        token = 239;
        break;
      case '*':
        token = 240;
        break;
      case '/':
        token = 241;
        break;
      case '%':
        token = 244;
        break;
      case '[':
        token = 253;
        break;
      case ']':
        token = 254;
        break;
      case '=':
        if (next(1) == '<') {
          token = 250, width = 2;
        } else if (next(1) == '>') {
          token = 248, width = 2;
        } else {
          token = 245;
        }
        break;
      case '<':
        if (next(1) == '=') {
          token = 250, width = 2;
        } else if (next(1) == '>') {
          token = 246, width = 2;
        } else {
          token = 249;
        }
        break;
      case '>':
        if (next(1) == '=') {
          token = 248, width = 2;
        } else {
          token = 247;
        }
        break;
      case '&':
        token = 251, width = next(1) == '&' ? 2 : 1;
        break;
      case '|':
        token = 252, width = next(1) == '|' ? 2 : 1;
        break;
      default:
        break;  // spaces, "(" and anything else are skipped
    }
    if (token) out->push_back(token);
    i += width;
  }
  // Written even for empty text, so the output always has an end token.
  out->push_back(255);
}

void EmitExpression(State& s, std::string_view text) {
  std::vector<std::string> texts;
  AppendExpression(text, &s.code, &texts, &s.expression);
  // Reported only after the whole expression is in the code; a range error does not stop the
  // emission.
  for (std::string& t : texts) Report(s, std::move(t));
}

}  // namespace orvo::compiler

namespace orvo {

// With null messages, out-of-range variables are still rewritten, but silently.
std::vector<uint8_t> CompileExpression(std::string_view text, std::vector<std::string>* messages) {
  std::vector<uint8_t> out;
  compiler::AppendExpression(text, &out, messages);
  return out;
}

}  // namespace orvo
