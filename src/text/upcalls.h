#pragma once
// The services of higher layers (the backlog, saving and the confirmation
// panel) that the message text and the window's quick buttons call, and the
// staff roll that takes the message lines while it runs. The screens the
// buttons open (backlog, save and load, configuration) open through the
// screen table (state/engine/screens.h). Assigned by
// engine/wiring.cpp (subsystems not built yet get their named stand-ins); a null entry (tests of
// this library) does nothing or answers "no".
#include <string>
#include <string_view>

#include "state/engine/call_up.h"

namespace orvo {

// One closed page for the backlog: its text without tags, the background
// and sprite descriptors of the scene it was shown over, and the speaker
// name followed by "," and the page's voices (comma-separated). CP932.
struct BacklogEntry {
  std::string text;
  std::string background;
  std::string sprites;
  std::string speakerAndVoices;
};

struct TextUpcallTable {
  // Backlog: a closed page handed over.
  void (*addBacklogEntry)(const BacklogEntry& entry) = nullptr;
  // Save data: quick save (true when it saved) and quick load.
  bool (*quickSave)() = nullptr;
  void (*quickLoad)() = nullptr;
  // Menus: the confirmation panel of a kind with its own text (2 and 8 from
  // the title buttons, 6 the quick-save notice CONFIRM_QS).
  void (*openConfirm)(int kind) = nullptr;
  // Staff roll: a message line (its text) or an empty line (empty text)
  // handed over while the roll runs; the roll makes its picture
  // (MakeCreditLine, credit_line.h).
  void (*rollLine)(std::string_view text) = nullptr;
};
extern TextUpcallTable TextUpcalls;

}  // namespace orvo
