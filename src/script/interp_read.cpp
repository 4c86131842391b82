// Read tracking of message lines, and conditions given as text.
#include <algorithm>
#include <cstring>

#include "script/compile.h"
#include "script/image/image.h"
#include "script/interp_internal.h"
#include "script/interpreter.h"
#include "script/variables.h"
#include "state/engine/global.h"
#include "state/text/text_state.h"

namespace orvo {

static std::array<uint8_t, kReadMessageBitCount / 8> readMessageBits{};

std::array<uint8_t, kReadMessageBitCount / 8>& ReadMessageBits() { return readMessageBits; }

namespace {

void SetSkip(bool on) {
  MessageState.skip = on ? 1 : 0;
  SystemFlags[S::skipHeld] = on ? 1 : 0;
}

// Skipping is forced while Ctrl is held.
bool SkipForced() { return InputState.ctrlHeld != 0; }

}  // namespace

int32_t CheckRead() {
  const int slot = SystemFlags[S::subScriptActive] != 0 ? 1 : 0;
  const int64_t bit = int64_t{Interpreter.lineBase} + ScriptSlots[slot].currentLine;
  // A base that puts the line outside the bit area tracks nothing.
  const bool tracked = bit >= 0 && bit < kReadMessageBitCount;
  const int index = tracked ? static_cast<int>(bit) : 0;
  // Sampled before either path below sets the bit, so a line's first showing counts as unread and
  // its next as read.
  const bool wasRead = tracked && TestBit(readMessageBits.data(), index);
  const int32_t normal = SystemFlags[S::messageColour];
  const int32_t readColour =
      Variables.g[G::readTextColour] != 0 ? SystemFlags[S::readMessageColour] : normal;

  // Returns before the skipUnreadMode rules, so a line shown under forced skipping is marked read
  // without changing the skip state.
  if (SkipForced()) {
    SystemFlags[S::lastLineRead] = 0;
    if (wasRead) return readColour;
    if (tracked) SetBit(readMessageBits.data(), index, true);
    return normal;
  }
  if (Interpreter.lineBase < 0) {
    SystemFlags[S::lastLineRead] = 1;
    return normal;
  }
  const int32_t before = SystemFlags[S::lastLineRead];
  int32_t colour = normal;
  if (wasRead) {
    SystemFlags[S::lastLineRead] = 1;
    colour = readColour;
    // In mode 1 a read line sets skipping from the quick switch; modes 0 and 1 both end it at an
    // unread line, and from 2 up neither happens.
    if (Variables.g[G::skipUnreadMode] == 1) SetSkip(MessageWindow.quickSkipSwitch != 0);
  } else {
    SystemFlags[S::lastLineRead] = 0;
    if (Variables.g[G::skipUnreadMode] < 2) SetSkip(false);
  }
  if (SystemFlags[S::lastLineRead] != before && ScriptUpcalls.refreshQuickButtons) {
    ScriptUpcalls.refreshQuickButtons();
  }
  if (tracked) SetBit(readMessageBits.data(), index, true);
  return colour;
}

bool EvaluateText(std::string_view text) {
  std::vector<uint8_t> code = CompileExpression(text);
  ScriptSlot& s = ScriptSlots[3];
  // The buffer is grown once and reused, so bytes of an earlier, longer expression can remain past
  // codeSize.
  if (s.code.size() < kMaxCodeSize) s.code.assign(kMaxCodeSize, 0);
  const size_t size = std::min<size_t>(code.size(), kMaxCodeSize);
  std::memcpy(s.code.data(), code.data(), size);
  s.codeSize = static_cast<uint32_t>(size);
  s.pc = 0;
  MarkCodeChanged(s);
  OperandReader r;
  r.slot = &s;
  r.slotIndex = 3;
  // The evaluation must run first, as it may set truncated; a condition cut short counts as false.
  return EvaluateCondition(r) && !r.truncated;
}

}  // namespace orvo
