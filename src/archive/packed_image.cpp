/*
 * Turns 32-bit pictures into packed byte entries and back. Decoding checks the header's sizes
 * before allocating, then expands literals and back-references, expands runs if flagged, sums the
 * deltas if flagged, and hands the picture over after the last stage. Encoding applies the inverse
 * stages in reverse order: it tries the flag combinations with a quick search, keeps the smallest
 * result and may search that one again more deeply. In the encoder MatchFinder proposes
 * back-references and StageOneWriter lays them out, so the ranges in MatchCost,
 * StageOneWriter::Match and StageOneGroup must stay in step. Failures travel up as false plus a
 * message.
 */
#include "archive/packed_image.h"

#include "platform/files/byte_order.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvo {

// MatchLength depends on this too: it finds the first differing byte from the lowest set bit of a
// 64-bit word.
static_assert(std::endian::native == std::endian::little,
              "soft-image pixels are read as B, G, R, A bytes");

namespace {

// The first stage checks its limit only between items, so its buffer keeps
// room for one more item past the limit (a back-reference of up to 4096
// bytes) plus the overrun of the fixed-size copies below (at most 48 bytes
// past an item's start, 15 past a back-reference's end).
constexpr size_t kStageSlack = 4096 + 64;
// Input that covers any 8 items plus one 48-byte literal copy: with this much
// left after a flag byte, the group's reads need no checks.
constexpr size_t kFastGroupInput = 8 * 41 + 16;
// Most output one byte of packed data can stand for: a 4096-byte reference
// costs 3 bytes and one flag bit.
constexpr uint64_t kMaxStageOneRatio = 1311;
// Most output one byte of run-length data can stand for (8192 × 4 from 6).
constexpr uint64_t kMaxRunLengthRatio = 5462;

// The result is false in every case, so a caller can report and leave in one return statement. A
// null error just drops the message.
bool Fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

// Byte-by-byte semantics (dst[i] = dst[i - dist] in increasing i), done in
// wider steps where that gives the same bytes. May write up to 15 bytes past
// dst + len.
inline void CopyMatch(uint8_t* dst, size_t dist, size_t len) {
  const uint8_t* src = dst - dist;
  // A distance of 16 or more keeps source and destination of a 16-byte step apart. With a shorter
  // distance a step would read bytes it has yet to write, so those cases need their own loops.
  if (dist >= 16) {
    // Each 16-byte step reads only bytes before the ones it writes.
    for (size_t i = 0; i < len; i += 16) std::memcpy(dst + i, src + i, 16);
  } else if (dist == 1) {
    std::memset(dst, *src, len);
  } else if (dist == 4) {  // the previous pixel repeated
    // The value is read once before writing, and the steps of 4 may run up to 3 bytes past len,
    // which the slack absorbs.
    uint32_t v;
    std::memcpy(&v, src, 4);
    for (size_t i = 0; i < len; i += 4) std::memcpy(dst + i, &v, 4);
  } else {
    for (size_t i = 0; i < len; ++i) dst[i] = src[i];
  }
}

const char kTruncated[] = "packed data ends before the picture is complete";

// One flag byte's group of up to 8 items. kChecked: test every read against
// inEnd (the last groups of the data); otherwise the caller has made sure at
// least kFastGroupInput bytes remain.
template <bool kChecked>
inline bool StageOneGroup(unsigned flags, const uint8_t*& in, const uint8_t* inEnd, uint8_t* out,
                          size_t& pos, size_t limit, std::string* error) {
  // The limit is tested before each item, so flag bits left over once the picture is complete are
  // ignored. Shifting flags left brings the next item's bit to 0x80.
  for (int k = 0; k < 8 && pos < limit; ++k, flags <<= 1) {
    if (kChecked && in == inEnd) return Fail(error, kTruncated);
    if (!(flags & 0x80)) {
      out[pos++] = *in++;
      continue;
    }
    const unsigned b1 = *in++;
    size_t dist, len;
    if (b1 < 0x80) {
      // Low bits 3 would mean length 5 in the short form, but mark a literal block instead. For
      // example 0x07 gives (7 >> 2) + 9 = 10 literal bytes.
      if ((b1 & 3) == 3) {
        const size_t n = (b1 >> 2) + 9;
        if (kChecked) {
          if (static_cast<size_t>(inEnd - in) < n) return Fail(error, kTruncated);
          std::memcpy(out + pos, in, n);
        } else {
          // A fixed 48-byte copy covers the longest block of 40 without a length-dependent copy.
          // Seven items of 41 bytes, a control byte and this copy read 336 bytes, within
          // kFastGroupInput; the surplus output lands in the slack and is overwritten or cut off.
          std::memcpy(out + pos, in, 48);
        }
        in += n;
        pos += n;
        continue;
      }
      // For example 0x0E gives distance 4 and length 4, one pixel repeated.
      dist = (b1 >> 2) + 1;
      len = (b1 & 3) + 2;
    } else if (!(b1 & 0x40)) {
      if (kChecked && in == inEnd) return Fail(error, kTruncated);
      const unsigned b2 = *in++;
      // For example 0x81, 0x25 gives distance 16 + 2 + 1 = 19 and length 5 + 3 = 8.
      dist = ((b1 & 0x3F) << 4) + (b2 >> 4) + 1;
      len = (b2 & 0x0F) + 3;
    } else {
      if (kChecked && inEnd - in < 2) return Fail(error, kTruncated);
      const unsigned b2 = in[0], b3 = in[1];
      in += 2;
      dist = ((b1 & 0x3F) << 8) + b2 + 1;
      // The top three values stand for fixed long lengths, so the largest direct one is 0xFC,
      // length 255.
      len = b3 == 0xFF ? 4096 : b3 == 0xFE ? 1024 : b3 == 0xFD ? 256 : b3 + 3;
    }
    // This test is needed in the unchecked variant as well, because it guards the output side:
    // ample input says nothing about how much has been decoded. It also rules out any reference at
    // position 0.
    if (dist > pos) return Fail(error, "back-reference to before the start of the picture");
    CopyMatch(out + pos, dist, len);
    pos += len;
  }
  return true;
}

// out has room for limit + kStageSlack bytes. *produced may pass limit by
// less than one item.
bool DecodeStageOne(const uint8_t* in, const uint8_t* inEnd, uint8_t* out, size_t limit,
                    size_t* produced, std::string* error) {
  size_t pos = 0;
  while (pos < limit) {
    if (in == inEnd) return Fail(error, kTruncated);
    const unsigned flags = *in++;
    // The choice is made afresh for every group, after its flag byte is taken, so the slower
    // checked variant runs just for groups near the end of the input.
    const bool ok = static_cast<size_t>(inEnd - in) >= kFastGroupInput
                        ? StageOneGroup<false>(flags, in, inEnd, out, pos, limit, error)
                        : StageOneGroup<true>(flags, in, inEnd, out, pos, limit, error);
    if (!ok) return false;
  }
  *produced = pos;
  return true;
}

inline void FillRun(uint8_t* out, const uint8_t* value, size_t unit, size_t count) {
  // The constant-size copies let the common units avoid a variable-length memcpy; unit 3 takes the
  // default branch. Going through memcpy also allows for values that are not aligned in the input.
  switch (unit) {
    case 1:
      std::memset(out, value[0], count);
      break;
    case 2: {
      uint16_t v;
      std::memcpy(&v, value, 2);
      for (size_t i = 0; i < count; ++i) std::memcpy(out + 2 * i, &v, 2);
      break;
    }
    case 4: {
      uint32_t v;
      std::memcpy(&v, value, 4);
      for (size_t i = 0; i < count; ++i) std::memcpy(out + 4 * i, &v, 4);
      break;
    }
    default:
      for (size_t i = 0; i < count; ++i) std::memcpy(out + unit * i, value, unit);
  }
}

// Writes exactly `total` bytes of out.
bool DecodeRunLength(const uint8_t* in, const uint8_t* inEnd, uint8_t* out, size_t total,
                     std::string* error) {
  size_t written = 0;
  while (written < total) {
    if (in == inEnd) return Fail(error, kTruncated);
    const unsigned c = *in++;
    if (c < 0x80) {
      // A block reaching past the picture is cut to what is left, and just that many input bytes
      // are required.
      const size_t n = std::min<size_t>(c + 1, total - written);
      if (static_cast<size_t>(inEnd - in) < n) return Fail(error, kTruncated);
      std::memcpy(out + written, in, n);
      in += n;
      written += n;
    } else {
      if (in == inEnd) return Fail(error, kTruncated);
      // For example 0xE1, 0x03 gives count 256 + 3 + 1 = 260 and unit 4, so 1040 bytes from a
      // 6-byte item.
      size_t count = ((c & 0x1F) << 8) + *in++ + 1;
      const size_t unit = ((c >> 5) & 3) + 1;
      if (static_cast<size_t>(inEnd - in) < unit) return Fail(error, kTruncated);
      const uint8_t* value = in;
      in += unit;
      // Clipping keeps whole units: with 10 bytes left, 5 values of 4 bytes become 2, and the last
      // 2 bytes must come from later items. The count can drop to 0; the loop still ends because
      // the item has used up input.
      if (count * unit > total - written) count = (total - written) / unit;
      FillRun(out + written, value, unit, count);
      written += count * unit;
    }
  }
  return true;
}

// Running sum per byte channel over the pixels, modulo 256.
void UndoDelta(uint8_t* p, size_t pixels) {
  size_t i = 0;
  uint8_t prev[4] = {0, 0, 0, 0};
#if defined(__SSE2__)
  __m128i carry = _mm_setzero_si128();  // the last decoded pixel in every lane
  for (; i + 4 <= pixels; i += 4) {
    __m128i* at = reinterpret_cast<__m128i*>(p + 4 * i);
    __m128i v = _mm_loadu_si128(at);
    // Two shifted additions make a running sum inside the vector: pixels a, b, c, d become a, a+b,
    // b+c, c+d and then a, a+b, a+b+c, a+b+c+d. Adding carry continues the sum from the previous
    // four. The byte-wise adds keep the channels apart and wrap at 256.
    v = _mm_add_epi8(v, _mm_slli_si128(v, 4));
    v = _mm_add_epi8(v, _mm_slli_si128(v, 8));
    v = _mm_add_epi8(v, carry);
    _mm_storeu_si128(at, v);
    carry = _mm_shuffle_epi32(v, 0xFF);
  }
  // The scalar loop below finishes the last 0 to 3 pixels and has to continue from the same sum,
  // so the carry moves into prev.
  const uint32_t last = static_cast<uint32_t>(_mm_cvtsi128_si32(carry));
  std::memcpy(prev, &last, 4);
#endif
  for (; i < pixels; ++i) {
    for (int c = 0; c < 4; ++c) {
      prev[c] = static_cast<uint8_t>(prev[c] + p[4 * i + c]);
      p[4 * i + c] = prev[c];
    }
  }
}

}  // namespace

