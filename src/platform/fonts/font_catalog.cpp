// The installed fonts (read once through fontconfig) and the font handles.
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <future>
#include <new>
#include <set>
#include <system_error>
#include <tuple>
#include <vector>

#include "platform/files/settings_store.h"
#include "platform/files/text_convert.h"
#include "platform/fonts/font_internal.h"
#include "platform/fonts/fonts.h"

namespace orvo::platform {
namespace {

// One face as fontconfig describes it, copied into plain values so that it outlives the pattern.
// `file` and `index` together identify it, since a collection file holds several faces.
struct InstalledFace {
  std::vector<std::string> familyKeys;  // FontNameKey of every family name
  std::string nameCp932;                // the name ListJapaneseFonts gives; may be empty
  std::string file;
  int index = 0;
  int weight = FC_WEIGHT_REGULAR;
  bool upright = true;
  bool japanese = false;
};

// Everything the font functions share. `open` only grows until ResetFonts, which keeps handed-out
// handles valid. `faces` is filled by ReadCatalog, so functions that search it call that first.
struct FontState {
  bool catalogRead = false;
  std::future<std::vector<InstalledFace>> reading;  // the catalog read ahead
  std::vector<InstalledFace> faces;                 // in file and index order
  FT_Library library = nullptr;
  std::vector<OpenFace> open;     // index = font handle
  std::set<std::string> noticed;  // FontNameKey of names whose fallback was reported
};

FontState& State() {
  static FontState state;
  return state;
}

// Copies the text because the pattern owns it. An empty result also means there is no n-th value,
// which is how callers end their loops.
std::string PatternString(FcPattern* p, const char* object, int n) {
  FcChar8* value = nullptr;
  if (FcPatternGetString(p, object, n, &value) != FcResultMatch || !value) return {};
  return reinterpret_cast<const char*>(value);
}

// The name a family is listed by: its Japanese name where it has one that
// CP932 can hold, else its first name.
std::string ListedName(FcPattern* p) {
  std::string first;
  for (int n = 0;; ++n) {
    const std::string family = PatternString(p, FC_FAMILY, n);
    if (family.empty()) break;
    if (n == 0) first = family;
    // The family and language lists run in parallel: entry n of one describes entry n of the
    // other.
    if (PatternString(p, FC_FAMILYLANG, n) == "ja") {
      if (auto cp932 = Utf8ToCp932(family)) return *cp932;
    }
  }
  return Utf8ToCp932(first).value_or("");
}

// Properties missing from the pattern keep their defaults. Every family name becomes a key, so a
// font is found by its Japanese or its Latin name alike.
InstalledFace ReadFace(FcPattern* p) {
  InstalledFace face;
  for (int n = 0;; ++n) {
    const std::string family = PatternString(p, FC_FAMILY, n);
    if (family.empty()) break;
    face.familyKeys.push_back(FontNameKey(family));
  }
  face.nameCp932 = ListedName(p);
  face.file = PatternString(p, FC_FILE, 0);
  FcPatternGetInteger(p, FC_INDEX, 0, &face.index);
  FcPatternGetInteger(p, FC_WEIGHT, 0, &face.weight);
  int slant = FC_SLANT_ROMAN;
  FcPatternGetInteger(p, FC_SLANT, 0, &slant);
  face.upright = slant == FC_SLANT_ROMAN;
  // The language set still belongs to the pattern and must not be destroyed here.
  FcLangSet* langs = nullptr;
  face.japanese = FcPatternGetLangSet(p, FC_LANG, 0, &langs) == FcResultMatch && langs &&
                  FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
  return face;
}

// A configuration of its own, so that FONTCONFIG_FILE as set now is honoured.
// Touches nothing but fontconfig and its own faces, so it may run on a
// thread of its own.
std::vector<InstalledFace> ReadInstalledFaces() {
  std::vector<InstalledFace> faces;
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return faces;
  FcPattern* all = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_FILE, FC_INDEX, FC_WEIGHT,
                                          FC_SLANT, FC_LANG, FC_OUTLINE, nullptr);
  FcFontSet* set = FcFontList(config, all, objects);
  // Running out of memory is caught here so that the fontconfig objects below are still released;
  // the catalog is then empty.
  try {
    for (int i = 0; set && i < set->nfont; ++i) {
      FcBool outline = FcFalse;
      FcPatternGetBool(set->fonts[i], FC_OUTLINE, 0, &outline);
      InstalledFace face = ReadFace(set->fonts[i]);
      if (outline && !face.file.empty() && !face.familyKeys.empty())
        faces.push_back(std::move(face));
    }
  } catch (const std::bad_alloc&) {
    faces.clear();
  }
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(all);
  FcConfigDestroy(config);
  // Fixes the order independently of how fontconfig lists the fonts, so that ties in FindFace are
  // settled the same way each time.
  std::sort(faces.begin(), faces.end(), [](const InstalledFace& a, const InstalledFace& b) {
    return std::tie(a.file, a.index) < std::tie(b.file, b.index);
  });
  return faces;
}

void ReadCatalog(FontState& s) {
  if (s.catalogRead) return;
  // Set before reading, so an empty catalog is not read again until ResetFonts. get() waits for a
  // read still under way and takes its result.
  s.catalogRead = true;
  s.faces = s.reading.valid() ? s.reading.get() : ReadInstalledFaces();
}

// The family's face closest to the weight asked for, upright first.
const InstalledFace* FindFace(const FontState& s, const std::string& key, bool bold,
                              bool japaneseOnly) {
  const int target = bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR;
  const InstalledFace* best = nullptr;
  // Smaller is better, and upright counts before weight. For bold (200), an upright regular face
  // (80) ranks (false, 120) and beats a slanted bold one at (true, 0); OpenHandle then marks it
  // for thickening.
  auto rank = [target](const InstalledFace& f) {
    return std::make_tuple(!f.upright, std::abs(f.weight - target));
  };
  for (const InstalledFace& f : s.faces) {
    if (japaneseOnly && !f.japanese) continue;
    if (std::find(f.familyKeys.begin(), f.familyKeys.end(), key) == f.familyKeys.end()) continue;
    // The strict comparison keeps the earlier face when two rank the same.
    if (!best || rank(f) < rank(*best)) best = &f;
  }
  return best;
}

// Returns the existing handle for the same face and boldness, else opens one; -1 when FreeType
// refuses. Boldness is part of the match because the same file may be wanted both thickened and as
// it is.
int OpenHandle(FontState& s, const InstalledFace& f, bool bold) {
  for (size_t i = 0; i < s.open.size(); ++i)
    if (s.open[i].file == f.file && s.open[i].index == f.index && s.open[i].bold == bold)
      return static_cast<int>(i);
  if (!s.library && FT_Init_FreeType(&s.library) != 0) {
    s.library = nullptr;
    return -1;
  }
  FT_Face face = nullptr;
  if (FT_New_Face(s.library, f.file.c_str(), f.index, &face) != 0) return -1;
  // The face is not in `open` yet, so ResetFonts would not release it; it has to be released here.
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 || !FT_IS_SCALABLE(face)) {
    FT_Done_Face(face);
    return -1;
  }
  OpenFace opened;
  opened.face = face;
  // Only faces lighter than demibold are thickened, so a real bold face is not emboldened twice.
  opened.thicken = bold && f.weight < FC_WEIGHT_DEMIBOLD;
  opened.file = f.file;
  opened.index = f.index;
  opened.bold = bold;
  s.open.push_back(std::move(opened));
  return static_cast<int>(s.open.size() - 1);
}

