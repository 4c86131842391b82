// The script commands of the message text and the window. Each handler
// reads all of its operands first; a truncated instruction changes nothing
// (the interpreter reports it).
#include "text/text_commands.h"

#include <array>

#include "script/commands.h"
#include "script/image/opcodes.h"
#include "script/interpreter.h"
#include "state/engine/global.h"
#include "state/engine/settings.h"
#include "state/text/text_state.h"
#include "text/message.h"
#include "text/message_window.h"
#include "text/upcalls.h"

namespace orvo {

namespace {

// CLICK and the click wait count the auto countdown as for this many bytes.
constexpr int32_t kClickWaitLength = 20;

int MessageLine(OperandReader& r) {
  const std::string text = SubstituteNames(r.Str());
  if (r.truncated) return StepEnd::Next;
  // While the staff roll runs, the line is a credit line, and the script
  // waits for the roll's next period.
  if (GameState.gameMode == GameMode::StaffRoll) {
    CallUp(TextUpcalls.rollLine, std::string_view(text));
    return StepEnd::Stop;
  }
  const uint32_t colour = static_cast<uint32_t>(CheckRead());
  const bool skipping = MessageState.skip != 0;
  ShowMessage(text, colour);
  return skipping ? StepEnd::Extra : StepEnd::Next;
}

// An empty line leaves a gap in the staff roll; elsewhere it does nothing.
int EmptyLine(OperandReader&) {
  if (GameState.gameMode == GameMode::StaffRoll) CallUp(TextUpcalls.rollLine, std::string_view());
  return StepEnd::Next;
}

int PageWait(OperandReader&) {
  if (Config.textWaitMode != 0) StartAutoCountdown(MessagePage.lengthSinceWait);
  MessagePage.lengthSinceWait = 0;
  GameState.waitState = WaitState::MessageClick;
  return StepEnd::Stop;
}

int ClickWait(OperandReader&) {
  GameState.waitState = WaitState::Click;
  StartAutoCountdown(kClickWaitLength);
  MessagePage.lengthSinceWait = 0;
  return StepEnd::Stop;
}

void NameTheSpeaker(const std::string& name) {
  const uint32_t colour = static_cast<uint32_t>(CheckRead());
  SetSpeakerName(name, colour);
  SpeakerName.recorded = name;
}

int PlayerName(OperandReader& r) {
  const int n = r.Byte();
  if (r.truncated) return StepEnd::Next;
  NameTheSpeaker(n < static_cast<int>(Registry.names.size())
                     ? Registry.names[static_cast<size_t>(n)]
                     : std::string());
  return StepEnd::Next;
}

int Name(OperandReader& r) {
  const std::string name = SubstituteNames(r.Str());
  if (r.truncated) return StepEnd::Next;
  NameTheSpeaker(name);
  return StepEnd::Next;
}

int WindowOpen(OperandReader& r) {
  const int16_t ms = r.Short();
  if (r.truncated) return StepEnd::Stop;
  if (r.opcode == Opcode::WinOpen)
    OpenWindow(ms);
  else
    CloseWindow(ms);
  return StepEnd::Stop;
}

int WindowShown(OperandReader& r) {
  const int shown = r.Byte();
  if (r.truncated) return StepEnd::Next;
  SetWindowShown(shown != 0);
  return StepEnd::Next;
}

int Click(OperandReader&) {
  GameState.waitState = WaitState::Click;
  StartAutoCountdown(kClickWaitLength);
  return StepEnd::Stop;
}

int ClosePage(OperandReader&) {
  CloseMessagePage();
  return StepEnd::Stop;
}

int ChangeWindow(OperandReader& r) {
  const std::string name = r.Str();
  std::array<int32_t, 10> values{};
  for (int32_t& v : values) v = r.Short();
  if (r.truncated) return StepEnd::Next;
  ChangeWindowPicture(name, values);
  return StepEnd::Next;
}

int WindowMode(OperandReader& r) {
  const int type = r.Byte();
  if (r.truncated) return StepEnd::Next;
  SetWindowType(type);
  return StepEnd::Next;
}

}  // namespace

void InstallTextCommands() {
  CommandTable[Opcode::Text] = &MessageLine;
  CommandTable[Opcode::Empty] = &EmptyLine;
  CommandTable[Opcode::PageWait] = &PageWait;
  CommandTable[Opcode::ClickWait] = &ClickWait;
  CommandTable[Opcode::PlayerName] = &PlayerName;
  CommandTable[Opcode::Name] = &Name;
  CommandTable[Opcode::WinOpen] = &WindowOpen;
  CommandTable[Opcode::WinClose] = &WindowOpen;
  CommandTable[Opcode::TwSet] = &WindowShown;
  CommandTable[Opcode::Click] = &Click;
  CommandTable[Opcode::Cls] = &ClosePage;
  CommandTable[Opcode::ChgTw] = &ChangeWindow;
  CommandTable[Opcode::TwMode] = &WindowMode;
}

}  // namespace orvo