// Just reads the fields and judges none of them; DecodePackedImage does the range checks. A short
// entry leaves *info unchanged.
bool ReadPackedImageInfo(std::span<const uint8_t> entry, PackedImageInfo* info) {
  if (entry.size() < kPackedHeaderSize) return false;
  info->flags = entry[2];
  info->bytesPerPixel = entry[3];
  info->packedSize = Le32(&entry[4]);
  info->stageOneSize = Le32(&entry[8]);
  info->width = Le16(&entry[12]);
  info->height = Le16(&entry[14]);
  return true;
}

bool DecodePackedImage(std::span<const uint8_t> entry, platform::SoftImage* out, std::string* error,
                       size_t maxBytes) {
  PackedImageInfo info;
  if (!ReadPackedImageInfo(entry, &info)) return Fail(error, "shorter than its 16-byte header");
  if (info.bytesPerPixel != 4)
    return Fail(error, std::to_string(info.bytesPerPixel) + " bytes per pixel (only 4 are read)");
  if (info.width < 1 || info.height < 1 || info.width > platform::kMaxImageSide ||
      info.height > platform::kMaxImageSide)
    return Fail(error, "size " + std::to_string(info.width) + "x" + std::to_string(info.height) +
                           " outside 1..16384");
  const size_t pixels = static_cast<size_t>(info.width) * static_cast<size_t>(info.height);
  const size_t total = pixels * 4;
  if (total > maxBytes) return Fail(error, "picture larger than the decoder accepts");
  // The subtraction cannot wrap, since ReadPackedImageInfo has already refused entries shorter
  // than the header.
  if (info.packedSize > entry.size() - kPackedHeaderSize)
    return Fail(error, "packed data passes the end of the entry");
  const uint8_t* in = entry.data() + kPackedHeaderSize;
  const uint8_t* const inEnd = in + info.packedSize;
  const bool runLength = info.flags & kPackedRunLength;
  // Without the run-length stage the first stage produces the pixels themselves, and the header's
  // stage-one size is ignored.
  const size_t limit = runLength ? info.stageOneSize : total;
  if (runLength && limit > 3 * uint64_t{total} + 4096)
    return Fail(error, "stage-one size too large for the picture");
  // Refuses impossible sizes before any large allocation: 100 packed bytes can yield at most 100 *
  // 1311 + 4096 = 135196. The 4096 leaves room for a last item that passes the limit, and the
  // 64-bit product cannot overflow.
  if (limit > uint64_t{info.packedSize} * kMaxStageOneRatio + 4096) return Fail(error, kTruncated);
  if (runLength && total > (uint64_t{limit} + 4096) * kMaxRunLengthRatio)
    return Fail(error, kTruncated);

  // Built in a local image, so a failure in any stage leaves *out as it was.
  platform::SoftImage image;
  image.width = info.width;
  image.height = info.height;
  image.hasAlpha = true;
  if (runLength) {
    std::unique_ptr<uint8_t[]> stage(new uint8_t[limit + kStageSlack]);
    size_t produced = 0;
    if (!DecodeStageOne(in, inEnd, stage.get(), limit, &produced, error)) return false;
    image.pixels.resize(pixels);
    // The end is what was really produced, not limit, so bytes of a last item that passed the
    // limit are still available as input.
    if (!DecodeRunLength(stage.get(), stage.get() + produced,
                         reinterpret_cast<uint8_t*>(image.pixels.data()), total, error))
      return false;
  } else {
    // Straight into the pixels, with the slack as extra pixels cut off after.
    image.pixels.resize(pixels + kStageSlack / 4);
    size_t produced = 0;
    if (!DecodeStageOne(in, inEnd, reinterpret_cast<uint8_t*>(image.pixels.data()), limit,
                        &produced, error))
      return false;
    image.pixels.resize(pixels);
  }
  if (info.flags & kPackedDelta) UndoDelta(reinterpret_cast<uint8_t*>(image.pixels.data()), pixels);
  *out = std::move(image);
  return true;
}

