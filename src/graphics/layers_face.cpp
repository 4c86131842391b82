// The face beside the message window.
#include <algorithm>

#include "fields/line_fields.h"
#include "graphics/layers.h"
#include "graphics/layers_internal.h"
#include "graphics/sets.h"
#include "platform/render/draw.h"
#include "state/engine/global.h"
#include "state/engine/settings.h"
#include "state/text/text_state.h"

namespace orvo {

using namespace layers;

namespace {

namespace Align {
enum : int32_t { Start = 0, Centre = 1, End = 2 };
}

int32_t WindowY() { return SystemFlags[S::windowY]; }
// A message window with height 0 has none of its own set, so the first configured text window's
// height stands in. The face's y is measured from the resulting bottom edge.
int32_t WindowHeight() {
  return MessageWindow.height != 0 ? MessageWindow.height : Config.textWindow[0].height;
}

// Characters a message line holds beside a face `width` pixels wide. A pitch
// below 1 reads as 1 rather than dividing by it.
void SetLineLength(int32_t width) {
  // With a text area of 640, a face of 160 and a pitch of 24, this gives 480 / 24 - 1 = 19
  // characters.
  const int32_t pitch = std::max<int32_t>(1, SystemFlags[S::charPitch]);
  FaceLayer.messageLineLength = (SystemFlags[S::textAreaWidth] - width) / pitch - 1;
}

// Without narrowsText both the stored width and the line length keep their earlier values.
void Narrow(int32_t width) {
  if (!Config.face.narrowsText) return;
  FaceLayer.width = width;
  SetLineLength(width);
}

// The base is the picture's left edge, middle or right edge by alignment. For base 100 and width
// 61 the left edge lands at 100, 70 (61 / 2 rounds down to 30) or 39. An unknown alignment counts
// as Start.
int32_t AlignedX(int32_t base, int32_t width) {
  switch (Config.face.alignX) {
    case Align::Centre:
      return base - width / 2;
    case Align::End:
      return base - width;
    default:
      return base;
  }
}

// Line 1 of a face set: "file[,dx,dy]". False when its picture is missing.
bool ShowSetFace(std::string_view line) {
  const StoreImage picture = LoadFromStore(FieldText(line, 0));
  const int soft = picture.softImage, w = picture.width, h = picture.height;
  // Leaving before any field is written keeps the layer in the emptied state ShowFace gave it.
  if (soft < 0) return false;
  const int32_t dx = FieldNumber(line, 1), dy = FieldNumber(line, 2);
  const FaceLayout& cfg = Config.face;
  FaceLayer.softImage = soft;
  FaceLayer.image = platform::MakeImageHandle(soft);
  FaceLayer.x = AlignedX(cfg.baseX + dx, w);
  switch (cfg.alignY) {
    case Align::Centre:
      FaceLayer.y = WindowY() + cfg.baseY + dy - h / 2;
      break;
    case Align::End:
      FaceLayer.y = WindowY() + WindowHeight() + dy - cfg.baseY;
      break;
    default:
      // The picture's bottom edge sits baseY + dy below the window's bottom: window y 400, height
      // 160, baseY 10, dy 0 and picture height 200 give 370.
      FaceLayer.y = WindowY() + WindowHeight() + cfg.baseY + dy - h;
      break;
  }
  Narrow(w);
  FaceLayer.layerCount = 1;
  return true;
}

// Line 2: "file,dx,dy", or the whole line as the file.
void ShowSetPart(std::string_view line) {
  const bool fields = line.find(',') != std::string_view::npos;
  const int soft = LoadFromStore(fields ? FieldText(line, 0) : std::string(line)).softImage;
  if (soft < 0) return;
  FaceLayer.partSoftImage = soft;
  FaceLayer.partImage = platform::MakeImageHandle(soft);
  FaceLayer.layerCount = 2;
  FaceLayer.partX = fields ? FieldNumber(line, 1) : 0;
  FaceLayer.partY = fields ? FieldNumber(line, 2) : 0;
}

void ShowPlainFace(const std::string& name) {
  const StoreImage picture = LoadStoreImage(name);
  const int soft = picture.softImage, w = picture.width, h = picture.height;
  if (soft < 0) return;
  const FaceLayout& cfg = Config.face;
  FaceLayer.softImage = soft;
  FaceLayer.image = platform::MakeImageHandle(soft);
  FaceLayer.x = AlignedX(cfg.baseX, w);
  if (cfg.alignY == Align::Start)
    FaceLayer.y = WindowY() + WindowHeight() + cfg.baseY - h;
  else if (cfg.alignY == Align::Centre)
    FaceLayer.y = WindowY() + WindowHeight() + cfg.baseY;
  Narrow(w);
  FaceLayer.layerCount = 1;
}

}  // namespace

// Empties the layer first, so whatever fails afterwards leaves nothing to draw. Only the image
// handles are released; the soft images belong to the store. An empty name just hides the face,
// without a transition.
void ShowFace(std::string_view name, int t) {
  // This makes a copy and `name` is not read again, so it may be a view of FaceLayer.name, which
  // the next line overwrites.
  const std::string face = SubstituteName(name);
  FaceLayer.name = face;
  ReleaseImage(&FaceLayer.image);
  ReleaseImage(&FaceLayer.partImage);
  FaceLayer.softImage = FaceLayer.partSoftImage = -1;
  FaceLayer.layerCount = 0;
  if (face.empty()) return;
  if (face[0] == '#') {
    const int set = FindSet(SpriteSetList, face);
    if (set < 0) {
      ReportMissing(face);
      return;
    }
    const std::vector<std::string_view> lines = SetMembers(SpriteSetList, set, 2);
    if (lines.empty() || !ShowSetFace(lines[0])) {
      // With the name cleared, a restore has no face to show again, and the message lines get
      // their full length back.
      FaceLayer.name.clear();
      SetLineLength(0);
      return;
    }
    if (lines.size() > 1) ShowSetPart(lines[1]);
  } else {
    ShowPlainFace(face);
  }
  ApplyTransition(t);
}

void DrawFace(int blend) {
  if (FaceLayer.layerCount <= 0) return;
  const int x = ScreenInfo.originX + FaceLayer.x, y = ScreenInfo.originY + FaceLayer.y;
  platform::SetDrawBlend(platform::BlendMode::Alpha, blend);
  platform::DrawImage(x, y, FaceLayer.image, true);
  if (FaceLayer.layerCount >= 2)
    platform::DrawImage(x + FaceLayer.partX, y + FaceLayer.partY, FaceLayer.partImage, true);
  platform::SetDrawBlend(platform::BlendMode::Alpha, 255);
}

}  // namespace orvo
