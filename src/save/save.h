#pragma once
// Save data: the global file save00.sav and the numbered slot files
// "save%02d.sav" in the save folder (platform/files/save_folder.h).
//
// Every file is written whole to a temporary file in the save folder,
// synced and renamed over the old one (then the folder is synced), so a
// crash or a full disk leaves the old file as it was. Every file is read
// and checked whole before anything of the running game changes.
#include <cstdint>
#include <filesystem>
#include <string>

namespace orvo {

// The automatic save a choice or click map makes when it appears: rotation
// in the automatic-save page. Called once the game mode is Choice or
// ClickMap, so that a load runs the branch block again and reopens them.
void AutoSave();

// The global data merged into save00.sav (bits once set stay set), then,
// for slot >= 1, the slot file written. True when everything asked for was
// written; false (reported, the old files left as they were, the slot not
// marked used) otherwise. Refused without a report while a manpu effect
// holds the game and, for a slot, outside normal play.
[[nodiscard]] bool SaveGame(int slot);
// save00.sav written from memory: bits cleared in memory are cleared in the
// file (the flag commands after clearing flags).
[[nodiscard]] bool WriteGlobal();
// The global data read at start-up; a missing or damaged file gives the
// configured defaults (damaged: reported, and the file is not merged from
// on the next save).
void LoadGlobalData();
// Slot n restored and the script resumed at its saved place. False when
// the file is missing (nothing happens) or refused (reported, marked
// unusable; nothing of the running game changed).
[[nodiscard]] bool LoadGame(int slot);

// Rotation in the quick-save page, then the save; true only when the new
// quick save is on disk. Refused while saving is not allowed (S0, the
// window menu's state) and without a quick-save page.
[[nodiscard]] bool QuickSave();
// At start-up: a quick or automatic save that a crash interrupted is
// finished from what is on disk, and the save folder's left-over temporary
// files are removed.
void RecoverSaveFolder();
// The newest quick save loaded (nothing when there is none).
void QuickLoad();

// S24 = 1 when none of slots 1..200 exists, else 0.
void AnySaveExists();
// The caption cache of slots 1..200 read afresh; the page the screens show
// becomes `page`.
void ReadCaptions(int page);
// LATEST_SAVE and LATEST_SAVE_PAGE written to the settings store.
void StoreLatest();
// LATEST_SAVE and LATEST_SAVE_PAGE read back, each kept only when it names
// a slot or page that exists (else 0).
void ReadLatest();

// Slot n's file ("save01.sav", ..., "save100.sav", ...) in the save folder.
std::filesystem::path SlotPath(int slot);
// Page geometry from the configuration (pages 0 is 10); the slots are
// capped at the 200 the caption cache holds.
void ComputeSlotGeometry();

// The slot operations of the save screens, each safe against a failure
// half way: a copy goes to a temporary file, synced, renamed over the
// target; a move onto a used slot exchanges the two files in one step. The
// captions are not read again (the screens do that).
[[nodiscard]] bool CopySlot(int from, int to);
[[nodiscard]] bool MoveSlot(int from, int to);
[[nodiscard]] bool DeleteSlot(int slot);

}  // namespace orvo
