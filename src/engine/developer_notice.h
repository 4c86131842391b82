#pragma once
// A line for the author over the top of the frame (the developer
// configuration): a reload whose build failed says so there, in the system
// font, until the next reload. Drawn onto the composed frame just before it
// is presented, so it stands in shots and state runs too.
#include <string>
#include <string_view>

namespace orvo {

struct DeveloperNoticeRecord {
  std::string textCp932;  // empty: none shown
};
extern DeveloperNoticeRecord DeveloperNotice;

// Shows the line (UTF-8; characters CP932 lacks become `?`) from the next
// present on.
void ShowDeveloperNotice(std::string_view utf8);
void ClearDeveloperNotice();
// Draws the line over the frame when one is shown.
void DrawDeveloperNotice();

}  // namespace orvo
