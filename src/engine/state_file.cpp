/*
 * Builds one JSON text describing what the engine shows, plays and offers for clicking, by reading
 * the global state records and assigning to none of them. EngineStateJson drives the work: it
 * fills a JsonObject field by field, and the static helpers each return a finished piece of JSON
 * (an array, an object or null) that is put in as it stands. Game text passes through JsonString,
 * which converts CP932 to UTF-8 and then escapes it. There is no separate validation step, so each
 * helper must return well-formed JSON by itself, with its own commas and brackets.
 */
#include "engine/state_file.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "backlog/backlog.h"
#include "config/config_screen.h"
#include "gallery/gallery.h"
#include "graphics/image_store.h"
#include "graphics/layers.h"
#include "graphics/sprites.h"
#include "graphics/transition.h"
#include "platform/backends/backend.h"
#include "platform/files/text_convert.h"
#include "save/screen/save_screen.h"
#include "script/image/image.h"
#include "script/interpreter.h"
#include "script/script_error.h"
#include "script/variables.h"
#include "select/hot_spots.h"
#include "sequences/roll.h"
#include "sound/effects.h"
#include "sound/music_stream.h"
#include "sound/voice.h"
#include "sound/volume.h"
#include "state/debug/debug_state.h"
#include "state/engine/global.h"
#include "state/engine/screens.h"
#include "state/engine/settings.h"
#include "state/save/save_state.h"
#include "state/sound/sound_state.h"
#include "state/text/text_state.h"
#include "system/confirm_panel.h"
#include "system/menus.h"
#include "text/message.h"

