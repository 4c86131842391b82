#pragma once
namespace orvo {

// The command-table entries of the message text and the window: message
// lines, name lines, page and click waits, WIN_OPEN, WIN_CLOSE, TW_SET,
// CLICK, CLS, CHG_TW and TW_MODE.
void InstallTextCommands();

}  // namespace orvo
