// Picture files in and out. Only PNG, JPG and BMP are decoded; the format is
// told by its signature and the picture's size is read from the header before
// the decoder runs, so a header that claims a huge picture costs nothing.
//
// PNG   0  8  89 50 4E 47 0D 0A 1A 0A
//       8  4  first chunk length (big-endian), 12 4 "IHDR"
//      16  4  width, 20 4 height (big-endian)
// BMP   0  2  "BM", 2 4 file size, 6 4 reserved, 10 4 pixel data offset
//      14  4  info header size: 12 -> u16 width at 18, u16 height at 20;
//             40 or more -> i32 width at 18, i32 height at 22 (negative
//             height: rows stored top-down)
// JPG   0  2  FF D8, then segments: FF, marker byte, u16 length (big-endian,
//             counting itself) and the payload; fill bytes FF may precede a
//             marker; D0..D7 and 01 stand alone. A start-of-frame segment
//             (C0..CF except C4, C8, CC) holds u8 precision, u16 height,
//             u16 width. Scan data (DA) before it means no size.
#include <SDL.h>
#include <SDL_image.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "platform/files/byte_order.h"
#include "platform/render/soft_image.h"

namespace orvo::platform {
namespace {

// Ties a surface to a scope, so the early returns in the decoder and encoder below free it without
// a call of their own.
struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Widened to 32 bits before shifting, so Be32 can move the upper half up without touching a sign
// bit: 00 00 01 02 gives 0 << 16 | 258 = 258.
uint32_t Be16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 8 | p[1]; }
uint32_t Be32(const uint8_t* p) { return Be16(p) << 16 | Be16(p + 2); }

// The sides are 64-bit because a PNG can claim up to 4294967295 and a BMP can hold a negative
// width. They are claims only, until ImageSizeProblem has judged them.
struct Header {
  const char* type = nullptr;  // SDL_image's name for the format
  int64_t width = 0;
  int64_t height = 0;
};

bool PeekPng(std::span<const uint8_t> b, Header* h) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // 24 bytes reach just past the height field, so the reads below stay inside the span.
  if (b.size() < 24 || std::memcmp(b.data(), kSignature, 8) != 0) return false;
  if (std::memcmp(b.data() + 12, "IHDR", 4) != 0) return false;
  *h = {"PNG", Be32(&b[16]), Be32(&b[20])};
  return true;
}

// Fills h only on success, as the other two Peek functions do, so PeekHeader can try them in turn
// on the same Header.
bool PeekBmp(std::span<const uint8_t> b, Header* h) {
  if (b.size() < 18 || b[0] != 'B' || b[1] != 'M') return false;
  uint32_t infoSize = Le32(&b[14]);
  if (infoSize == 12) {
    if (b.size() < 22) return false;
    *h = {"BMP", Le16(&b[18]), Le16(&b[20])};
    return true;
  }
  // Header sizes 13 to 39 match neither layout and are refused; 26 bytes cover the height at 22.
  if (infoSize < 40 || b.size() < 26) return false;
  // Goes through int32_t to recover the sign, then widens, so that even a height of -2147483648
  // can be negated below. A height of -480 is reported as 480; a negative width is kept and left
  // for ImageSizeProblem to refuse.
  int64_t width = static_cast<int32_t>(Le32(&b[18]));
  int64_t height = static_cast<int32_t>(Le32(&b[22]));
  *h = {"BMP", width, height < 0 ? -height : height};
  return true;
}

// Walks the segments from marker to marker until a frame header turns up. Each turn moves pos
// forward or returns, so the walk ends on any input.
bool PeekJpg(std::span<const uint8_t> b, Header* h) {
  if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return false;
  size_t pos = 2;
  while (pos + 1 < b.size()) {
    if (b[pos] != 0xFF) return false;
    uint8_t marker = b[pos + 1];
    if (marker == 0xFF) {  // fill byte
      // Steps one byte only, so the second FF is looked at again as the possible start of a
      // marker: FF FF C0 is read as FF C0.
      ++pos;
      continue;
    }
    // From here pos is at the length field, or at the next marker if this one stands alone.
    pos += 2;
    if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) continue;
    if (marker == 0xDA || marker == 0xD9 || pos + 2 > b.size()) return false;
    size_t length = Be16(&b[pos]);
    // The whole segment must lie inside the file, which also covers the frame fields read below.
    if (length < 2 || pos + length > b.size()) return false;
    bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      // Two length bytes, one of precision and two each for height and width make 7. Height comes
      // first: 01 E0 02 80 at pos + 3 is 480 high and 640 wide.
      if (length < 7) return false;
      *h = {"JPG", Be16(&b[pos + 5]), Be16(&b[pos + 3])};
      return true;
    }
    // The length counts its own two bytes, so this lands on the next marker: with pos at 4 and a
    // length of 16, at 20.
    pos += length;
  }
  return false;
}