// ---------------------------------------------------------------------------
// Encoder

namespace {

// The largest distance the three-byte form can hold: (0x3F << 8) + 255 + 1.
constexpr size_t kMaxDistance = 16384;
constexpr size_t kMaxMatch = 4096;

inline size_t MatchLength(const uint8_t* a, const uint8_t* b, size_t max) {
  size_t len = 0;
  while (len + 8 <= max) {
    uint64_t x, y;
    std::memcpy(&x, a + len, 8);
    std::memcpy(&y, b + len, 8);
    // The xor is zero in equal bytes, so the count of trailing zero bits divided by 8 is the index
    // of the first difference. If the lowest set bit is bit 26, three bytes match.
    if (const uint64_t d = x ^ y) return len + (std::countr_zero(d) >> 3);
    len += 8;
  }
  while (len < max && a[len] == b[len]) ++len;
  return len;
}

// Bytes one item takes for a match (the flag bit aside).
inline int MatchCost(size_t dist, size_t len) {
  // These ranges must follow the branches of StageOneWriter::Match, or the gains would be computed
  // for a form that is not written.
  if (len <= 4 && dist <= 32) return 1;
  if (len <= 18 && dist <= 1024) return 2;
  return 3;
}

// Bytes the match saves against literals; ≤ 0 for matches not worth taking.
inline int MatchGain(size_t dist, size_t len) {
  // Two bytes fit just the one-byte form. Refusing them beyond distance 32 also protects Match,
  // whose longer forms store len - 3.
  if (len < 2 || (len == 2 && dist > 32)) return 0;
  // An estimate for long matches: length 300 counts as 297 saved, though Match covers 256 of it in
  // one item and leaves the rest to the next search.
  return static_cast<int>(std::min(len, kMaxMatch)) - MatchCost(dist, len);
}

// Builds the first stage's byte stream. The flag byte of a group is written before its items are
// known and filled in bit by bit, so its place is kept as an index, which stays valid when the
// vector reallocates.
class StageOneWriter {
 public:
  explicit StageOneWriter(size_t reserve) { out_.reserve(reserve); }

