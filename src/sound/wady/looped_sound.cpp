// The loop of a WAV file, little-endian: among the chunks after "RIFF" u32
// "WAVE" (4-byte id, u32 size, body, a pad byte after an odd size), the
// "smpl" chunk: 9 × u32 (manufacturer, product, sample period in ns, unity
// note, pitch fraction, SMPTE format, SMPTE offset, loop count, sampler data
// size), then 24-byte loops: u32 cue id, type, start frame, end frame (the
// last one played), fraction, play count.
#include "sound/wady/looped_sound.h"

#include "platform/files/byte_order.h"

#include <cstring>

namespace orvo {

namespace {

constexpr size_t kSmplHeader = 36;
constexpr size_t kSmplLoop = 24;

bool Fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

// The first "smpl" chunk's body, or an empty span. Stops at a chunk that
// passes the end of the file.
std::span<const uint8_t> FindSmpl(std::span<const uint8_t> file) {
  for (size_t at = 12; at + 8 <= file.size();) {
    const uint64_t size = Le32(file.data() + at + 4);
    if (at + 8 + size > file.size()) break;
    if (std::memcmp(file.data() + at, "smpl", 4) == 0) return file.subspan(at + 8, size);
    at += 8 + size + (size & 1);
  }
  return {};
}

}  // namespace

bool ReadLoopedSound(std::span<const uint8_t> file, LoopedSound* out, std::string* error) {
  LoopedSound s;
  if (!platform::DecodeSound(file, &s.sound, error)) return false;
  const std::span<const uint8_t> smpl =
      file.size() >= 12 && std::memcmp(file.data(), "RIFF", 4) == 0 ? FindSmpl(file)
                                                                    : std::span<const uint8_t>();
  if (smpl.size() >= kSmplHeader + kSmplLoop && Le32(smpl.data() + 28) > 0) {
    const uint8_t* loop = smpl.data() + kSmplHeader;
    const uint64_t start = Le32(loop + 8), end = uint64_t{Le32(loop + 12)} + 1;
    const uint64_t frames = static_cast<uint64_t>(s.sound.Frames());
    if (start >= end || end > frames)
      return Fail(error, "the smpl loop " + std::to_string(start) + ".." + std::to_string(end - 1) +
                             " lies outside the " + std::to_string(frames) + " frames");
    s.hasLoop = true;
    s.loopStartFrame = static_cast<uint32_t>(start);
    s.loopEndFrame = static_cast<uint32_t>(end);
  }
  *out = std::move(s);
  return true;
}

bool WriteLoopedWav(const LoopedSound& s, std::vector<uint8_t>* out) {
  if (!platform::EncodeWav(s.sound, out)) return false;
  if (!s.hasLoop) return true;
  const size_t at = out->size();
  out->resize(at + 8 + kSmplHeader + kSmplLoop, 0);
  uint8_t* p = out->data() + at;
  std::memcpy(p, "smpl", 4);
  PutLe32(p + 4, kSmplHeader + kSmplLoop);
  PutLe32(p + 8 + 8, 1000000000u / static_cast<uint32_t>(s.sound.rateHz));  // sample period
  PutLe32(p + 8 + 12, 60);                                                  // unity note: middle C
  PutLe32(p + 8 + 28, 1);  // one loop, forward, forever
  PutLe32(p + 8 + kSmplHeader + 8, s.loopStartFrame);
  PutLe32(p + 8 + kSmplHeader + 12, s.loopEndFrame - 1);
  PutLe32(out->data() + 4, static_cast<uint32_t>(out->size() - 8));
  return true;
}

}  // namespace orvo
