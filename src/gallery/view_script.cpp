/*
 * Turns the lines of the "_VIEW" script into one view's record, and into the list in which seen
 * pictures are looked up. ParseView resets the record, then reads the common block, the view's
 * header and its set blocks, because the header's type, set count and thumbnail field decide how
 * entries are read. LoadGalleryDefinitions builds the picture list in a separate walk over all
 * views and has to run first, since IsPictureSeen finds nothing in an empty list. A picture's
 * place in that list is also its bit in the save state, so the script's order gives the saved bits
 * their meaning.
 */
#include "gallery/view_script.h"

#include <algorithm>
#include <unordered_map>

#include "fields/line_fields.h"
#include "platform/files/cp932.h"
#include "script/image/image.h"
#include "script/upcalls.h"
#include "script/variables.h"
#include "state/save/save_state.h"

namespace orvo {

GalleryViewRecord GalleryView;

namespace {

constexpr std::string_view kViewFile = "_VIEW";
// The bit of Variables.e that RecordSeenPicture sets once a listed picture has been seen.
constexpr int32_t kSomePictureSeenBit = 998;
// CP932 texts the file's readers write into labels.
constexpr std::string_view kNobody = "\x82\xc8\x82\xb5";           // なし
constexpr std::string_view kUnknown = "\x81\x48\x81\x48\x81\x48";  // ？？？
// ↑ ↓ → ← □ ◎ ○, in the order the viewer reads them.
constexpr std::string_view kMarkers[] = {"\x81\xaa", "\x81\xab", "\x81\xa8", "\x81\xa9",
                                         "\x81\xa0", "\x81\x9d", "\x81\x9b"};

struct KeyLine {
  std::string_view key;   // before the first colon; "" without one
  std::string_view args;  // after it
};

// A line without a colon gives an empty key, and so does a label such as ":VIEW_2", where nothing
// stands before the colon; ParseView ends the set blocks at such a line.
KeyLine SplitKey(std::string_view line) {
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos) return {};
  return {line.substr(0, colon), line.substr(colon + 1)};
}

// The arguments' fields, "," or ":" separated, each without its leading
// blanks and tabs.
std::vector<std::string> Fields(std::string_view args) {
  // An empty text still gives one empty field, which WalkReplayFlags counts on when it takes the
  // first.
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    size_t end = start;
    while (end < args.size() && args[end] != ',' && args[end] != ':') ++end;
    size_t first = start;
    while (first < end && (args[first] == ' ' || args[first] == '\t')) ++first;
    out.emplace_back(args.substr(first, end - first));
    if (end >= args.size()) break;
    start = end + 1;
  }
  return out;
}

struct Args {
  std::vector<std::string> fields;
  explicit Args(std::string_view text) : fields(Fields(text)) {}
  const std::string& text(size_t i) const {
    static const std::string kEmpty;
    return i < fields.size() ? fields[i] : kEmpty;
  }
  // Coordinates and counts stay where sums cannot overflow.
  int32_t number(size_t i) const {
    return std::clamp<int32_t>(ParseNumber(text(i)), -1000000, 1000000);
  }
  GalleryRect rect(size_t i = 0) const {
    return {number(i), number(i + 1), number(i + 2), number(i + 3)};
  }
  GalleryPoint point(size_t i = 0) const { return {number(i), number(i + 1)}; }
  // Up to `limit` label-and-name pairs, until the first empty label.
  std::vector<GalleryPair> pairs(size_t limit) const {
    std::vector<GalleryPair> out;
    for (size_t i = 0; out.size() < limit && !text(2 * i).empty(); ++i)
      out.push_back({text(2 * i), text(2 * i + 1)});
    return out;
  }
};

// A key shorter than the prefix does not match, but a longer one does: "PLATE2" starts with
// "PLATE". In the chains below the longer key must therefore be tested first.
bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The entry a set line's number key names: "0..." the next automatic index,
// N the index N - 1; -1 outside the page.
int32_t EntryIndex(std::string_view key, int32_t* autoIndex) {
  if (key.empty() || !IsDigit(key[0])) return -1;
  // A numbered key leaves the automatic count alone: the keys 0, 0, 5, 0 give the indexes 0, 1, 4,
  // 2.
  const int32_t index = key[0] == '0' ? (*autoIndex)++ : ParseNumber(key) - 1;
  return index >= 0 && index < kGalleryEntries ? index : -1;
}