  void Literals(const uint8_t* p, size_t n) {
    // A block spends one flag bit and one control byte on up to 40 literals, where single literals
    // spend a flag bit each. Blocks start at 9 bytes, so 85 literals become 40, 40 and 5 single
    // ones.
    while (n >= 9) {
      const size_t k = std::min<size_t>(n, 40);
      Item(true);
      out_.push_back(static_cast<uint8_t>(((k - 9) << 2) | 3));
      out_.insert(out_.end(), p, p + k);
      p += k;
      n -= k;
    }
    for (; n > 0; --n) {
      Item(false);
      out_.push_back(*p++);
    }
  }

  // One item for a match of `len` ≥ 2 bytes (≥ 3 beyond distance 32);
  // returns how many bytes it covers (long matches take several items).
  size_t Match(size_t dist, size_t len) {
    Item(true);
    const size_t d = dist - 1;
    if (len <= 4 && dist <= 32) {
      out_.push_back(static_cast<uint8_t>((d << 2) | (len - 2)));
      return len;
    }
    if (len <= 18 && dist <= 1024) {
      out_.push_back(static_cast<uint8_t>(0x80 | (d >> 4)));
      out_.push_back(static_cast<uint8_t>(((d & 15) << 4) | (len - 3)));
      return len;
    }
    size_t take;
    uint8_t b3;
    // Between the fixed sizes the length is rounded down: 300 is written as 256, and the caller
    // must go on from the returned count, not from len.
    if (len >= 4096) {
      take = 4096, b3 = 0xFF;
    } else if (len >= 1024) {
      take = 1024, b3 = 0xFE;
    } else if (len >= 256) {
      take = 256, b3 = 0xFD;
    } else {
      take = len, b3 = static_cast<uint8_t>(len - 3);
    }
    out_.push_back(static_cast<uint8_t>(0xC0 | (d >> 8)));
    out_.push_back(static_cast<uint8_t>(d & 0xFF));
    out_.push_back(b3);
    return take;
  }

