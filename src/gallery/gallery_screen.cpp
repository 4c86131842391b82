/*
 * Runs the gallery from two shared records: GalleryView, the parsed view, and GalleryScreen, its
 * images and pointer state. OpenGallery parses the view, loads its pictures and calls
 * BuildGalleryPage, which composes the page in soft images and then makes the handles that
 * DrawGallery draws. GalleryHover stores what lies under the pointer and GalleryPress acts on that
 * stored id, so a hover has to come before a press. DiscardGallery frees the images, and
 * CloseGallery adds the return to script mode.
 */
#include <algorithm>
#include <cstdio>
#include <string>

#include "archive/file.h"
#include "gallery/gallery.h"
#include "gallery/gallery_internal.h"
#include "graphics/image_store.h"
#include "graphics/layers.h"
#include "graphics/sprites.h"
#include "graphics/transition.h"
#include "platform/render/draw.h"
#include "platform/render/soft_image.h"
#include "platform/render/soft_ops.h"
#include "save/upcalls.h"
#include "script/image/image.h"
#include "script/script_error.h"
#include "script/upcalls.h"
#include "sound/effects.h"
#include "sound/music.h"
#include "sound/music_stream.h"
#include "sound/sound.h"
#include "state/engine/global.h"
#include "state/engine/settings.h"
#include "system/lifecycle.h"
#include "text/text_draw.h"