bool DefaultPictureSeen(std::string_view name) { return IsPictureSeen(name); }
bool DefaultEBit(int32_t bit) { return bit >= 0 && bit < 1000 && TestBit(Variables.e.data(), bit); }

// Fills the record line by line. Reset, Common, Header and SetLine have to run in this order,
// because later steps read what the earlier ones stored. The key passed to Header and SetLine must
// not be empty, as they look at key[0].
class ViewParser {
 public:
  ViewParser(GalleryViewRecord& view, const GalleryFacts& facts,
             std::vector<GalleryProblem>* problems)
      : v_(view), problems_(problems) {
    seen_ = facts.pictureSeen ? facts.pictureSeen : &DefaultPictureSeen;
    eBit_ = facts.eBit ? facts.eBit : &DefaultEBit;
  }

  void Reset() {
    // The values copied back carry over from the previous view, so a view whose lines omit them
    // keeps them; the rest returns to its defaults. entryX stays -1 for an entry the header gives
    // no place.
    const GalleryViewRecord kept = std::move(v_);
    v_ = GalleryViewRecord{};
    v_.musicNumber = kept.musicNumber;
    v_.entryW = kept.entryW, v_.entryH = kept.entryH;
    v_.pagePictures = kept.pagePictures;
    v_.countPos = kept.countPos;
    v_.loopPictures = kept.loopPictures;
    v_.fadeType = kept.fadeType;
    v_.entryX.fill(-1);
  }

  void Common(std::string_view key, const Args& a, int line) {
    if (StartsWith(key, "M")) {
      if (key.size() >= 2 && IsDigit(key[1]))
        v_.viewButton[key[1] - '0'] = a.rect();
      else
        Problem(line, "a view button is M0..M9");
    } else if (StartsWith(key, "TRACKS")) {
      v_.tracksPos = a.point();
      v_.tracks.clear();
      for (size_t i = 2; v_.tracks.size() < kGalleryTracks && !a.text(i).empty(); ++i)
        v_.tracks.push_back(a.text(i));
    } else if (StartsWith(key, "TR_LIMITED")) {
      // Field 0 is the track counted from 1, field 1 the bit that opens it: "3,120" leaves
      // trackLocked[2] at 1 while bit 120 is clear.
      const int32_t t = a.number(0);
      if (t >= 1 && t <= kGalleryTracks)
        v_.trackLocked[t - 1] = eBit_(a.number(1)) ? 0 : 1;
      else
        Problem(line, "TR_LIMITED names track " + std::to_string(t) + " (1..20)");
    } else if (StartsWith(key, "TR_PREV")) {
      v_.button[GalleryButton::TrackPrev] = a.rect();
    } else if (StartsWith(key, "TR_NEXT")) {
      v_.button[GalleryButton::TrackNext] = a.rect();
    } else if (StartsWith(key, "STOP")) {
      v_.button[GalleryButton::Stop] = a.rect();
    } else if (StartsWith(key, "PAUSE")) {
      v_.button[GalleryButton::Pause] = a.rect();
    } else if (StartsWith(key, "PLAY")) {
      v_.button[GalleryButton::Play] = a.rect();
    }
  }