  // A reader that fetches the next flag byte right after the 8th item finds
  // one inside the data.
  std::vector<uint8_t> Finish() {
    // DecodeStageOne stops at its limit before reading this extra byte, but it does count in the
    // packed size.
    if (bits_ == 8 && !out_.empty()) out_.push_back(0);
    return std::move(out_);
  }

 private:
  // Must run before the item's own bytes are appended, because a new flag byte has to stand ahead
  // of the group it governs.
  void Item(bool bit) {
    if (bits_ == 8) {
      flagPos_ = out_.size();
      out_.push_back(0);
      bits_ = 0;
    }
    if (bit) out_[flagPos_] |= static_cast<uint8_t>(0x80 >> bits_);
    ++bits_;
  }

  std::vector<uint8_t> out_;
  size_t flagPos_ = 0;
  // Starting at 8, a full group, makes the first Item open a flag byte.
  int bits_ = 8;
};

struct Effort {
  int chainDepth;
  size_t niceLength;  // stop searching at a match this long
  bool lazy;          // look one byte ahead before taking a match
};

// Levels below 0 act as 0 and those above 2 as 2. Level 0 also serves as the quick pass that
// compares flag choices.
Effort EffortFor(int level) {
  if (level <= 0) return {4, 64, false};
  if (level == 1) return {24, 512, true};
  return {160, 4096, true};
}

// Hash chains over 4-byte prefixes, plus distances that pictures favour: the
// previous byte, the previous pixel, the row above and the last distance used.
class MatchFinder {
 public:
  // The data is referenced, not copied, and must outlive the finder. In both tables -1 means no
  // earlier position.
  MatchFinder(const uint8_t* data, size_t n, size_t stride, Effort effort)
      : data_(data),
        n_(n),
        stride_(stride),
        effort_(effort),
        head_(size_t{1} << kHashBits, -1),
        prev_(kChainSize, -1) {}

