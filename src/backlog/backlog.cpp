// The backlog's record: added to as pages close, emptied by the game reset,
// carried by the save files.
#include "backlog/backlog.h"

#include <algorithm>

#include "text/message.h"

namespace orvo {

BacklogRecord Backlog;

void AddBacklogEntry(const BacklogEntry& entry) {
  BacklogRecord& b = Backlog;
  b.texts.push_back(entry.text);
  b.backgrounds.push_back(entry.background);
  b.voices.push_back(entry.speakerAndVoices);
  b.lineUps.push_back(entry.sprites);
  if (b.texts.size() <= kBacklogLimit) return;
  for (auto* list : {&b.texts, &b.backgrounds, &b.voices, &b.lineUps})
    list->erase(list->begin(), list->begin() + static_cast<std::ptrdiff_t>(kBacklogDrop));
}

namespace {
void EmptyLists() {
  const int32_t step = Backlog.step;
  Backlog = BacklogRecord{};
  Backlog.step = step;
}
}  // namespace

void ClearBacklog() {
  EmptyLists();
  MessagePage.lines.clear();
}

void CaptureBacklog(save::SlotHeader& header) {
  const BacklogRecord& b = Backlog;
  header.backlog.clear();
  header.backlog.reserve(b.texts.size());
  for (size_t i = b.texts.size(); i-- > 0;)
    header.backlog.push_back({b.texts[i], b.backgrounds[i], b.lineUps[i], b.voices[i]});
}

void RestoreBacklog(const save::SlotHeader& header, const save::SlotBanks&) {
  EmptyLists();
  BacklogRecord& b = Backlog;
  // The header holds them newest first; a save from elsewhere may hold more
  // than the record keeps: the newest are kept.
  const size_t kept = std::min(header.backlog.size(), kBacklogLimit);
  for (size_t i = kept; i-- > 0;) {
    const BacklogEntry& e = header.backlog[i];
    b.texts.push_back(e.text);
    b.backgrounds.push_back(e.background);
    b.voices.push_back(e.speakerAndVoices);
    b.lineUps.push_back(e.sprites);
  }
}

}  // namespace orvo