bool PaletteHasAlpha(const SDL_Surface* s) {
  const SDL_Palette* palette = s->format->palette;
  if (!palette) return false;
  for (int i = 0; i < palette->ncolors; ++i) {
    if (palette->colors[i].a != 255) return true;
  }
  return false;
}

// An SDL_RWops that appends what is written to a byte vector.
struct ByteSink {
  // Borrowed: the vector and the sink itself live in EncodePng and must outlast the SDL_RWops that
  // points at them.
  std::vector<uint8_t>* bytes;
  size_t position = 0;
};

ByteSink* SinkOf(SDL_RWops* rw) { return static_cast<ByteSink*>(rw->hidden.unknown.data1); }

Sint64 SinkSize(SDL_RWops* rw) { return static_cast<Sint64>(SinkOf(rw)->bytes->size()); }

// A position past the end is accepted and leaves the vector as it is; a later write there grows it
// and zero-fills the gap.
Sint64 SinkSeek(SDL_RWops* rw, Sint64 offset, int whence) {
  ByteSink* sink = SinkOf(rw);
  Sint64 base = whence == RW_SEEK_SET   ? 0
                : whence == RW_SEEK_CUR ? static_cast<Sint64>(sink->position)
                                        : static_cast<Sint64>(sink->bytes->size());
  if (base + offset < 0) return -1;
  sink->position = static_cast<size_t>(base + offset);
  return base + offset;
}

size_t SinkRead(SDL_RWops*, void*, size_t, size_t) { return 0; }

size_t SinkWrite(SDL_RWops* rw, const void* data, size_t size, size_t count) {
  ByteSink* sink = SinkOf(rw);
  // The zero test also guards the division, which keeps size * count from wrapping.
  if (size == 0 || count > SIZE_MAX / size) return 0;
  size_t n = size * count;
  // Grows only when the write passes the end, so writing after a seek back overwrites in place.
  // The exception is turned into a short write here because the caller is SDL's C code.
  try {
    if (sink->bytes->size() < sink->position + n) sink->bytes->resize(sink->position + n);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  std::memcpy(sink->bytes->data() + sink->position, data, n);
  sink->position += n;
  return count;
}

int SinkClose(SDL_RWops*) { return 0; }

bool PeekHeader(std::span<const uint8_t> fileBytes, Header* h) {
  return PeekPng(fileBytes, h) || PeekBmp(fileBytes, h) || PeekJpg(fileBytes, h);
}

// Returns false in every case, so a caller can set the reason and leave in one statement; error
// may be null.
bool Fail(std::string* error, std::string reason) {
  if (error) *error = std::move(reason);
  return false;
}

}  // namespace

// Gives the size as the header claims it, with no limit applied: it may be zero or huge. Both
// outputs are left alone on failure.
bool PeekImageSize(std::span<const uint8_t> fileBytes, int64_t* width, int64_t* height) {
  Header h;
  if (!PeekHeader(fileBytes, &h)) return false;
  *width = h.width;
  *height = h.height;
  return true;
}

// An empty result means the size is acceptable. The order matters: the sides are known to be
// positive and capped before they are cast to unsigned and multiplied.
std::string ImageSizeProblem(int64_t width, int64_t height) {
  const std::string size = std::to_string(width) + " x " + std::to_string(height) + " pixels";
  if (width <= 0 || height <= 0) return size + ": a picture needs at least one pixel a side";
  if (width > kMaxImageSide || height > kMaxImageSide)
    return size + ": larger than a picture can be (" + std::to_string(kMaxImageSide) +
           " pixels a side at most)";
  if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4 > kMaxImagePixelBytes)
    return size + ": larger than a picture can be (" + std::to_string(kMaxImagePixelBytes >> 20) +
           " MiB of pixels at most)";
  return "";
}