  void Header(std::string_view key, const Args& a, int line) {
    GalleryViewRecord& v = v_;
    GalleryCharacterData& c = v.chara;
    if (IsDigit(key[0])) {
      const int32_t n = ParseNumber(key);
      if (n < 1 || n > kGalleryEntries) return Problem(line, "entry numbers are 1..50");
      v.entryX[n - 1] = a.number(0), v.entryY[n - 1] = a.number(1);
      // The highest number, not the number of lines: a header with entries 1 and 7 alone has a
      // count of 7.
      v.entryCount = std::max(v.entryCount, n);
    } else if (StartsWith(key, "TYPE")) {
      v.type = a.number(0);
      if (v.type < GalleryType::Cg || v.type > GalleryType::CharacterViewer) {
        Problem(line, "unknown view type " + std::to_string(v.type) + " (0..4)");
        v.type = GalleryType::StaticList;
      }
    } else if (StartsWith(key, "GRA")) {
      // The meaning of GRA depends on the type, so TYPE has to come before it in the header.
      if (v.type == GalleryType::CharacterViewer) {
        c.backgrounds = a.pairs(kGalleryCostumes);
      } else {
        v.pagePictures = {a.text(0), a.text(1), a.text(2)};
        // Field 0 of an entry is then its thumbnail, so its pictures are counted from field 1.
        if (v.type < GalleryType::MusicRoom) v.thumbnailField = 1;
      }
    } else if (StartsWith(key, "CHARA")) {
      c.characters.clear();
      for (GalleryPair& p : a.pairs(kGalleryCharacters))
        c.characters.push_back({std::move(p), {}, {}});
      // threePositions comes from AXIS_BTN, so the extra choice is added only when that line
      // stands before CHARA.
      if (c.threePositions)
        c.characters.push_back({{std::string(kNobody), std::string(kNobody)}, {}, {}});
    } else if (StartsWith(key, "CHR_PANEL")) {
      c.panelPos = a.point();
    } else if (StartsWith(key, "CHR_TXT_OFS")) {
      c.labelOffset = a.number(0);
    } else if (StartsWith(key, "CHR_DARK")) {
      c.hasDarkLayer = true;
      // Clamped before the cast, which would otherwise turn 300 into 44.
      for (int i = 0; i < 4; ++i) c.dark[i] = static_cast<uint8_t>(std::clamp(a.number(i), 0, 255));
    } else if (StartsWith(key, "AXIS_BTN")) {
      for (int i = 0; i < 3; ++i) c.axisX[i] = a.number(i);
      c.axisY = a.number(3), c.axisW = a.number(4), c.axisH = a.number(5);
      c.threePositions = true;
    } else if (StartsWith(key, "SCROLL")) {
      c.scrollMode = a.number(0);
    } else if (StartsWith(key, "CHR_FIX")) {
      for (int i = 0; i < 4; ++i) c.rowFixed[i] = a.number(i);
    } else if (StartsWith(key, "TEXTWIN")) {
      c.textWindowButton = a.rect();
    } else if (StartsWith(key, "HELP")) {
      v.button[GalleryButton::Help] = a.rect();
    } else if (StartsWith(key, "SEL_Y")) {
      for (int i = 0; i < 4; ++i) c.rowY[i] = a.number(i);
      c.rowH = a.number(4);
    } else if (StartsWith(key, "SEL_X")) {
      for (int i = 0; i < 4; ++i) c.arrowX[i] = a.number(i);
    } else if (StartsWith(key, "PLATE2")) {
      v.plate2 = a.text(0);
    } else if (StartsWith(key, "PLATE")) {
      v.plate = a.text(0);
    } else if (StartsWith(key, "SET")) {
      v.setCount = std::clamp(a.number(0), 0, kGallerySets);
      if (a.number(0) > kGallerySets) Problem(line, "a view has at most 40 sets");
    } else if (StartsWith(key, "MUSIC")) {
      v.musicNumber = a.number(0);
    } else if (StartsWith(key, "THM_SIZE")) {
      v.entryW = a.number(0), v.entryH = a.number(1);
    } else if (const int slot = NamedButton(key); slot >= 0) {
      v.button[slot] = a.rect();
    } else if (StartsWith(key, "CAPTION")) {
      v.captionPos = a.point();
    } else if (StartsWith(key, "CAP_FONTSIZE")) {
      v.captionFontSize = a.number(0);
    } else if (StartsWith(key, "PER_NUM")) {
      if (a.text(0) == "100")
        v.percentPictures = true;
      else
        v.digitStrip = a.text(0);
    } else if (StartsWith(key, "PER_POS")) {
      v.percentPos = a.point();
    } else if (StartsWith(key, "PER_MPOS")) {
      v.percentMaxPos = a.point();
    } else if (StartsWith(key, "SABUN_TYPE")) {
      v.countStyle = a.number(0);
      // Puts the size back to 0, so a SABUN_FONTSIZE line has to follow this one to take effect.
      v.countFontSize = 0;
    } else if (StartsWith(key, "SABUN_FONTSIZE")) {
      v.countFontSize = a.number(0);
    } else if (StartsWith(key, "SABUN_FONT")) {
      v.countFont = a.text(0);
    } else if (StartsWith(key, "SABUN_POS")) {
      v.countPos = a.point();
    } else if (StartsWith(key, "LOOP")) {
      v.loopPictures = a.number(0);
    } else if (StartsWith(key, "FADETYPE")) {
      v.fadeType = a.number(0);
    } else if (key[0] == 'P' && key.size() >= 2 && IsDigit(key[1])) {
      // One or two digits count, and P0 means P1: "P12" gives 12 and writes setButton[11].
      int32_t n = key[1] - '0';
      if (key.size() >= 3 && IsDigit(key[2])) n = n * 10 + (key[2] - '0');
      n = std::max(n, 1);
      if (n <= kGallerySets)
        v.setButton[n - 1] = a.rect();
      else
        Problem(line, "set buttons are P1..P40");
    }
  }