  // Adds all positions below pos not yet added, including those inside a match just written, so
  // callers may jump ahead. The last three positions have no 4-byte prefix and are skipped.
  void InsertUpTo(size_t pos) {
    for (; inserted_ < pos; ++inserted_) {
      if (inserted_ + 4 > n_) continue;
      const uint32_t h = Hash(inserted_);
      prev_[inserted_ & (kChainSize - 1)] = head_[h];
      head_[h] = static_cast<int32_t>(inserted_);
    }
  }

  struct Match {
    size_t dist = 0, len = 0;
    int gain = 0;
  };

  // Best match at pos among earlier positions (call InsertUpTo(pos) first).
  Match Find(size_t pos, size_t lastDist) const {
    Match best;
    const size_t max = std::min(n_ - pos, kMaxMatch);
    if (max < 2) return best;
    const uint8_t* here = data_ + pos;
    auto consider = [&](size_t dist) {
      if (dist == 0 || dist > pos || dist > kMaxDistance) return;
      // A candidate that differs at byte best.len cannot be longer than the best so far, so a
      // single comparison rejects most of the work. The test against max comes first and keeps
      // that read inside the data.
      if (best.len && (best.len >= max || here[best.len] != (here - dist)[best.len])) return;
      const size_t len = MatchLength(here - dist, here, max);
      const int gain = MatchGain(dist, len);
      if (gain > best.gain) best = {dist, len, gain};
    };
    consider(1);
    consider(4);
    // This is 0 until a first match has been written, which consider rejects. On run-length output
    // the stride is no longer a picture row, but it remains harmless as a guess because the bytes
    // are compared.
    consider(lastDist);
    consider(stride_);
    // Hash reads 4 bytes, so near the end of the data just the fixed distances above are tried.
    if (best.len >= effort_.niceLength || pos + 4 > n_) return best;
    int32_t cand = head_[Hash(pos)];
    for (int steps = effort_.chainDepth; cand >= 0 && steps > 0; --steps) {
      const size_t dist = pos - static_cast<size_t>(cand);
      // Links lead to ever older positions, so all further candidates would be too far as well.
      // Stopping before prev_ is read also avoids slots that newer positions have reused.
      if (dist > kMaxDistance) break;
      consider(dist);
      if (best.len >= effort_.niceLength) break;
      cand = prev_[static_cast<size_t>(cand) & (kChainSize - 1)];
    }
    return best;
  }

 private:
  static constexpr int kHashBits = 16;
  static constexpr size_t kChainSize = 32768;  // > kMaxDistance: live links stay intact

  uint32_t Hash(size_t pos) const {
    uint32_t v;
    std::memcpy(&v, data_ + pos, 4);
    // The top 16 bits of the product index head_. Different prefixes may share a chain;
    // MatchLength compares the real bytes.
    return (v * 2654435761u) >> (32 - kHashBits);
  }

