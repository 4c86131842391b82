#pragma once
// OGG Vorbis for sound_codec.cpp: decode with libvorbisfile, encode with
// libvorbisenc. Same contracts as DecodeSound and EncodeOggVorbis.
#include <span>
#include <string>

#include "platform/audio/sound_codec.h"

namespace orvo::platform {

[[nodiscard]] bool DecodeOggVorbis(std::span<const uint8_t> bytes, DecodedSound* out,
                                   std::string* error);

}  // namespace orvo::platform
