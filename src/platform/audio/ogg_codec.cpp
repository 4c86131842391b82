/*
 * Turns Ogg Vorbis bytes in memory into interleaved 16-bit samples and back, and can read rate and
 * channel count without decoding. Both readers first walk the Ogg pages to rule out a cut file.
 * The decoder then lets libvorbisfile pull bytes through the memory callbacks, checking format and
 * size before and during the read and the sample count after it. The encoder pushes samples
 * through libvorbis in a fixed order: blocks, then packets, then pages. No state outlives a call.
 */
#include "platform/audio/ogg_codec.h"

#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/files/byte_order.h"

namespace orvo::platform {
namespace {

bool Fail(std::string* error, const char* message) {
  if (error) *error = message;
  return false;
}

// Ogg page, little-endian:
//   0  "OggS"   4  version 0   5  header type (bit 2: last page of its stream)
//   6  u64 granule position   14  u32 serial   18  u32 sequence   22  u32 CRC
//   26 segment count n   27  n lacing values; the body is their sum in bytes.
// libvorbisfile reads a file cut short as a shorter sound without a word, so
// the pages are walked first: they must cover the file exactly and the last
// one must close its stream.
constexpr size_t kPageHeaderBytes = 27;
constexpr uint8_t kLastPageFlag = 0x04;

// Hops from page to page by computed size: two lacing values of 255 and 10 make a page of 27 + 2 +
// 265 = 294 bytes. Each length is checked against what is left before it is read, and `at` never
// passes the end, so the unsigned subtractions cannot wrap. Empty input returns false because no
// page closed a stream. Checksums are not looked at here.
bool PagesCoverFile(std::span<const uint8_t> bytes) {
  size_t at = 0;
  bool lastClosesStream = false;
  while (at < bytes.size()) {
    if (bytes.size() - at < kPageHeaderBytes) return false;
    const uint8_t* page = bytes.data() + at;
    if (std::memcmp(page, "OggS", 4) != 0 || page[4] != 0) return false;
    const size_t segments = page[26];
    if (bytes.size() - at - kPageHeaderBytes < segments) return false;
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i) body += page[kPageHeaderBytes + i];
    const size_t pageBytes = kPageHeaderBytes + segments + body;
    if (bytes.size() - at < pageBytes) return false;
    lastClosesStream = (page[5] & kLastPageFlag) != 0;
    at += pageBytes;
  }
  return lastClosesStream;
}

// The Vorbis identification header, the first packet of the first page:
//   0  packet type 1   1  "vorbis"   7  u32 version 0   11  u8 channels
//   12 u32 rate   16  three i32 bitrates   28  u8 block sizes   29  framing
constexpr size_t kIdentificationBytes = 30;
constexpr uint8_t kFirstPageFlag = 0x02;

// Call it after PagesCoverFile, which has established the page signature and that the lacing table
// lies inside the data. It looks at the first page only, so later links of a chained file are
// compared in DecodeOggVorbis instead. `out` is written only on success.
bool ReadIdentification(std::span<const uint8_t> bytes, SoundHeader* out, std::string* error) {
  if (bytes.size() < kPageHeaderBytes || (bytes[5] & kFirstPageFlag) == 0)
    return Fail(error, "not an OGG Vorbis stream");
  const size_t segments = bytes[26];
  const size_t bodyStart = kPageHeaderBytes + segments;
  // A packet under 255 bytes takes a single lacing value, so the first one must be exactly 30.
  if (segments == 0 || bytes[kPageHeaderBytes] != kIdentificationBytes ||
      bytes.size() < bodyStart + kIdentificationBytes)
    return Fail(error, "not an OGG Vorbis stream");
  const uint8_t* packet = bytes.data() + bodyStart;
  if (packet[0] != 1 || std::memcmp(packet + 1, "vorbis", 6) != 0 || Le32(packet + 7) != 0)
    return Fail(error, "not an OGG Vorbis stream");
  const int channels = packet[11];
  const uint32_t rate = Le32(packet + 12);
  if (channels < 1 || channels > 2) return Fail(error, "OGG with other than one or two channels");
  if (rate < kMinSoundRateHz || rate > kMaxSoundRateHz)
    return Fail(error, "OGG sample rate out of range");
  out->rateHz = static_cast<int>(rate);
  out->channels = channels;
  return true;
}

// `at` stays between 0 and the size of `bytes`; ReadMemory subtracts the two unsigned and relies
// on it.
struct MemoryReader {
  std::span<const uint8_t> bytes;
  size_t at = 0;
};

// Follows fread: whole items only, and the count of them is returned. With 10 bytes left and a
// size of 4 it copies 8 bytes and returns 2. A size of 0 leaves early because it would divide by
// zero.
size_t ReadMemory(void* target, size_t size, size_t count, void* source) {
  auto* reader = static_cast<MemoryReader*>(source);
  if (size == 0) return 0;
  const size_t items = std::min(count, (reader->bytes.size() - reader->at) / size);
  std::memcpy(target, reader->bytes.data() + reader->at, items * size);
  reader->at += items * size;
  return items;
}

// Follows fseek: SEEK_SET keeps the base at 0, and a refused target returns -1 with the position
// unchanged. The position just past the last byte is allowed, since libvorbisfile seeks to the end
// to learn the length.
int SeekMemory(void* source, ogg_int64_t offset, int whence) {
  auto* reader = static_cast<MemoryReader*>(source);
  ogg_int64_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<ogg_int64_t>(reader->at);
  if (whence == SEEK_END) base = static_cast<ogg_int64_t>(reader->bytes.size());
  const ogg_int64_t target = base + offset;
  if (target < 0 || target > static_cast<ogg_int64_t>(reader->bytes.size())) return -1;
  reader->at = static_cast<size_t>(target);
  return 0;
}

long TellMemory(void* source) { return static_cast<long>(static_cast<MemoryReader*>(source)->at); }

// Frees the decoder on every way out of DecodeOggVorbis. `open` is set only after a successful
// open, because ov_clear must not run on a struct that was never set up.
struct OpenVorbisFile {
  OggVorbis_File file;
  bool open = false;
  ~OpenVorbisFile() {
    if (open) ov_clear(&file);
  }
};

}  // namespace

