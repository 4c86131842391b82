/*
 * Converts between CP932 and UTF-8 through iconv, and decodes or encodes single UTF-8 characters
 * by hand. Both string conversions share Converter::Run, which stops at the first bad input and
 * reports how far it got. Cp932ToUtf8 uses that position to put in a replacement and carry on,
 * while Utf8ToCp932 gives up and passes the position to its caller.
 */
#include "platform/files/text_convert.h"

#include <errno.h>
#include <iconv.h>

namespace orvo::platform {

namespace {

// One conversion descriptor per direction, opened on first use and kept for
// the life of the thread; iconv state is reset before every conversion.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts as much as it can. Returns the number of input bytes consumed;
  // `stopError` is 0 at the end of the input, else the errno that stopped it.
  size_t Run(std::string_view in, std::string* out, int* stopError) {
    // Clears whatever state an earlier run that stopped on an error left in the shared descriptor.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* inPtr = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    char buffer[1024];
    *stopError = 0;
    while (inLeft > 0) {
      char* outPtr = buffer;
      size_t outLeft = sizeof buffer;
      size_t r = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
      out->append(buffer, static_cast<size_t>(outPtr - buffer));
      // E2BIG only means the buffer is full: its bytes are already appended, so the loop goes on
      // with the remaining input. Other errors, an invalid or cut-off character, end the run.
      if (r == static_cast<size_t>(-1) && errno != E2BIG) {
        *stopError = errno;
        break;
      }
    }
    if (*stopError == 0) {
      char* outPtr = buffer;
      size_t outLeft = sizeof buffer;
      iconv(cd_, nullptr, nullptr, &outPtr, &outLeft);
      out->append(buffer, static_cast<size_t>(outPtr - buffer));
    }
    return in.size() - inLeft;
  }

 private:
  iconv_t cd_;
};

// A descriptor holds conversion state, so each thread has its own and no lock is needed.
Converter& FromCp932() {
  thread_local Converter converter("UTF-8", "CP932");
  return converter;
}

Converter& ToCp932() {
  thread_local Converter converter("CP932", "UTF-8");
  return converter;
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932) {
  std::string out;
  Converter& converter = FromCp932();
  if (!converter.ok()) return out;
  out.reserve(cp932.size() * 3 / 2);
  while (!cp932.empty()) {
    int error = 0;
    size_t used = converter.Run(cp932, &out, &error);
    if (error == 0) break;
    // A byte that starts no valid character (or a lead byte cut off by the
    // end of the text) becomes one replacement character.
    out += kReplacement;
    // Skips what was converted plus the bad byte. If the second of three bytes is bad, `used` is
    // 1, two bytes go and the next run starts at the third.
    cp932.remove_prefix(used + 1);
  }
  return out;
}

std::optional<std::string> Utf8ToCp932(std::string_view utf8, size_t* badOffset) {
  std::string out;
  Converter& converter = ToCp932();
  if (!converter.ok()) {
    if (badOffset) *badOffset = 0;
    return std::nullopt;
  }
  out.reserve(utf8.size());
  int error = 0;
  size_t used = converter.Run(utf8, &out, &error);
  if (error != 0) {
    if (badOffset) *badOffset = used;
    return std::nullopt;
  }
  return out;
}

bool NextCodePoint(std::string_view utf8, size_t* pos, char32_t* out) {
  const size_t i = *pos;
  if (i >= utf8.size()) return false;
  const auto lead = static_cast<unsigned char>(utf8[i]);
  const int length = lead < 0x80         ? 1
                     : (lead >> 5) == 6  ? 2
                     : (lead >> 4) == 14 ? 3
                     : (lead >> 3) == 30 ? 4
                                         : 0;
  *pos = i + 1;
  if (length == 0 || utf8.size() - i < static_cast<size_t>(length)) return false;
  // The mask keeps the payload bits of the lead byte: five, four or three for lengths 2, 3 and 4.
  // For E3 81 82 this gives 3, and the loop makes it 0xC1 and then 0x3042.
  char32_t point = length == 1 ? lead : lead & (0x7F >> length);
  for (int k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(utf8[i + k]);
    if ((next & 0xC0) != 0x80) return false;
    point = (point << 6) | (next & 0x3F);
  }
  // The smallest point that needs each length. C0 80 decodes to 0, below 0x80, and is refused as
  // overlong.
  constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (point < kSmallest[length] || point > 0x10FFFF) return false;
  if (point >= 0xD800 && point <= 0xDFFF) return false;
  *pos = i + length;
  *out = point;
  return true;
}

void AppendUtf8(char32_t point, std::string* out) {
  if (point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return;
  if (point < 0x80) {
    *out += static_cast<char>(point);
    return;
  }
  const int length = point < 0x800 ? 2 : point < 0x10000 ? 3 : 4;
  constexpr unsigned char kLeadMark[] = {0, 0, 0xC0, 0xE0, 0xF0};
  char bytes[4];
  // Fills from the last byte backwards, six bits at a time, so what remains of `point` fits beside
  // the lead mark.
  for (int k = length - 1; k > 0; --k) {
    bytes[k] = static_cast<char>(0x80 | (point & 0x3F));
    point >>= 6;
  }
  bytes[0] = static_cast<char>(kLeadMark[length] | point);
  out->append(bytes, length);
}

}  // namespace orvo::platform