  // One line of set block s.
  void SetLine(int32_t s, std::string_view key, const Args& a, std::string_view args, int line) {
    GalleryViewRecord& v = v_;
    if (v.type == GalleryType::CharacterViewer) return CharacterLine(s, key, a);
    GallerySet& set = v.sets[s];
    if (StartsWith(key, "GRA")) {
      set.pictures = {a.text(0), a.text(1), a.text(2)};
      return;
    }
    if (!IsDigit(key[0])) return;
    const int32_t e = EntryIndex(key, &autoIndex_);
    if (e < 0) return Problem(line, "an entry outside the page's 50");
    switch (v.type) {
      case GalleryType::Cg: {
        // Kept whole, marks included, because NextGalleryPicture splits it again and reads the
        // marks.
        set.text[e] = std::string(args);
        set.thumb[e] = PictureNameWithoutMarkers(a.text(0));
        int32_t count = 0, seen = 0;
        for (size_t f = v.thumbnailField; f <= kGalleryLastPictureField && !a.text(f).empty();
             ++f) {
          ++count;
          if (seen_(PictureNameWithoutMarkers(a.text(f)))) ++seen;
        }
        set.pictureCount[e] = count, set.seen[e] = seen;
        // Locked is tested first, so an entry without pictures is Locked, not Complete. Four
        // pictures with one seen give Partly.
        set.state[e] = seen == 0       ? EntryState::Locked
                       : seen == count ? EntryState::Complete
                                       : EntryState::Partly;
        v.totalItems += count, v.seenItems += seen;
        break;
      }
      case GalleryType::Replay: {
        set.text[e] = a.text(1);
        set.caption[e] = a.text(2);
        set.thumb[e] = a.text(3);
        // The first field is the bit that opens the replay; the entry counts as one item in the
        // totals, seen when that bit is set.
        const bool open = eBit_(a.number(0));
        set.state[e] = open ? EntryState::Complete : EntryState::Locked;
        v.totalItems += 1, v.seenItems += open ? 1 : 0;
        break;
      }
      case GalleryType::StaticList:
        set.text[e] = std::string(args);
        set.state[e] = EntryState::Partly;
        break;
      default:
        break;
    }
  }

  void CharacterLine(int32_t s, std::string_view key, const Args& a) {
    std::vector<GalleryCharacter>& all = v_.chara.characters;
    // Block s belongs to character s; blocks past the last character are ignored.
    if (s >= static_cast<int32_t>(all.size())) return;
    GalleryCharacter& c = all[s];
    if (StartsWith(key, "CONDITION")) {
      // While the bit is clear the character is masked. This clears only what was read so far, so
      // a BODY or FACE line further down in the block fills its list again.
      if (!eBit_(a.number(0))) {
        c.label = {std::string(kUnknown), std::string(kUnknown)};
        c.bodies.clear();
        c.faces.clear();
      }
    } else if (StartsWith(key, "BODY")) {
      c.bodies = a.pairs(kGalleryCostumes);
    } else if (StartsWith(key, "FACE")) {
      c.faces = a.pairs(kGalleryCostumes);
    }
  }

  // Automatic numbers begin at 0 again in each set block.
  void StartBlock() { autoIndex_ = 0; }

  void Problem(int line, std::string what) {
    if (problems_) problems_->push_back({line, std::move(what)});
  }

 private:
  static int NamedButton(std::string_view key) {
    // Matched by prefix, and the first hit wins. BTN_SP2 writes the slot that TR_PREV fills in the
    // common block; the header is read later, so its rectangle replaces the other.
    static constexpr std::pair<std::string_view, int> kButtons[] = {
        {"NEXT", GalleryButton::Next},         {"PREV", GalleryButton::Prev},
        {"EXIT", GalleryButton::Exit},         {"PAUSE", GalleryButton::Pause},
        {"PLAY", GalleryButton::Play},         {"STOP", GalleryButton::Stop},
        {"HIDE", GalleryButton::Hide},         {"BTN_SP1", GalleryButton::Special1},
        {"BTN_SP2", GalleryButton::TrackPrev},
    };
    for (const auto& [name, slot] : kButtons)
      if (StartsWith(key, name)) return slot;
    return -1;
  }