namespace orvo {

// Takes text that is already UTF-8 and returns it quoted. Bytes from 0x20 up, other than the quote
// and the backslash, are copied unchanged, so multi-byte characters come through whole. An empty
// input gives a pair of quotes.
static std::string EscapeUtf8(const std::string& utf8) {
  std::string out = "\"";
  // The unsigned type matters: with a signed char, the bytes of a multi-byte character would be
  // negative and fall into the `c < 0x20` branch below.
  for (unsigned char c : utf8) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
          out += buffer;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

// Conversion has to come before escaping. In CP932 the second byte of a character may be 0x5C, the
// code of the backslash (表 is 0x95 0x5C), and escaping the raw bytes would split such a character.
// Text that is already UTF-8 must go to EscapeUtf8 directly.
std::string JsonString(const std::string& cp932) {
  return EscapeUtf8(platform::Cp932ToUtf8(cp932));
}

namespace {
// Collects the fields of the outer object in call order. The text starts as the lone opening
// brace, so a size above 1 means that a field is already there and a comma is due.
struct JsonObject {
  std::string text = "{";
  // The value is appended without quoting or escaping, so the caller passes finished JSON: a
  // number, true, false, null, an array, an object or a JsonString result. The key is not escaped
  // either and must be plain text.
  void Field(const char* key, const std::string& rawValue) {
    if (text.size() > 1) text += ",\n ";
    text += "\"";
    text += key;
    text += "\": ";
    text += rawValue;
  }
  void Int(const char* key, int64_t value) { Field(key, std::to_string(value)); }
  // Returns a closed copy and leaves `text` itself open.
  std::string Close() { return text + "}\n"; }
};
}  // namespace

// The `line` field of the instruction slot 0 runs next, or -1 past its code.
static int32_t NextInstructionLine() {
  const ScriptSlot& slot = ScriptSlots[0];
  // The line number takes two bytes, so both must lie inside the code: with a codeSize of 10, pc 8
  // is still read and pc 9 gives -1. The second test covers a buffer shorter than the size
  // recorded for it.
  if (slot.pc + 2 > slot.codeSize || slot.code.size() < slot.codeSize) return -1;
  return slot.code[slot.pc] | (slot.code[slot.pc + 1] << 8);
}

// Every filled sprite slot: where it is drawn and with what alpha.
static std::string SpritesJson() {
  std::string out = "[";
  // Appends one slot's object to `out`. Position and alpha are parameters because the two modes
  // below work them out differently; the names come from the slot itself.
  auto add = [&](int slot, int x, int y, int alpha) {
    const SpriteSlot& s = Sprites.slots[static_cast<size_t>(slot)];
    std::string names = "[";
    // The clamp keeps the loop inside `layerFiles` even if the slot's layer count is larger than
    // the array.
    const int layers = std::min(s.layerCount, kMaxSpriteLayers);
    for (int l = 0; l < layers; ++l) {
      if (names.size() > 1) names += ", ";
      names += JsonString(s.layerFiles[static_cast<size_t>(l)]);
    }
    if (out.size() > 1) out += ",\n   ";
    out += "{\"slot\": " + std::to_string(slot) + ", \"name\": " + JsonString(s.name) +
           ", \"names\": " + names + "], \"x\": " + std::to_string(x) +
           ", \"y\": " + std::to_string(y) + ", \"alpha\": " + std::to_string(alpha) + "}";
  };
  // Sprites.count is both a number and a mode. From 1 to kLineUpMax it is how many leading slots
  // to look at; kCharacterMode means that the whole slot array is scanned. Any other value leaves
  // the list empty.
  if (Sprites.count >= 1 && Sprites.count <= kLineUpMax) {
    for (int i = 0; i < Sprites.count; ++i) {
      const SpriteSlot& s = Sprites.slots[static_cast<size_t>(i)];
      if (s.layerCount == 0) continue;
      // The motion flags hold 256ths, so they are divided before use: a MotionX of 640 moves the
      // sprite by 2 pixels, the fraction being dropped. In this mode alpha comes from the flags as
      // well, not from the slot.
      add(i, s.x + SystemFlags[S::MotionX(i)] / 256, s.y + SystemFlags[S::MotionY(i)] / 256,
          SystemFlags[S::MotionAlpha(i)] / 256);
    }
  } else if (Sprites.count == kCharacterMode) {
    for (int i = 0; i < kSpriteSlotCount; ++i) {
      const SpriteSlot& s = Sprites.slots[static_cast<size_t>(i)];
      // Here the offset and alpha are stored in the slot in whole units, so nothing is divided.
      if (s.layerCount > 0) add(i, s.x + s.drawOffsetX, s.y + s.drawOffsetY, s.alpha);
    }
  }
  return out + "]";
}

static std::string ObjectsJson() {
  std::string out = "[";
  for (int slot = 0; slot < kObjectSlotCount; ++slot) {
    const ObjectSlot& o = ObjectSlots[static_cast<size_t>(slot)];
    // A layer flag of 0 marks the slot as not shown. Apart from the name, an object's values are
    // read from SystemFlags, not from its ObjectSlot.
    if (SystemFlags[S::Object(slot, ObjectField::layer)] == 0) continue;
    if (out.size() > 1) out += ",\n   ";
    out += "{\"slot\": " + std::to_string(slot) + ", \"name\": " + JsonString(o.name) +
           ", \"x\": " + std::to_string(SystemFlags[S::Object(slot, ObjectField::x)]) +
           ", \"y\": " + std::to_string(SystemFlags[S::Object(slot, ObjectField::y)]) +
           ", \"alpha\": " + std::to_string(SystemFlags[S::Object(slot, ObjectField::alpha)]) +
           ", \"layer\": " + std::to_string(SystemFlags[S::Object(slot, ObjectField::layer)]) + "}";
  }
  return out + "]";
}

// While the staff roll runs: its credit lines on screen, top first.
static std::string StaffRollJson() {
  if (!StaffRoll.running) return "null";
  // Pointers are enough, since the slots stay in place while this function sorts and prints them.
  std::vector<const CreditSlot*> shown;
  for (const CreditSlot& slot : StaffRoll.slots)
    if (!slot.picture.empty()) shown.push_back(&slot);
  // `life` doubles as the vertical position written as "y" below, so ascending order puts the top
  // line first. The stable sort keeps lines with equal `life` in slot order.
  std::stable_sort(shown.begin(), shown.end(),
                   [](const CreditSlot* a, const CreditSlot* b) { return a->life < b->life; });
  std::string lines = "[";
  for (const CreditSlot* slot : shown) {
    if (lines.size() > 1) lines += ", ";
    lines +=
        "{\"text\": " + JsonString(slot->text) + ", \"y\": " + std::to_string(slot->life) + "}";
  }
  return "{\"lines\": " + lines + "], \"fast\": " + (StaffRoll.fast ? "true" : "false") +
         ", \"ending\": " + std::to_string(StaffRoll.ending) + "}";
}

// While a choice or click map is open: every spot the player may click,
// with its branch's text and its rectangle.
static std::string ChoicesJson() {
  std::string out = "[";
  const BranchList* list = CurrentBranchList();
  const bool open =
      GameState.gameMode == GameMode::Choice || GameState.gameMode == GameMode::ClickMap;
  // `open` is part of the loop condition, so outside the two choosing modes the result is an empty
  // array. The kMaxHotSpots test keeps the index inside `spots` whatever `count` says.
  for (int32_t i = 0; open && list != nullptr && i < HotSpots.count && i < kMaxHotSpots; ++i) {
    const HotSpot& s = HotSpots.spots[static_cast<size_t>(i)];
    // `branch` indexes the texts of the current list; a spot pointing outside it has no text to
    // show and is left out.
    if (s.branch < 0 || s.branch >= list->count) continue;
    if (out.size() > 1) out += ",\n   ";
    // HotSpots.hovered counts from 1: a value of 3 marks the spot at index 2, and 0 marks none.
    // Because spots can be skipped, a position in the output need not equal the spot's index.
    out += "{\"text\": " + JsonString(list->texts[static_cast<size_t>(s.branch)]) +
           ", \"x\": " + std::to_string(s.left) + ", \"y\": " + std::to_string(s.top) +
           ", \"w\": " + std::to_string(s.right - s.left) +
           ", \"h\": " + std::to_string(s.bottom - s.top) +
           ", \"hovered\": " + (HotSpots.hovered == i + 1 ? "true" : "false") + "}";
  }
  return out + "]";
}

// Writes all N items in order, so a reader can rely on the array index being the channel or list
// number. `text` receives the item and its index and must return finished JSON as a std::string.
template <typename T, size_t N, typename F>
static std::string JsonArray(const std::array<T, N>& items, F&& text) {
  std::string out = "[";
  for (size_t i = 0; i < N; ++i) out += (i ? ", " : "") + text(items[i], i);
  return out + "]";
}

// The channels that play now, each with the volume last given to it
// (0..255; the music stream's as its attenuation in hundredths of a dB).
static void SoundFields(JsonObject& json) {
  // A channel that is not playing is reported with an empty name or a volume of 0, so values left
  // in the record from an earlier sound do not show up. For channels kept as a number, a negative
  // one means that nothing plays.
  const SoundStateRecord& s = SoundState;
  json.Int("music", SystemFlags[S::musicPlaying]);
  json.Int("musicVolume", s.music >= 0 ? s.musicLevel : 0);
  json.Int("musicStream", MusicStream.playState);
  json.Int("musicAttenuation", MusicStream.source >= 0 ? MusicStream.attenuation : 0);
  // Asked once, so that the name and the volume of a channel are decided by the same answer.
  const bool voice = IsVoicePlaying(), effect = IsEffectPlaying();
  json.Field("voice", JsonString(voice ? s.voiceName : ""));
  json.Int("voiceVolume", voice ? s.voiceLevel : 0);
  json.Field("effect", JsonString(effect ? s.effectName : ""));
  json.Int("effectVolume", effect ? s.effectLevel : 0);
  // A silent loop channel keeps its place as an empty string. Entry i here and entry i of
  // "loopVolumes" therefore describe the same channel.
  json.Field("loops", JsonArray(s.loopSoundNames, [&](const std::string& name, size_t i) {
               return JsonString(s.loop[i] >= 0 ? name : "");
             }));
  json.Field("loopVolumes", JsonArray(s.loopLevel, [&](int32_t level, size_t i) {
               return std::to_string(s.loop[i] >= 0 ? level : 0);
             }));
  json.Field("backgroundVoice", JsonString(s.backgroundVoiceName));
  json.Field("backgroundVoiceVolumes",
             JsonArray(s.backgroundVoiceLevel, [&](int32_t level, size_t i) {
               return std::to_string(s.backgroundVoice[i] >= 0 ? level : 0);
             }));
}

// The open right-button, bar or side menu's items in game pixels.
static std::string MenuItemsJson() {
  std::string out = "[";
  for (const MenuItemView& item : MenuItems()) {
    if (out.size() > 1) out += ", ";
    // The menu text is UTF-8 already, so it skips the CP932 conversion in JsonString.
    out += "{\"text\": " + EscapeUtf8(item.textUtf8) +
           ", \"enabled\": " + (item.enabled ? "true" : "false") +
           ", \"hovered\": " + (item.hovered ? "true" : "false") +
           ", \"x\": " + std::to_string(item.x) + ", \"y\": " + std::to_string(item.y) +
           ", \"w\": " + std::to_string(item.w) + ", \"h\": " + std::to_string(item.h) + "}";
  }
  return out + "]";
}

// While the save or load screen is open: its view, page and the page's
// slots with their rectangles in game pixels; null otherwise.
static std::string SaveScreenJson() {
  if (GameState.overlayScreen != OverlayScreen::SaveLoad) return "null";
  const SaveScreenState& s = SaveScreen;
  std::string slots = "[";
  // Slot i and rectangle i belong together; the loop ends with the shorter list, so a slot without
  // a rectangle is not written.
  for (size_t i = 0; i < s.slots.size() && i < s.layout.slots.size(); ++i) {
    const ShownSlot& shown = s.slots[i];
    const SlotRect& r = s.layout.slots[i];
    if (slots.size() > 1) slots += ",\n   ";
    slots += "{\"slot\": " + std::to_string(shown.slot) +
             ", \"used\": " + (shown.used ? "true" : "false") +
             ", \"unusable\": " + (shown.unusable ? "true" : "false") +
             ", \"reason\": " + JsonString(shown.reason) +
             ", \"caption\": " + JsonString(shown.caption) + ", \"x\": " + std::to_string(r.x) +
             ", \"y\": " + std::to_string(r.y) + ", \"w\": " + std::to_string(r.w) +
             ", \"h\": " + std::to_string(r.h) + "}";
  }
  return std::string("{\"view\": ") + (s.view == SaveView::Save ? "\"save\"" : "\"load\"") +
         ", \"page\": " + std::to_string(s.page) + ", \"mode\": " + std::to_string(s.mode) +
         ", \"hovered\": " + std::to_string(s.hovered) +
         ", \"latestSave\": " + std::to_string(SaveRecords.latestSave) + ", \"slots\": " + slots +
         "]}";
}

// The open configuration screen: its page and every element that exists.
static std::string ConfigScreenJson() {
  std::string out = "{\"page\": " + std::to_string(ConfigScreen.page) + ", \"elements\": [";
  // A flag is needed because `out` already holds the page when the loop starts, so the size test
  // used by the other lists would not tell whether an element came before.
  bool first = true;
  for (int e = 0; e < kScreenElementCount; ++e) {
    const ScreenElement& r = Config.screenElements[static_cast<size_t>(e)];
    if (!r.present) continue;
    // The id is the index in the element table, so ids have gaps where elements are absent.
    out += std::string(first ? "" : ", ") + "{\"id\": " + std::to_string(e) +
           ", \"kind\": " + std::to_string(ConfigScreen.kinds[static_cast<size_t>(e)]) +
           ", \"value\": " + std::to_string(ConfigElementValue(e)) +
           ", \"x\": " + std::to_string(r.x1) + ", \"y\": " + std::to_string(r.y1) +
           ", \"w\": " + std::to_string(r.x2 - r.x1) + ", \"h\": " + std::to_string(r.y2 - r.y1) +
           "}";
    first = false;
  }
  return out + "]}";
}

namespace {

// The open gallery page, or null outside the gallery.
std::string GalleryJson() {
  const GalleryScreenRecord& g = GalleryScreen;
  // Both tests must hold: the record can be marked open while the game is in another mode, and
  // then null is written.
  if (!g.open || GameState.gameMode != GameMode::Gallery) return "null";
  const GalleryViewRecord& v = GalleryView;
  const GallerySet& set = v.sets[static_cast<size_t>(v.currentSet)];
  std::string entries = "[";
  for (int e = 0; e < kGalleryEntries; ++e) {
    // A negative x means that the entry has no place on the page. Entries in state None are
    // dropped too, except in the music room, where the state does not decide whether an entry is
    // listed.
    if (v.entryX[e] < 0 || (v.type != GalleryType::MusicRoom && set.state[e] == EntryState::None))
      continue;
    if (entries.size() > 1) entries += ",\n   ";
    entries += "{\"index\": " + std::to_string(e) +
               ", \"locked\": " + (set.state[e] == EntryState::Locked ? "true" : "false") +
               ", \"x\": " + std::to_string(v.entryX[e]) +
               ", \"y\": " + std::to_string(v.entryY[e]) + ", \"w\": " + std::to_string(v.entryW) +
               ", \"h\": " + std::to_string(v.entryH) + "}";
  }
  std::string out =
      "{\"view\": " + std::to_string(v.viewNumber) + ", \"type\": " + std::to_string(v.type) +
      ", \"page\": " + std::to_string(v.currentSet) + ", \"entries\": " + entries + "]";
  // The "viewer" key is present only while something is being viewed; a reader must test for it
  // instead of expecting null.
  if (g.viewer != 0)
    out += ", \"viewer\": {\"entry\": " + std::to_string(g.viewerEntry) +
           ", \"field\": " + std::to_string(g.viewerField) +
           ", \"scrollMode\": " + std::to_string(g.scrollMode) +
           ", \"zoom\": " + std::to_string(g.zoom) + "}";
  return out + "}";
}

// Counts the set bits, one per seen image: a byte of 0x05 adds 2.
int SeenImageCount() {
  int count = 0;
  for (uint8_t byte : SaveState.seenImageBits) count += __builtin_popcount(byte);
  return count;
}

}  // namespace

std::string EngineStateJson(int32_t pass) {
  JsonObject json;
  json.Int("frame", pass);
  json.Int("gameMode", GameState.gameMode);
  json.Int("overlayScreen", GameState.overlayScreen);
  json.Field("screen", JsonString(OpenScreenName()));
  json.Int("waitState", GameState.waitState);
  json.Int("effectBusy", GameState.effectBusy);
  json.Int("sleepRemainingMs", GameState.sleepRemainingMs);
  json.Field("script", JsonString(MainScriptName()));
  json.Int("line", NextInstructionLine());
  json.Int("callDepth", CallDepth());

  std::string vars = "{";
  // Variables equal to zero are not listed, so a name missing from "vars" reads as 0. The key goes
  // in unescaped.
  ForEachNonZeroVariable([&](const std::string& key, int64_t value) {
    if (vars.size() > 1) vars += ", ";
    vars += "\"" + key + "\": " + std::to_string(value);
  });
  json.Field("vars", vars + "}");

  std::string errors = "[";
  for (const std::string& e : ScriptErrors()) {
    if (errors.size() > 1) errors += ",\n   ";
    errors += JsonString(e);
  }
  json.Field("errors", errors + "]");
  // The player's notice of a failed save or load while it shows.
  json.Field("notice", JsonString(SaveNotice.stepsLeft > 0 ? SaveNotice.text : std::string()));

  json.Field("background", JsonString(BgLayer.name));
  json.Field("overlay", JsonString(OverlayLayer.name));
  json.Field("sprites", SpritesJson());
  json.Field("objects", ObjectsJson());
  json.Field("face", JsonString(FaceLayer.name));
  json.Int("transition", Transition.kind);
  json.Field("message", JsonString(PageText()));
  // The name text counts only while its state says that there is a speaker; otherwise an empty
  // string is written.
  json.Field("speaker",
             JsonString(SpeakerName.state != NameState::None ? SpeakerName.text : std::string()));
  json.Field("typing", MessageState.typing != 0 ? "true" : "false");
  json.Field("windowShown", SystemFlags[S::messageWindowShown] != 0 ? "true" : "false");
  SoundFields(json);
  json.Field("choices", ChoicesJson());
  json.Int("menu", GameState.sideMenuState);
  json.Field("menuItems", MenuItemsJson());
  json.Int("confirm", GameState.confirmKind);
  json.Field(
      "confirmText",
      JsonString(GameState.confirmKind != ConfirmKind::None ? ConfirmPanel.text : std::string()));
  json.Int("screenMode", Registry.screenMode);
  int width = 0, height = 0;
  const platform::Backend& backend = platform::ActiveBackend();
  // The backend may leave this function unset; the size then stays [0, 0].
  if (backend.windowPixelSize) backend.windowPixelSize(&width, &height);
  json.Field("windowSize", "[" + std::to_string(width) + ", " + std::to_string(height) + "]");
  json.Field("staffRoll", StaffRollJson());
  // Only the number of lines in each log is written, not the lines.
  json.Field("logs", JsonArray(DebugLogs.lists, [](const LogList& list, size_t) {
               return std::to_string(list.lines.size());
             }));
  // The recorded pages, oldest first, and how far back a backlog view stands.
  std::string backlog = "[";
  for (const std::string& text : Backlog.texts) {
    if (backlog.size() > 1) backlog += ", ";
    backlog += JsonString(text);
  }
  json.Field("backlog", backlog + "]");
  const bool backlogOpen = GameState.overlayScreen == OverlayScreen::BacklogScreen ||
                           GameState.overlayScreen == OverlayScreen::BacklogInWindow;
  // Backlog.step is reported only while one of the two backlog views is open; otherwise the
  // position is 0.
  json.Int("backlogPosition", backlogOpen ? Backlog.step : 0);
  json.Field("saveScreen", SaveScreenJson());
  // Unlike "saveScreen" and "gallery", which become null, this key is absent while its screen is
  // closed.
  if (ConfigScreen.open) json.Field("configScreen", ConfigScreenJson());
  json.Int("playContext", SystemFlags[S::playContext]);
  json.Int("seenImages", SeenImageCount());
  json.Field("gallery", GalleryJson());
  return json.Close();
}

}  // namespace orvo