std::string Cp932Text(const std::string& utf8) { return Utf8ToCp932(utf8).value_or(""); }

}  // namespace

// The pointer leads into a vector that OpenFont may grow, so fetch it again after opening another
// font.
OpenFace* GetOpenFace(int font) {
  FontState& s = State();
  if (font < 0 || static_cast<size_t>(font) >= s.open.size()) return nullptr;
  return &s.open[font];
}

std::vector<std::string> ListJapaneseFonts() {
  FontState& s = State();
  ReadCatalog(s);
  std::vector<std::string> names;
  for (const InstalledFace& f : s.faces)
    if (f.japanese && !f.nameCp932.empty()) names.push_back(f.nameCp932);
  // Several faces of a family give the same name. Sorting puts them side by side, which unique
  // needs to drop the repeats.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

// Tries the candidates for the requested name first, then the fallback families, then every listed
// Japanese font. A family that is missing or will not open just passes the turn to the next.
FontChoice OpenFont(std::string_view nameCp932, bool bold) {
  FontState& s = State();
  ReadCatalog(s);
  const std::string map =
      ReadSettingString(kFontSettingsKey, kFontSettingsSection, kFontMapSetting, "");
  bool withoutJapanese = false;
  for (const std::string& family : FontFamilyCandidates(nameCp932, map)) {
    const std::string key = FontNameKey(family);
    const InstalledFace* face = FindFace(s, key, bold, true);
    if (!face) {
      // Remembers that a wanted family is installed but lacks Japanese. This affects only the
      // wording of the notice.
      withoutJapanese = withoutJapanese || FindFace(s, key, bold, false);
      continue;
    }
    const int font = OpenHandle(s, *face, bold);
    if (font >= 0) return {font, face->nameCp932, false, ""};
  }

  FontChoice choice;
  choice.fellBack = true;
  std::vector<std::string> fallbacks;
  for (std::string_view family : FallbackFamilies()) fallbacks.push_back(FontNameKey(family));
  for (const std::string& listed : ListJapaneseFonts())
    fallbacks.push_back(FontNameKey(Cp932ToUtf8(listed)));
  for (const std::string& key : fallbacks) {
    const InstalledFace* face = FindFace(s, key, bold, true);
    if (face) choice.font = OpenHandle(s, *face, bold);
    if (choice.font < 0) continue;
    choice.family = face->nameCp932;
    const std::string name = Cp932ToUtf8(nameCp932);
    // insert succeeds once per name, so the user is told of a substitution the first time only;
    // later calls still report fellBack.
    if (s.noticed.insert(FontNameKey(name)).second) {
      const char* why = withoutJapanese ? "」は日本語を含みません。「" : "」が見つかりません。「";
      choice.notice =
          Cp932Text("フォント「" + name + why + Cp932ToUtf8(choice.family) + "」で表示します。");
    }
    return choice;
  }
  choice.notice = Cp932Text(
      "日本語を表示できるフォントがインストールされていません。文字は表示されません"
      "（fonts-ipafont-gothic と fonts-ipafont-mincho を入れてください）。");
  return choice;
}

void StartReadingFontCatalog() {
  FontState& s = State();
  // Does nothing once the catalog is read or a read is under way. ReadCatalog collects the result
  // later.
  if (s.catalogRead || s.reading.valid()) return;
  try {
    s.reading = std::async(std::launch::async, ReadInstalledFaces);
  } catch (const std::system_error&) {
    // No thread to be had: the catalog is read when it is first needed.
  }
}

void ResetFonts() {
  FontState& s = State();
  // Waits so that no reading thread outlives the reset. Faces are then released before the library
  // that owns them, and the fresh state makes all earlier handles invalid, with numbering starting
  // at 0 again.
  if (s.reading.valid()) s.reading.wait();
  for (OpenFace& f : s.open) FT_Done_Face(f.face);
  if (s.library) FT_Done_FreeType(s.library);
  s = FontState{};
}

}  // namespace orvo::platform