  GalleryViewRecord& v_;
  std::vector<GalleryProblem>* problems_;
  bool (*seen_)(std::string_view);
  bool (*eBit_)(int32_t);
  int32_t autoIndex_ = 0;
};

// The whole line has to match, so ":VIEW_1" does not find ":VIEW_10". A result of lines.size()
// means none.
size_t FindLine(const std::vector<std::string>& lines, std::string_view text, size_t from = 0) {
  for (size_t i = from; i < lines.size(); ++i)
    if (lines[i] == text) return i;
  return lines.size();
}

// The walk over every view's set blocks that numbers the CG pictures:
// `entry(type, args, thumbnailField)` for each entry line of a set block.
template <typename F>
void WalkEntryLines(const std::vector<std::string>& lines, F entry) {
  // TYPE opens a header and the first "}" closes it; after that each "}" closes one set block.
  // With "SET:2" the third "}" ends the view, and type goes back to -1 until the next TYPE.
  int32_t type = -1;  // none
  bool inHeader = false;
  int32_t setsLeft = 0;
  int32_t thumbnailField = 0;  // never reset: once a CG view's header names GRA
  for (const std::string& line : lines) {
    if (line.empty() || line[0] == ':' || line[0] == '#') continue;
    if (line == "}") {
      if (inHeader) {
        inHeader = false;
      } else if (setsLeft > 0 && --setsLeft == 0) {
        type = -1;
      }
      continue;
    }
    const KeyLine k = SplitKey(line);
    if (k.key.empty()) continue;
    if (StartsWith(k.key, "TYPE")) {
      type = ParseNumber(FieldText(k.args, 0));
      inHeader = true;
    } else if (inHeader) {
      if (StartsWith(k.key, "SET"))
        setsLeft = std::clamp(ParseNumber(FieldText(k.args, 0)), 0, kGallerySets);
      if (StartsWith(k.key, "GRA") && type == GalleryType::Cg) thumbnailField = 1;
    } else if (setsLeft > 0 && IsDigit(k.key[0])) {
      // Unlike SetLine, this puts no limit on the entry number, so an entry outside the page still
      // takes places in the picture list.
      entry(type, k.args, thumbnailField);
    }
  }
}

// The place in the list is the picture's bit number; the index maps upper-case names to it.
std::vector<std::string> PictureList;
std::unordered_map<std::string, int> PictureIndex;

}  // namespace

std::string PictureNameWithoutMarkers(std::string_view field) {
  std::string name(field);
  for (std::string_view marker : kMarkers) {
    // Each marker is searched from the start and removed once. The walk goes by whole characters,
    // as a trail byte could look like half of a marker.
    for (size_t i = 0; i + 1 < name.size(); i += cp932::CharBytes(name, i)) {
      if (name.compare(i, 2, marker) == 0) {
        name.erase(i, 2);
        break;
      }
    }
  }
  return name;
}

bool ParseView(const std::vector<std::string>& lines, int32_t n, GalleryViewRecord& view,
               const GalleryFacts& facts, std::vector<GalleryProblem>* problems) {
  ViewParser p(view, facts, problems);
  // Comes before the searches, so a false return also leaves the record reset.
  p.Reset();
  const size_t common = FindLine(lines, ":VIEW_0");
  if (common == lines.size()) return false;
  size_t i = common + 1;
  for (; i < lines.size() && lines[i] != "}"; ++i) {
    if (lines[i] == "{") continue;
    const KeyLine k = SplitKey(lines[i]);
    if (!k.key.empty()) p.Common(k.key, Args(k.args), static_cast<int>(i) + 1);
  }
  const size_t section = FindLine(lines, ":VIEW_" + std::to_string(n));
  // View 0 is the common block and cannot be asked for as a view.
  if (n < 1 || section == lines.size()) return false;
  view.viewNumber = n;
  for (i = section + 1; i < lines.size() && lines[i] != "}"; ++i) {
    const KeyLine k = SplitKey(lines[i]);
    if (!k.key.empty()) p.Header(k.key, Args(k.args), static_cast<int>(i) + 1);
  }
  // At least one set exists even for a count of 0, so sets[0] can be read.
  view.sets.assign(std::max<int32_t>(view.setCount, 1), GallerySet{});
  if (view.type == GalleryType::MusicRoom) return true;  // its entries are the header's
  int32_t s = 0;
  // The ++i steps over the header's "}"; s counts the blocks closed so far.
  for (++i; i < lines.size() && s < view.setCount; ++i) {
    const std::string& line = lines[i];
    if (line == "{") {
      p.StartBlock();
      continue;
    }
    if (line == "}") {
      ++s;
      continue;
    }
    const KeyLine k = SplitKey(line);
    // A line without a key, such as the next view's label, ends the blocks even when fewer than
    // setCount were found.
    if (k.key.empty()) break;
    p.SetLine(s, k.key, Args(k.args), k.args, static_cast<int>(i) + 1);
  }
  return true;
}