  const uint8_t* data_;
  size_t n_;
  size_t stride_;
  Effort effort_;
  std::vector<int32_t> head_;
  std::vector<int32_t> prev_;
  size_t inserted_ = 0;
};

// Bytes from literalStart to pos are literals not yet written. They pile up while no match pays
// off and are flushed just before the next match or at the end.
std::vector<uint8_t> EncodeStageOne(const uint8_t* data, size_t n, size_t stride, Effort effort) {
  StageOneWriter writer(n / 2 + 64);
  MatchFinder finder(data, n, stride, effort);
  size_t pos = 0, literalStart = 0, lastDist = 0;
  while (pos < n) {
    finder.InsertUpTo(pos);
    MatchFinder::Match m = finder.Find(pos, lastDist);
    if (m.gain <= 0) {
      ++pos;
      continue;
    }
    if (effort.lazy) {
      // A better match one byte on is worth a literal.
      while (pos + 1 < n) {
        finder.InsertUpTo(pos + 1);
        const MatchFinder::Match next = finder.Find(pos + 1, lastDist);
        // Moving on requires a gain at least 2 higher: with a gain of 5 here, 6 on the next byte
        // is not enough but 7 is. The byte passed over joins the pending literals, and the
        // comparison repeats from the new position.
        if (next.gain <= m.gain + 1) break;
        ++pos;
        m = next;
      }
    }
    writer.Literals(data + literalStart, pos - literalStart);
    const size_t covered = writer.Match(m.dist, m.len);
    pos += covered;
    literalStart = pos;
    lastDist = m.dist;
  }
  writer.Literals(data + literalStart, n - literalStart);
  return writer.Finish();
}

std::vector<uint8_t> EncodeRunLength(const uint8_t* p, size_t n) {
  std::vector<uint8_t> out;
  out.reserve(n + n / 128 + 16);
  size_t literalStart = 0, i = 0;
  auto flushLiterals = [&](size_t end) {
    while (literalStart < end) {
      const size_t k = std::min<size_t>(end - literalStart, 128);
      out.push_back(static_cast<uint8_t>(k - 1));
      out.insert(out.end(), p + literalStart, p + literalStart + k);
      literalStart += k;
    }
  };
  while (i < n) {
    size_t bestUnit = 0, bestCount = 0;
    // A run must save at least 2 bytes. Four equal bytes save 4 - 3 = 1 and stay literals, while
    // two equal pixels save 8 - 6 = 2 and become a run. On a tie the unit tried first stays, so
    // whole pixels win.
    long bestSaving = 1;
    for (size_t unit : {size_t{4}, size_t{1}, size_t{2}, size_t{3}}) {
      if (i + 2 * unit > n || std::memcmp(p + i, p + i + unit, unit) != 0) continue;
      // Caps the count at 8192, so that count - 1 fits the 13 bits of the item.
      const size_t max = std::min(n - i - unit, 8192 * unit - unit);
      // Comparing the data with itself one unit later measures how far the pattern repeats. For
      // ABABABC with unit 2, 4 bytes match, giving (2 + 4) / 2 = 3 values; a partial unit at the
      // end is dropped.
      const size_t count = (unit + MatchLength(p + i, p + i + unit, max)) / unit;
      const long saving = static_cast<long>(count * unit) - static_cast<long>(2 + unit);
      if (saving > bestSaving) bestSaving = saving, bestUnit = unit, bestCount = count;
    }
    if (!bestUnit) {
      ++i;
      continue;
    }
    flushLiterals(i);
    const size_t c = bestCount - 1;
    // For example unit 4 and count 300 give c = 299, written as 0xE1, 0x2B.
    out.push_back(static_cast<uint8_t>(0x80 | ((bestUnit - 1) << 5) | (c >> 8)));
    out.push_back(static_cast<uint8_t>(c & 0xFF));
    out.insert(out.end(), p + i, p + i + bestUnit);
    i += bestCount * bestUnit;
    literalStart = i;
  }
  flushLiterals(n);
  return out;
}

std::vector<uint8_t> EncodeDelta(const uint8_t* p, size_t n) {
  std::vector<uint8_t> out(n);
  for (size_t i = 0; i < std::min<size_t>(4, n); ++i) out[i] = p[i];
  // Differences are taken from the original bytes and wrap at 256: 250 followed by 4 stores 10,
  // and UndoDelta gets 250 + 10 = 260, which is 4 again. The first pixel is stored as it is
  // because decoding starts from 0.
  for (size_t i = 4; i < n; ++i) out[i] = static_cast<uint8_t>(p[i] - p[i - 4]);
  return out;
}

}  // namespace