bool ProbeOggVorbis(std::span<const uint8_t> bytes, SoundHeader* out, std::string* error) {
  if (!PagesCoverFile(bytes)) return Fail(error, "OGG file truncated or damaged");
  return ReadIdentification(bytes, out, error);
}

bool DecodeOggVorbis(std::span<const uint8_t> bytes, DecodedSound* out, std::string* error,
                     std::stop_token stop) {
  if (!PagesCoverFile(bytes)) return Fail(error, "OGG file truncated or damaged");
  MemoryReader reader{bytes};
  // The null entry is the close callback: the bytes belong to the caller, so there is nothing to
  // close. Seek and tell make the stream seekable, which ov_pcm_total needs.
  const ov_callbacks callbacks = {ReadMemory, SeekMemory, nullptr, TellMemory};
  OpenVorbisFile vorbis;
  if (ov_open_callbacks(&reader, &vorbis.file, nullptr, 0, callbacks) != 0)
    return Fail(error, "not an OGG Vorbis stream");
  vorbis.open = true;
  const vorbis_info* info = ov_info(&vorbis.file, -1);
  if (!info || info->channels < 1 || info->channels > 2)
    return Fail(error, "OGG with other than one or two channels");
  if (info->rate < kMinSoundRateHz || info->rate > kMaxSoundRateHz)
    return Fail(error, "OGG sample rate out of range");
  const int channels = info->channels;
  const ogg_int64_t total = ov_pcm_total(&vorbis.file, -1);
  // The negative error result is tested before the cast to unsigned. The size is in bytes: 441000
  // stereo frames come to 441000 × 2 × 2 = 1764000.
  if (total < 0 || static_cast<uint64_t>(total) * channels * 2 > kMaxDecodedSoundBytes)
    return Fail(error, "OGG too long");
  try {
    out->samples.clear();
    out->samples.reserve(static_cast<size_t>(total) * channels);
    char chunk[8192];
    for (;;) {
      // Asked before each read of at most 8192 bytes, so a cancel takes effect quickly. A
      // cancelled or failed decode can leave part of the samples in `out`.
      if (stop.stop_requested()) return Fail(error, "OGG decode cancelled");
      int link = 0;
      // The arguments ask for little-endian, 2-byte, signed samples, which is why Le16 reads them
      // back on any host. The result is a byte count, 0 at the end and negative for damaged data.
      const long got = ov_read(&vorbis.file, chunk, sizeof chunk, 0, 2, 1, &link);
      if (got == 0) break;
      if (got < 0) return Fail(error, "OGG data damaged");
      const vorbis_info* linkInfo = ov_info(&vorbis.file, link);
      // A chained file may change format at each link and ov_read converts nothing, so a differing
      // link would play at the wrong speed or with its channels mixed up.
      if (!linkInfo || linkInfo->channels != channels || linkInfo->rate != info->rate)
        return Fail(error, "OGG links of different formats");
      if ((out->samples.size() + static_cast<size_t>(got) / 2) * 2 > kMaxDecodedSoundBytes)
        return Fail(error, "OGG too long");
      const auto* p = reinterpret_cast<const uint8_t*>(chunk);
      for (long i = 0; i + 1 < got; i += 2)
        out->samples.push_back(static_cast<int16_t>(Le16(p + i)));
    }
  } catch (const std::bad_alloc&) {
    return Fail(error, "out of memory for the OGG samples");
  }
  // A page lost to a bad checksum leaves the sound shorter than its last
  // page says.
  if (out->samples.size() != static_cast<size_t>(total) * channels)
    return Fail(error, "OGG data damaged");
  if (out->samples.empty()) return Fail(error, "OGG without samples");
  out->rateHz = static_cast<int>(info->rate);
  out->channels = channels;
  return true;
}