std::vector<std::string> WalkGalleryPictures(const std::vector<std::string>& lines) {
  std::vector<std::string> pictures;
  WalkEntryLines(lines, [&](int32_t type, std::string_view args, int32_t thumbnailField) {
    if (type != GalleryType::Cg) return;
    const std::vector<std::string> fields = Fields(args);
    for (size_t f = thumbnailField; f < fields.size() && f <= kGalleryLastPictureField; ++f) {
      if (fields[f].empty()) break;
      // Upper case, because GalleryImageIndex folds the name it looks up the same way. A name met
      // twice is added twice, so the places of later pictures follow the script.
      pictures.push_back(platform::UpperCaseCp932(PictureNameWithoutMarkers(fields[f])));
    }
  });
  return pictures;
}

std::vector<int32_t> WalkReplayFlags(const std::vector<std::string>& lines) {
  std::vector<int32_t> flags;
  WalkEntryLines(lines, [&](int32_t type, std::string_view args, int32_t) {
    if (type == GalleryType::Replay) flags.push_back(ParseNumber(Fields(args)[0]));
  });
  return flags;
}

void SetGalleryPictures(std::vector<std::string> pictures) {
  PictureList = std::move(pictures);
  PictureIndex.clear();
  PictureIndex.reserve(PictureList.size());
  // Of A, B, A the index holds A = 0 and B = 1; place 2 stays in the list, but no lookup returns
  // it.
  for (size_t i = 0; i < PictureList.size(); ++i)
    PictureIndex.emplace(PictureList[i], static_cast<int>(i));  // the first of two wins
}

const std::vector<std::string>& GalleryPictures() { return PictureList; }

int GalleryImageIndex(std::string_view name) {
  const auto it = PictureIndex.find(platform::UpperCaseCp932(name));
  return it == PictureIndex.end() ? -1 : it->second;
}

bool IsPictureSeen(std::string_view name) {
  const int i = GalleryImageIndex(name);
  // A name that is not listed, or whose place lies past the saved bits, counts as unseen.
  return i >= 0 && i < kSeenImageBitCount && TestBit(SaveState.seenImageBits.data(), i);
}

void RecordSeenPicture(std::string_view name) {
  const int i = GalleryImageIndex(name);
  if (i < 0) return;
  // Set for a listed picture even when its place is past the saved bits.
  SetBit(Variables.e.data(), kSomePictureSeenBit, true);
  if (i < kSeenImageBitCount) SetBit(SaveState.seenImageBits.data(), i, true);
}

void LoadGalleryDefinitions() {
  // When the script cannot be loaded the list is emptied, so IsPictureSeen is false for every
  // name.
  if (!ScriptUpcalls.loadScript || !ScriptUpcalls.loadScript(kViewFile, 1)) {
    SetGalleryPictures({});
    return;
  }
  SetGalleryPictures(WalkGalleryPictures(ScriptSlots[1].strings));
}

void UnlockAllGalleryEntries() {
  if (!ScriptUpcalls.loadScript || !ScriptUpcalls.loadScript(kViewFile, 1)) return;
  const std::vector<std::string>& lines = ScriptSlots[1].strings;
  // RecordSeenPicture looks names up in the list already set, so LoadGalleryDefinitions must have
  // run; with an empty list no picture is marked.
  for (const std::string& name : WalkGalleryPictures(lines)) RecordSeenPicture(name);
  for (int32_t flag : WalkReplayFlags(lines))
    if (flag >= 0 && flag < 1000) SetBit(Variables.e.data(), flag, true);
}

}  // namespace orvo
