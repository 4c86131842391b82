#pragma once
// OGG Vorbis for sound_codec.cpp: decode with libvorbisfile, encode with
// libvorbisenc. Same contracts as DecodeSound, ProbeSound and
// EncodeOggVorbis.
#include <span>
#include <stop_token>
#include <string>

#include "platform/audio/sound_codec.h"

namespace orvo::platform {

[[nodiscard]] bool DecodeOggVorbis(std::span<const uint8_t> bytes, DecodedSound* out,
                                   std::string* error, std::stop_token stop);
[[nodiscard]] bool ProbeOggVorbis(std::span<const uint8_t> bytes, SoundHeader* out,
                                  std::string* error);

}  // namespace orvo::platform