namespace orvo {

GalleryScreenRecord GalleryScreen;
std::function<int(std::string_view name)> GalleryPictureSource;

namespace gallery {

// The reset puts both ids back to -1, so the record no longer refers to what was deleted and can
// be filled again.
void Release(GalleryImage& p) {
  platform::DeleteImageHandle(p.image);
  platform::DeleteSoftImage(p.soft);
  p = {};
}

// Fills only the soft image and the size; nothing can be drawn until MakeHandle runs. An empty
// name gives an empty picture without a report. The caller owns the result and must Release it.
GalleryImage Load(const std::string& name) {
  GalleryImage p;
  if (name.empty()) return p;
  p.soft = GalleryPictureSource ? GalleryPictureSource(name) : LoadImage(name);
  const platform::SoftImage* image = platform::GetSoftImage(p.soft);
  if (image == nullptr) {
    ReportScriptError(MissingPictureMessage(name));
    p.soft = -1;
    return p;
  }
  p.width = image->width, p.height = image->height;
  return p;
}

// Drops the old handle first, so it can be called again whenever the soft image's pixels have
// changed, as RedrawCaption does.
void MakeHandle(GalleryImage& p) {
  platform::DeleteImageHandle(p.image);
  p.image = p.soft >= 0 ? platform::MakeImageHandle(p.soft) : -1;
}

platform::SoftImage* Soft(const GalleryImage& p) { return platform::GetSoftImage(p.soft); }

void Put(const GalleryImage& dst, const GalleryImage& src, int x, int y) {
  platform::SoftImage* d = Soft(dst);
  const platform::SoftImage* s = Soft(src);
  if (d && s) (void)platform::BlendOnto(*d, *s, x, y);
}

// Text in the given font size, or in the message font when 0.
void WriteText(platform::SoftImage& image, const std::string& text, int x, int y, uint32_t colour,
               int fontSize) {
  if (fontSize > 0) {
    (void)DrawLargeText(image, text, x, y, colour, fontSize, fontSize);
  } else {
    const int pitch = std::max(Config.textWindow[0].charPitch, 8);
    (void)DrawTextInto(image, text, x, y, colour, pitch);
  }
}

}  // namespace gallery

using namespace gallery;

namespace {

constexpr int kCaptionW = 700, kCaptionH = 40;
constexpr int kFullLevel = 16;
constexpr int kStopMusic = -500;
constexpr int kHoverSound = 4;
constexpr int kExitSound = 6;

const GallerySet& CurrentSet() {
  const GalleryViewRecord& v = GalleryView;
  // sets must not be empty. A negative currentSet turns into a huge size_t and so clamps to the
  // last set, not the first.
  return v.sets[std::clamp<size_t>(v.currentSet, 0, v.sets.size() - 1)];
}

GallerySet& MutableCurrentSet() { return const_cast<GallerySet&>(CurrentSet()); }

void ReleasePage() {
  GalleryScreenRecord& g = GalleryScreen;
  Release(g.base), Release(g.current), Release(g.highlight);
}

// Load results are assigned over these fields without freeing the old ones, so this must run
// before a view's pictures are loaded.
void ReleaseEverything() {
  GalleryScreenRecord& g = GalleryScreen;
  ReleasePage();
  Release(g.caption), Release(g.digits), Release(g.plate), Release(g.plate2);
  Release(g.picture);
  for (GalleryImage& t : g.tracks) Release(t);
  g.tracks.clear();
}

// The count text of an entry, glyph by glyph from the count font.
void PutCountGlyphs(const GalleryImage& font, const std::string& text, int x, int y) {
  platform::SoftImage* base = Soft(GalleryScreen.base);
  const platform::SoftImage* f = Soft(font);
  // The font is eleven glyphs stacked in one column, so a picture 110 high has cells 10 high.
  // Below 11 the cell height would be zero.
  if (!base || !f || f->height < 11) return;
  const int w = f->width, h = f->height / 11;
  // One scratch image serves every glyph: each cell is copied into it and blended from there onto
  // the page.
  const int one = platform::CreateSoftImage(w, h);
  platform::SoftImage* glyphImage = platform::GetSoftImage(one);
  for (size_t i = 0; glyphImage && i < text.size(); ++i) {
    // ":" follows "9" in ASCII, so it lands on index 10, the last cell. "3:12" uses cells 3, 10, 1
    // and 2; other characters leave a gap.
    const int glyph = text[i] - '0';
    if (glyph < 0 || glyph > 10) continue;
    (void)platform::CopySoftImageRect(*glyphImage, *f, 0, glyph * h, w, h, 0, 0);
    (void)platform::BlendOnto(*base, *glyphImage, x + static_cast<int>(i) * w, y);
  }
  platform::DeleteSoftImage(one);
}

void PutCounts() {
  const GalleryViewRecord& v = GalleryView;
  const GallerySet& set = CurrentSet();
  GalleryImage font = Load(v.countFont);
  for (int e = 0; e < kGalleryEntries; ++e) {
    if (set.state[e] == EntryState::None || v.entryX[e] < 0) continue;
    const int x0 = v.entryX[e], y = v.entryY[e] + v.countPos.y;
    if (font.soft >= 0) {
      // Style 1 starts the count at the entry's left edge; other styles make it end at countPos.x.
      // With the entry at 100, countPos.x 90 and glyphs 10 wide, "3:12" starts at 100 + 90 - 40 =
      // 150.
      const std::string text =
          std::to_string(set.seen[e]) + ":" + std::to_string(set.pictureCount[e]);
      const int x =
          v.countStyle == 1 ? x0 : x0 + v.countPos.x - static_cast<int>(text.size()) * font.width;
      PutCountGlyphs(font, text, x, y);
      continue;
    }
    const std::string text =
        std::to_string(set.seen[e]) + "/" + std::to_string(set.pictureCount[e]);
    // The same alignment as above, reckoning 8 pixels to a character: "3/12" starts at 100 + 90 -
    // 32 = 158.
    const int x = v.countStyle == 1 ? x0 : x0 + v.countPos.x - 8 * static_cast<int>(text.size());
    const uint32_t colour = set.seen[e] == set.pictureCount[e] ? 0xFFFFFFFFu : 0xFFC0C0C0u;
    // The count goes onto current as well, because highlights may copy the entry's rectangle from
    // there and would otherwise cover it.
    for (const GalleryImage* onto : {&GalleryScreen.base, &GalleryScreen.current})
      if (platform::SoftImage* s = Soft(*onto)) WriteText(*s, text, x, y, colour, v.countFontSize);
  }
  Release(font);
}

void RedrawCaption() {
  GalleryScreenRecord& g = GalleryScreen;
  const GalleryViewRecord& v = GalleryView;
  platform::SoftImage* caption = Soft(g.caption);
  if (!caption) return;
  // Clearing comes before the hover test, so moving off an entry leaves the caption blank.
  std::fill(caption->pixels.begin(), caption->pixels.end(), 0u);
  if (g.hoverId >= HoverId::FirstEntry && g.hoverId < HoverId::FirstButton) {
    const int e = g.hoverId - 1;
    const GallerySet& set = CurrentSet();
    std::string text;
    if (v.type == GalleryType::Cg) {
      text = std::to_string(set.seen[e]) + " / " + std::to_string(set.pictureCount[e]);
    } else {
      text = set.caption[e];
    }
    WriteText(*caption, text, 0, 0, 0xFFFFFFFFu, v.captionFontSize);
  }
  MakeHandle(g.caption);
}

void PlayTrack(int n) { PlayMusic(n); }

// The next unlocked track from the current one in `step` direction; the
// current one when every track is locked.
int StepTrack(int step) {
  const GalleryViewRecord& v = GalleryView;
  // Track numbers run from 1, and 0 means none chosen. With three tracks, a step of 1 from 3 gives
  // 4 and wraps to 1. Trying count times at the most ends the search when all are locked.
  const int count = static_cast<int>(v.tracks.size());
  if (count == 0) return GalleryScreen.currentTrack;
  int t = GalleryScreen.currentTrack;
  for (int tries = 0; tries < count; ++tries) {
    t += step;
    if (t < 1) t = count;
    if (t > count) t = 1;
    if (v.trackLocked[t - 1] == 0) return t;
  }
  return GalleryScreen.currentTrack;
}

void PressPause() {
  if (MusicStream.playState == MusicPlayState::Playing) {
    PauseMusicAndLoops();
  } else if (MusicStream.playState == MusicPlayState::Paused) {
    ResumeMusicAndLoops();
  }
}

void PressPlay() {
  GalleryScreenRecord& g = GalleryScreen;
  switch (MusicStream.playState) {
    case MusicPlayState::Playing:
      PlayMusic(0);
      break;
    case MusicPlayState::Paused:
      ResumeMusicAndLoops();
      break;
    default:
      // With no track chosen yet, play starts at track 1.
      PlayMusic(g.currentTrack == 0 ? 1 : g.currentTrack);
      break;
  }
}

void SwitchView(int32_t n) {
  // Closing comes first because it sets the mode to Script, which OpenGallery then sets back to
  // Gallery. If the new view cannot be opened, the game stays in script mode with the gallery
  // closed.
  CloseGallery();
  OpenGallery(n);
}

void PressButton(int slot) {
  GalleryScreenRecord& g = GalleryScreen;
  GalleryViewRecord& v = GalleryView;
  // In a music room Next and Prev step through tracks 1 to entryCount; elsewhere they step through
  // sets 0 to setCount - 1. Both wrap: with 12 entries, Next on track 12 gives 1.
  const bool room = v.type == GalleryType::MusicRoom;
  switch (slot) {
    case GalleryButton::Next:
      if (room) {
        g.currentTrack = g.currentTrack + 1 > v.entryCount ? 1 : g.currentTrack + 1;
        PlayTrack(g.currentTrack);
      } else if (v.setCount > 0) {
        v.currentSet = v.currentSet + 1 >= v.setCount ? 0 : v.currentSet + 1;
        // The pictures, thumbnails and plates belong to one set, so a change of set needs the page
        // composed anew.
        BuildGalleryPage();
      }
      return;
    case GalleryButton::Prev:
      if (room) {
        g.currentTrack = g.currentTrack - 1 < 1 ? v.entryCount : g.currentTrack - 1;
        PlayTrack(g.currentTrack);
      } else if (v.setCount > 0) {
        v.currentSet = v.currentSet - 1 < 0 ? v.setCount - 1 : v.currentSet - 1;
        BuildGalleryPage();
      }
      return;
    case GalleryButton::Exit:
      PlaySystemSound(kExitSound);
      PlayMusic(room ? 0 : kStopMusic);
      CloseGallery();
      return;
    case GalleryButton::Pause:
      PressPause();
      return;
    case GalleryButton::Play:
      PressPlay();
      return;
    case GalleryButton::Stop:
      PlayMusic(0);
      return;
    case GalleryButton::Hide:
      // Sets only a flag: GalleryPress uses it to take the next click, and GalleryHitTest to
      // switch the buttons off in views that scroll.
      if (!room) g.hidden = true;
      return;
    case GalleryButton::TrackPrev:
    case GalleryButton::TrackNext:
      if (room) return;
      g.currentTrack = StepTrack(slot == GalleryButton::TrackNext ? 1 : -1);
      // Still 0 when nothing was chosen and no unlocked track exists.
      if (g.currentTrack != 0) PlayTrack(g.currentTrack);
      return;
    default:
      return;  // BTN_SP1 and HELP have no action
  }
}

// One highlight of the list: copied from `from` at the rectangle, at full
// opacity while hovered or chosen, fading otherwise.
void DrawHighlight(int& fade, bool lit, int step, int left, int top, int w, int h, int from) {
  // The fade is left untouched when there is nothing to draw from.
  if (from < 0 || w <= 0 || h <= 0) return;
  const int ox = ScreenInfo.originX, oy = ScreenInfo.originY;
  if (lit) {
    fade = kFullLevel;
    platform::SetDrawBlend(platform::BlendMode::Alpha, 255);
  } else if (fade > 0) {
    // Level 16 gives 256, cut to 255; the next level, 15, gives 240. After the pointer leaves,
    // step 1 takes 16 draws to fade out and step 2 takes 8. A nonzero fadeType draws once more at
    // the present level and then drops to nothing.
    platform::SetDrawBlend(platform::BlendMode::Alpha, std::min(fade * 16, 255));
    fade = GalleryView.fadeType != 0 ? 0 : std::max(fade - step, 0);
  } else {
    return;
  }
  (void)platform::DrawImageRect(ox + left, oy + top, left, top, w, h, from, true);
  // Later draws share this blend setting, so it goes back to opaque.
  platform::SetDrawBlend(platform::BlendMode::Alpha, 255);
}

void DrawRect(int& fade, bool lit, int step, const GalleryRect& r, int from) {
  if (!r.present()) return;
  DrawHighlight(fade, lit, step, r.left, r.top, r.right - r.left, r.bottom - r.top, from);
}

// Views without a highlight picture light their entries from current. The result may be -1, which
// DrawHighlight ignores.
int HoverImage() {
  const GalleryScreenRecord& g = GalleryScreen;
  return g.highlight.image >= 0 ? g.highlight.image : g.current.image;
}

// Places from the right of a number of `places` digits; blank places skipped.
void DrawNumber(int value, int places, GalleryPoint at) {
  const GalleryImage& d = GalleryScreen.digits;
  if (d.image < 0 || d.height < 10) return;
  const int dw = d.width, dh = d.height / 10;
  char text[16];
  // Padding with blanks aligns the number to the right: 7 in three places becomes two blanks and
  // "7", drawn two digit widths from at.x.
  std::snprintf(text, sizeof text, "%*d", places, value);
  const int ox = ScreenInfo.originX, oy = ScreenInfo.originY;
  for (int i = 0; text[i] != 0; ++i) {
    if (text[i] < '0' || text[i] > '9') continue;
    (void)platform::DrawImageRect(ox + at.x + i * dw, oy + at.y, 0, (text[i] - '0') * dh, dw, dh,
                                  d.image, true);
  }
}

int Places(int n) { return n >= 1000 ? 4 : n >= 100 ? 3 : n >= 10 ? 2 : 1; }

void DrawCompletion() {
  const GalleryViewRecord& v = GalleryView;
  // With percentPictures the figure is already blended into the base by BuildGalleryPage, so
  // nothing is drawn here.
  if (v.type > GalleryType::Replay || v.percentPos.x <= 0 || v.percentPictures) return;
  if (v.totalItems <= 0) return;
  // A percentMaxPos.x of -1 selects the percentage, rounded down: 59 of 60 gives 98. Otherwise
  // seen and total are drawn as two numbers.
  if (v.percentMaxPos.x == -1) {
    DrawNumber(v.seenItems * 100 / v.totalItems, 3, v.percentPos);
  } else {
    // The total's width serves both numbers, so 7 of 120 keeps its last digit in the third place.
    const int places = Places(v.totalItems);
    DrawNumber(v.seenItems, places, v.percentPos);
    DrawNumber(v.totalItems, places, v.percentMaxPos);
  }
}

void DrawList() {
  GalleryScreenRecord& g = GalleryScreen;
  const GalleryViewRecord& v = GalleryView;
  const int ox = ScreenInfo.originX, oy = ScreenInfo.originY;
  // currentTrack counts from 1. In a music room it is an entry number and may exceed the track
  // pictures, hence the upper bound.
  if (g.currentTrack > 0 && g.currentTrack <= static_cast<int>(g.tracks.size()))
    (void)platform::DrawImage(ox + v.tracksPos.x, oy + v.tracksPos.y,
                              g.tracks[g.currentTrack - 1].image, true);
  const int hover = HoverImage();
  for (int e = 0; e < kGalleryEntries; ++e) {
    if (v.entryX[e] < 0) continue;
    DrawHighlight(g.entryFade[e], g.hoverId == e + 1, 1, v.entryX[e], v.entryY[e], v.entryW,
                  v.entryH, hover);
  }
  // Buttons fade with step 2, twice as fast as entries, sets and views.
  for (int b = 0; b < kGalleryButtons; ++b)
    DrawRect(g.buttonFade[b], g.hoverId == HoverId::FirstButton + b, 2, v.button[b], hover);
  for (int s = 0; s < kGallerySets; ++s) {
    if (s == v.currentSet && v.setButton[s].present()) {
      // The current set's button stays fully lit from current. The local level leaves setFade
      // alone, and so does not start a fade when the set changes.
      int full = kFullLevel;
      DrawRect(full, true, 1, v.setButton[s], g.current.image);
      continue;
    }
    DrawRect(g.setFade[s], g.hoverId == HoverId::FirstSetButton + s, 1, v.setButton[s], hover);
  }
  for (int k = 0; k < kGalleryViewButtons; ++k) {
    const bool lit = g.hoverId == HoverId::FirstViewButton + k || k == v.viewNumber;
    DrawRect(g.viewFade[k], lit, 1, v.viewButton[k], hover);
  }
  if (v.type != GalleryType::MusicRoom) return;
  const int playing = SystemFlags[S::musicPlaying];
  if (playing >= 1 && playing <= kGalleryEntries && v.entryX[playing - 1] >= 0) {
    // The playing entry pulses over 64 draws: t climbs from 0 to 31 and falls back. At count 40, t
    // is 63 - 40 = 23, an opacity of 184.
    int t = g.drawCount % 64;
    if (t > 31) t = 63 - t;
    platform::SetDrawBlend(platform::BlendMode::Alpha, std::min(8 * t, 255));
    const int e = playing - 1;
    (void)platform::DrawImageRect(ox + v.entryX[e], oy + v.entryY[e], v.entryX[e], v.entryY[e],
                                  v.entryW, v.entryH, g.current.image, true);
    platform::SetDrawBlend(platform::BlendMode::Alpha, 255);
  }
  int lit = kFullLevel;
  if (MusicStream.playState == MusicPlayState::Playing)
    DrawRect(lit, true, 1, v.button[GalleryButton::Play], g.current.image);
  else if (MusicStream.playState == MusicPlayState::Paused)
    DrawRect(lit, true, 1, v.button[GalleryButton::Pause], g.current.image);
}

}  // namespace

void OpenGallery(int32_t n) {
  GalleryScreenRecord& g = GalleryScreen;
  // The definition goes into script slot 1, where ParseView reads it below. A failure here returns
  // before the scene is touched.
  if (!ScriptUpcalls.loadScript || !ScriptUpcalls.loadScript("_VIEW", 1)) {
    ReportScriptError("_VIEW" + std::string(ScriptMessage::kMissingTail));
    return;
  }
  ClearSprites(0);
  GalleryView.chara.threePositions = false;
  StartTransition(2);
  if (n <= 0) n = g.lastView > 0 ? g.lastView : 1;
  g.lastView = n;
  std::vector<GalleryProblem> problems;
  if (!ParseView(ScriptSlots[1].strings, n, GalleryView, {}, &problems)) {
    ReportScriptError("VIEWER " + std::to_string(n) + ": _VIEW has no :VIEW_" + std::to_string(n));
    return;
  }
  // These problems are only reported; the view still opens with what could be parsed.
  for (const GalleryProblem& p : problems)
    ReportScriptError("_VIEW(" + std::to_string(p.line) + "): " + p.what);
  GalleryViewRecord& v = GalleryView;
  // Reopening a view resumes on its last set. View numbers outside the table start at set 0, as
  // does a remembered set the view does not have.
  v.currentSet = n < static_cast<int32_t>(g.lastSetOfView.size()) ? g.lastSetOfView[n] : 0;
  if (v.currentSet >= v.setCount) v.currentSet = 0;
  // Music rooms and views with tracks leave the music as it is, since the player chooses it there.
  if (v.type != GalleryType::MusicRoom && v.tracks.empty()) PlayMusic(v.musicNumber);
  ReleaseEverything();
  g.plate = Load(v.plate);
  g.plate2 = Load(v.plate2);
  g.digits = Load(v.digitStrip);
  for (const std::string& t : v.tracks) g.tracks.push_back(Load(t));
  g.hidden = false;
  // The plates and digits must be loaded by now: the page blends the plates in and makes the
  // handles for digits and tracks.
  BuildGalleryPage();
  g.caption.soft = platform::CreateSoftImage(kCaptionW, kCaptionH);
  g.caption.width = kCaptionW, g.caption.height = kCaptionH;
  MakeHandle(g.caption);
  SystemFlags[S::saveControl] = 2;
  CallUp(SaveUpcalls.updateWindowMenu);
  g.currentTrack = 0;
  g.open = true;
  // Zeroing both ids makes the GalleryHover call below see an entry under the pointer as new and
  // write its caption. That call does nothing unless open is already set.
  g.hoverId = g.previousHoverId = 0;
  GameState.gameMode = GameMode::Gallery;
  (void)GalleryHover();
}

void BuildGalleryPage() {
  GalleryScreenRecord& g = GalleryScreen;
  GalleryViewRecord& v = GalleryView;
  GallerySet& set = MutableCurrentSet();
  // With thumbnailField 1, a set that names no picture of its own falls back on the view's shared
  // page pictures.
  const bool own = std::any_of(set.pictures.begin(), set.pictures.end(),
                               [](const std::string& s) { return !s.empty(); });
  const std::array<std::string, 3>& names = v.type == GalleryType::MusicRoom ? v.pagePictures
                                            : v.thumbnailField == 1
                                                ? (own ? set.pictures : v.pagePictures)
                                                : set.pictures;
  ReleasePage();
  g.base = Load(names[0]);
  g.current = Load(names[1]);
  g.highlight = Load(names[2]);
  if (v.viewNumber >= 0 && v.viewNumber < static_cast<int32_t>(g.lastSetOfView.size()))
    g.lastSetOfView[v.viewNumber] = v.currentSet;
  if (v.percentPictures && v.totalItems > 0) {
    char name[16];
    // 45 seen of 60 loads "percent075".
    std::snprintf(name, sizeof name, "percent%03d", v.seenItems * 100 / v.totalItems);
    GalleryImage p = Load(name);
    Put(g.base, p, v.percentPos.x, v.percentPos.y);
    Release(p);
  }
  g.entryFade.fill(0);
  if (v.thumbnailField == 1) {
    for (int e = 0; e < kGalleryEntries; ++e) {
      if (set.state[e] < EntryState::Partly || v.entryX[e] < 0) continue;
      GalleryImage thumb = Load(set.thumb[e]);
      // The thumbnail goes onto all three pictures, so a highlight copied over the entry shows it
      // too.
      for (const GalleryImage* onto : {&g.current, &g.highlight, &g.base})
        Put(*onto, thumb, v.entryX[e], v.entryY[e]);
      Release(thumb);
    }
  }
  // GalleryHitTest refuses Locked and anything below it, so this is what makes the music room's
  // entries clickable.
  if (v.type == GalleryType::MusicRoom) set.state.fill(EntryState::Partly);
  if (v.type <= GalleryType::StaticList) {
    for (int e = 0; e < kGalleryEntries; ++e) {
      if (v.entryX[e] < 0) continue;
      if (set.state[e] == EntryState::Locked) {
        // The base is enough for a locked entry, as it can never be hovered. A Partly entry can,
        // so its plate goes onto the highlight sources too.
        Put(g.base, g.plate, v.entryX[e], v.entryY[e]);
      } else if (set.state[e] == EntryState::Partly) {
        for (const GalleryImage* onto : {&g.base, &g.current, &g.highlight})
          Put(*onto, g.plate2, v.entryX[e], v.entryY[e]);
      }
    }
  }
  // Counts come after the plates, which would otherwise cover them.
  if (v.countStyle != 0) PutCounts();
  // Handles are made last, from the finished pixels; anything blended into a soft image after this
  // would not show until they are made again.
  RemakeGalleryImages();
  g.viewer = 0;
}

// Rebuilds handles from the soft images, which are kept for this. The plates have none, being only
// blended into the page.
void RemakeGalleryImages() {
  GalleryScreenRecord& g = GalleryScreen;
  for (GalleryImage* p : {&g.base, &g.current, &g.highlight, &g.digits, &g.caption, &g.picture})
    MakeHandle(*p);
  for (GalleryImage& t : g.tracks) MakeHandle(t);
}

// The order of the tests decides overlaps: entries, buttons, view buttons, then set buttons; 0
// means nothing was hit. GalleryPress decodes the ids by range, so there may be at most 50
// entries, 19 buttons and 10 view buttons before the ranges collide.
int32_t GalleryHitTest(int32_t x, int32_t y) {
  const GalleryScreenRecord& g = GalleryScreen;
  const GalleryViewRecord& v = GalleryView;
  const GallerySet& set = CurrentSet();
  for (int e = 0; e < kGalleryEntries; ++e) {
    if (set.state[e] <= EntryState::Locked || v.entryX[e] < 0) continue;
    if (x >= v.entryX[e] && x < v.entryX[e] + v.entryW && y >= v.entryY[e] &&
        y < v.entryY[e] + v.entryH)
      return HoverId::FirstEntry + e;
  }
  if (!(g.hidden && v.chara.scrollMode != 0))
    for (int b = 0; b < kGalleryButtons; ++b)
      if (v.button[b].contains(x, y)) return HoverId::FirstButton + b;
  for (int k = 0; k < kGalleryViewButtons; ++k)
    if (v.viewButton[k].contains(x, y)) return HoverId::FirstViewButton + k;
  for (int s = 0; s < kGallerySets; ++s)
    if (v.setButton[s].contains(x, y)) return HoverId::FirstSetButton + s;
  return 0;
}

int GalleryHover() {
  GalleryScreenRecord& g = GalleryScreen;
  if (!g.open) return 0;
  // While the viewer is open hoverId keeps its old value, so the list beneath does not react.
  if (g.viewer != 0) {
    if (g.scrolling) SteerGalleryScroll();
    return 1;
  }
  g.hoverId = GalleryHitTest(InputState.mouseX, InputState.mouseY);
  // Acting only on a change remakes the caption and plays the sound once per item, not at each
  // pointer move. Moving onto nothing is silent.
  if (g.hoverId != g.previousHoverId) {
    if (GalleryView.type <= GalleryType::Replay) RedrawCaption();
    g.previousHoverId = g.hoverId;
    if (g.hoverId != 0) PlaySystemSound(kHoverSound);
  }
  return 1;
}

int GalleryPress(int buttons) {
  GalleryScreenRecord& g = GalleryScreen;
  if (!g.open) return 0;
  const bool right = (buttons & 2) != 0;
  const bool left = (buttons & 1) != 0;
  if (!left && !right) return 1;
  // A hidden view uses up the click to show itself again. In views with a scrollMode only the
  // right button does so, and a left click goes on to what lies below.
  if (g.hidden && (GalleryView.chara.scrollMode == 0 || right)) {
    g.hidden = false;
    return 1;
  }
  if (g.viewer != 0) {
    if (right)
      ClosePictureViewer();
    else
      NextGalleryPicture();
    return 1;
  }
  if (right) {
    PlayMusic(kStopMusic);
    CloseGallery();
    return 1;
  }
  // The id comes from the last GalleryHover; the press does no hit test of its own.
  const int32_t id = g.hoverId;
  const GalleryViewRecord& v = GalleryView;
  if (id >= HoverId::FirstEntry && id < HoverId::FirstButton) {
    switch (v.type) {
      case GalleryType::Cg:
        OpenPictureViewer(id - 1);
        break;
      case GalleryType::Replay:
        ReportScriptError("scene replay is not built yet");
        break;
      case GalleryType::MusicRoom:
        // Entry ids start at 1, so the id is also the track number, whereas OpenPictureViewer
        // above takes an index from 0.
        PlayMusic(id);
        g.currentTrack = id;
        break;
      default:
        break;
    }
  } else if (id >= HoverId::FirstButton && id < HoverId::FirstViewButton) {
    PressButton(id - HoverId::FirstButton);
  } else if (id >= HoverId::FirstViewButton && id < HoverId::FirstSetButton) {
    SwitchView(id - HoverId::FirstViewButton);
  } else if (id >= HoverId::FirstSetButton && id < HoverId::FirstSetButton + kGallerySets) {
    GalleryView.currentSet = id - HoverId::FirstSetButton;
    BuildGalleryPage();
  }
  return 1;
}

int GalleryRelease(int) { return GalleryScreen.open ? 1 : 0; }

int GalleryWheel() {
  GalleryScreenRecord& g = GalleryScreen;
  if (!g.open) return 0;
  if (g.viewer != 0 && g.zoomKind == 2 && g.picture.width > 0) {
    // Zoom is in thousandths, and fill is the zoom at which the picture is as wide as the game:
    // 1280 * 1000 / 2560 = 500. From 550, a positive delta stops at 500; a negative one stops at
    // 1000.
    const int fill = ScreenInfo.gameWidth * 1000 / g.picture.width;
    if (InputState.wheelDelta > 0)
      g.zoom = std::max(g.zoom - 100, fill);
    else if (InputState.wheelDelta < 0)
      g.zoom = std::min(g.zoom + 100, 1000);
  }
  return 1;
}

void GalleryTick() {}

void DrawGallery() {
  GalleryScreenRecord& g = GalleryScreen;
  if (!g.open) return;
  // Counts draws, not time; the pulse of the playing entry runs on it.
  ++g.drawCount;
  const int ox = ScreenInfo.originX, oy = ScreenInfo.originY;
  platform::SetDrawBlend(platform::BlendMode::Alpha, 255);
  if (g.base.image >= 0) (void)platform::DrawImage(ox, oy, g.base.image, false);
  DrawCompletion();
  const GalleryViewRecord& v = GalleryView;
  if (v.type <= GalleryType::Replay && v.captionPos.x != 0 && g.caption.image >= 0)
    (void)platform::DrawImage(ox + v.captionPos.x, oy + v.captionPos.y, g.caption.image, true);
  // The open viewer takes the place of the list, over the same base picture.
  if (g.viewer != 0) {
    DrawPictureViewer();
    return;
  }
  DrawList();
}

void CloseGallery() {
  // A second call does nothing, so the background and mode change once per closing.
  if (!GalleryScreen.open) return;
  DiscardGallery();
  SystemFlags[S::saveControl] = 2;
  CallUp(SaveUpcalls.updateWindowMenu);
  ShowBackground("S000", 1);
  GameState.gameMode = GameMode::Script;
  SystemFlags[S::playContext] = PlayContext::NoGame;
}

void DiscardGallery() {
  GalleryScreenRecord& g = GalleryScreen;
  // lastView and lastSetOfView are kept, so the next opening finds its view and set again.
  ReleaseEverything();
  g.open = false;
  g.viewer = 0;
  g.scrolling = false;
  g.hidden = false;
  g.hoverId = g.previousHoverId = 0;
}

void ResetGalleryAtStartup() {
  ResetSystemAtStartup();  // every image and handle below is gone with it
  // Plain assignment, not Release, because the ids no longer name anything. It also forgets the
  // remembered views and sets that DiscardGallery keeps.
  GalleryScreen = GalleryScreenRecord{};
  GalleryView = GalleryViewRecord{};
  SetGalleryPictures({});
}

}  // namespace orvo