namespace {

// Copies at once, because the page points into storage of the stream that the next call on it may
// reuse.
void AppendPage(const ogg_page& page, std::vector<uint8_t>* out) {
  out->insert(out->end(), page.header, page.header + page.header_len);
  out->insert(out->end(), page.body, page.body + page.body_len);
}

// Moves every finished packet of the encoder into pages appended to `out`.
void DrainEncoder(vorbis_dsp_state* dsp, vorbis_block* block, ogg_stream_state* stream,
                  std::vector<uint8_t>* out) {
  ogg_packet packet;
  ogg_page page;
  while (vorbis_analysis_blockout(dsp, block) == 1) {
    // The null packet leaves output to the bitrate manager, so packets come only from the addblock
    // and flushpacket pair.
    vorbis_analysis(block, nullptr);
    vorbis_bitrate_addblock(block);
    while (vorbis_bitrate_flushpacket(dsp, &packet)) {
      ogg_stream_packetin(stream, &packet);
      // Gives out only pages that are full enough; the rest stays in the stream for a later call
      // or the final flush.
      while (ogg_stream_pageout(stream, &page)) {
        AppendPage(page, out);
      }
    }
  }
}

}  // namespace

bool EncodeOggVorbis(const DecodedSound& sound, float quality, std::vector<uint8_t>* out) {
  if (sound.channels < 1 || sound.channels > 2 || sound.rateHz < kMinSoundRateHz ||
      sound.rateHz > kMaxSoundRateHz || sound.Frames() == 0)
    return false;
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, sound.channels, sound.rateHz, quality) != 0) {
    // Needed even though the setup failed, as vorbis_info_init has already allocated.
    vorbis_info_clear(&info);
    return false;
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 1);  // a fixed serial keeps the bytes repeatable

  out->clear();
  ogg_packet header, commentPacket, codebooks;
  vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codebooks);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &commentPacket);
  ogg_stream_packetin(&stream, &codebooks);
  ogg_page page;
  // Flushed rather than paged out, so the three headers leave now and the audio starts on a page
  // of its own, as Vorbis requires.
  while (ogg_stream_flush(&stream, &page)) {
    AppendPage(page, out);
  }
  constexpr int64_t kChunkFrames = 4096;
  const int64_t frames = sound.Frames();
  for (int64_t start = 0; start < frames; start += kChunkFrames) {
    const int n = static_cast<int>(std::min(kChunkFrames, frames - start));
    // The library wants one array per channel, while the input is interleaved: the right sample of
    // stereo frame 3 is at index 7. Dividing by 32768 maps -32768 to exactly -1.0.
    float** channels = vorbis_analysis_buffer(&dsp, n);
    for (int c = 0; c < sound.channels; ++c)
      for (int i = 0; i < n; ++i)
        channels[c][i] = sound.samples[(start + i) * sound.channels + c] / 32768.0f;
    vorbis_analysis_wrote(&dsp, n);
    DrainEncoder(&dsp, &block, &stream, out);
  }
  // Writing 0 frames marks the end of the input. The drain after it gets the remaining blocks and
  // flags the last packet, which sets the last-page flag that PagesCoverFile looks for.
  vorbis_analysis_wrote(&dsp, 0);
  DrainEncoder(&dsp, &block, &stream, out);
  while (ogg_stream_flush(&stream, &page)) {
    AppendPage(page, out);
  }

  // Released in reverse order of setup, since the block refers to the dsp state and the dsp state
  // to `info`.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return true;
}

}  // namespace orvo::platform