// Checks the claimed size, decodes, checks the real size, then converts to ARGB. The result is
// built in a local image and moved to out at the end, so a failure leaves out as it was.
bool DecodeImageFile(std::span<const uint8_t> fileBytes, SoftImage* out, std::string* error) {
  if (!out) return false;
  Header h;
  if (!PeekHeader(fileBytes, &h)) return Fail(error, "not a PNG, JPG or BMP picture");
  if (std::string problem = ImageSizeProblem(h.width, h.height); !problem.empty())
    return Fail(error, std::move(problem));
  // SDL takes the length of a memory block as an int.
  if (fileBytes.size() > INT_MAX) return Fail(error, "the file is larger than a picture can be");
  SDL_RWops* rw = SDL_RWFromConstMem(fileBytes.data(), static_cast<int>(fileBytes.size()));
  if (!rw) return Fail(error, "cannot be read");
  // The 1 hands rw over: SDL_image closes it whether or not the load succeeds.
  SurfacePtr loaded(IMG_LoadTyped_RW(rw, 1, h.type));
  if (!loaded)
    return Fail(error, std::string("damaged ") + h.type + " data (" + IMG_GetError() + ")");
  // The decoder's own size is what the copy below relies on, so it is held to the same limits as
  // the header's.
  if (!ImageSizeProblem(loaded->w, loaded->h).empty())
    return Fail(error, ImageSizeProblem(loaded->w, loaded->h));
  // Read from the loaded surface, since after the conversion every surface has an alpha mask.
  bool hasAlpha =
      loaded->format->Amask != 0 || SDL_HasColorKey(loaded.get()) || PaletteHasAlpha(loaded.get());
  SurfacePtr argb(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
  if (!argb || SDL_LockSurface(argb.get()) != 0) return Fail(error, "out of memory");
  SoftImage image;
  image.width = argb->w;
  image.height = argb->h;
  image.hasAlpha = hasAlpha;
  // Filled row by row from the surface, never cleared first.
  try {
    image.pixels.reserve(static_cast<size_t>(image.width) * image.height);
    const auto* base = static_cast<const uint8_t*>(argb->pixels);
    // Rows are found by pitch, in bytes, as a surface's rows may be padded beyond width * 4.
    for (int y = 0; y < image.height; ++y) {
      const auto* row =
          reinterpret_cast<const uint32_t*>(base + static_cast<size_t>(y) * argb->pitch);
      image.pixels.insert(image.pixels.end(), row, row + image.width);
    }
  } catch (const std::bad_alloc&) {
    SDL_UnlockSurface(argb.get());
    return Fail(error, "out of memory");
  }
  SDL_UnlockSurface(argb.get());
  *out = std::move(image);
  return true;
}

bool EncodePng(const SoftImage& image, std::vector<uint8_t>* out) {
  if (!out) return false;
  if (image.width <= 0 || image.height <= 0 || image.width > kMaxImageSide ||
      image.height > kMaxImageSide) {
    return false;
  }
  size_t count = static_cast<size_t>(image.width) * image.height;
  // Only the array in use has to match the size; a paletted image is not judged by its pixels.
  if (image.paletted ? image.indices.size() != count : image.pixels.size() != count) return false;
  std::vector<uint32_t> pixels;
  try {
    pixels.reserve(count);
    for (size_t i = 0; i < count; ++i) {
      uint32_t p = image.paletted ? image.palette[image.indices[i]] : image.pixels[i];
      // Without hasAlpha the stored alpha is ignored and written as 255: 0x00102030 becomes
      // 0xFF102030.
      pixels.push_back(image.hasAlpha ? p : p | 0xFF000000u);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  // The surface uses the memory of pixels without copying it, so pixels is declared first and is
  // destroyed after it.
  SurfacePtr surface(SDL_CreateRGBSurfaceWithFormatFrom(
      pixels.data(), image.width, image.height, 32, image.width * 4, SDL_PIXELFORMAT_ARGB8888));
  if (!surface) return false;
  std::vector<uint8_t> bytes;
  ByteSink sink{&bytes};
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) return false;
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->size = SinkSize;
  rw->seek = SinkSeek;
  rw->read = SinkRead;
  rw->write = SinkWrite;
  rw->close = SinkClose;
  rw->hidden.unknown.data1 = &sink;
  // The 0 leaves rw open, so SDL_FreeRW below releases the structure itself.
  int result = IMG_SavePNG_RW(surface.get(), rw, 0);
  SDL_FreeRW(rw);
  if (result != 0 || bytes.empty()) return false;
  *out = std::move(bytes);
  return true;
}

bool WritePng(const SoftImage& image, const std::filesystem::path& path) {
  std::vector<uint8_t> bytes;
  // Encoding comes before opening, because opening truncates: a picture that cannot be encoded
  // leaves an existing file intact.
  if (!EncodePng(image, &bytes)) return false;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return false;
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the last bytes, so the stream is tested after it to catch a failed final
  // write.
  file.close();
  return static_cast<bool>(file);
}

}  // namespace orvo::platform