bool EncodePackedImage(const platform::SoftImage& image, std::vector<uint8_t>* out,
                       std::string* error, const PackedImageOptions& options) {
  if (image.paletted) return Fail(error, "paletted pictures cannot be packed");
  if (image.width < 1 || image.height < 1 || image.width > platform::kMaxImageSide ||
      image.height > platform::kMaxImageSide)
    return Fail(error, "size " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                           " outside 1..16384");
  const size_t pixels = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
  // The code below reads total bytes straight from the pixel buffer, so its length must agree with
  // the sides.
  if (image.pixels.size() != pixels) return Fail(error, "pixel buffer does not match the size");
  const size_t total = pixels * 4;
  if (total > kMaxPackedImageBytes) return Fail(error, "picture larger than the decoder accepts");
  const int forced = options.flags;
  if (forced >= 0 && (forced & ~(kPackedRunLength | kPackedDelta)) != 0)
    return Fail(error, "unknown packed-image flags");
  const auto* raw = reinterpret_cast<const uint8_t*>(image.pixels.data());
  const size_t stride = static_cast<size_t>(image.width) * 4;

  // Kept outside the loop because two flag choices share it and the final pass may read it again.
  // The picture has at least one pixel, so empty means not computed yet.
  std::vector<uint8_t> delta;
  struct Choice {
    uint8_t flags = 0;
    std::vector<uint8_t> stageOneInput;  // empty: the pixels themselves
    std::vector<uint8_t> packed;
  };
  std::vector<uint8_t> flagChoices;
  if (forced >= 0)
    flagChoices = {static_cast<uint8_t>(forced)};
  else
    flagChoices = {0, kPackedRunLength, kPackedDelta, kPackedRunLength | kPackedDelta};

  // The quick pass decides; the winner is then encoded with the full effort.
  const Effort quick = EffortFor(0);
  Choice best;
  bool haveBest = false;
  for (uint8_t flags : flagChoices) {
    const uint8_t* src = raw;
    if (flags & kPackedDelta) {
      if (delta.empty()) delta = EncodeDelta(raw, total);
      src = delta.data();
    }
    Choice c;
    c.flags = flags;
    if (flags & kPackedRunLength) c.stageOneInput = EncodeRunLength(src, total);
    const uint8_t* in = (flags & kPackedRunLength) ? c.stageOneInput.data() : src;
    const size_t inSize = (flags & kPackedRunLength) ? c.stageOneInput.size() : total;
    c.packed = EncodeStageOne(in, inSize, stride, quick);
    // On equal size the earlier choice stays, and the list starts with the one that needs no
    // optional stage.
    if (!haveBest || c.packed.size() < best.packed.size()) {
      best = std::move(c);
      haveBest = true;
    }
  }
  const bool viaRunLength = best.flags & kPackedRunLength;
  const uint8_t* src = (best.flags & kPackedDelta) ? delta.data() : raw;
  const uint8_t* in = viaRunLength ? best.stageOneInput.data() : src;
  const size_t inSize = viaRunLength ? best.stageOneInput.size() : total;
  if (options.effort > 0) {
    std::vector<uint8_t> full = EncodeStageOne(in, inSize, stride, EffortFor(options.effort));
    // A deeper search still picks its matches one at a time, so it need not end up smaller; the
    // quick result stays unless it is beaten.
    if (full.size() < best.packed.size()) best.packed = std::move(full);
  }
  // Both sizes go into 32-bit header fields. This is the last check, so *out is not touched by any
  // failure.
  if (best.packed.size() > UINT32_MAX || inSize > UINT32_MAX)
    return Fail(error, "packed picture larger than 4 GiB");

  out->assign(kPackedHeaderSize, 0);
  (*out)[2] = best.flags;
  (*out)[3] = 4;
  PutLe32(out->data() + 4, static_cast<uint32_t>(best.packed.size()));
  // Zero without the run-length stage, where the decoder takes the size from width and height.
  PutLe32(out->data() + 8, viaRunLength ? static_cast<uint32_t>(inSize) : 0);
  PutLe16(out->data() + 12, static_cast<uint32_t>(image.width));
  PutLe16(out->data() + 14, static_cast<uint32_t>(image.height));
  out->insert(out->end(), best.packed.begin(), best.packed.end());
  return true;
}

}  // namespace orvo
