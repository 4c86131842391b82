#pragma once
// The demo game's sounds, made at build time: effects and a looping
// ambience (se/), voiced lines of the two characters (cv/: spoken by
// espeak-ng when it is installed, else synthesised), and two music tracks,
// as OGG for platform music (ogm/BGMnn.ogg) or as WAV that the packer
// encodes into WADY stream music (bgm/Mnn.wav).
#include <filesystem>

namespace demo {

bool WriteDemoSounds(const std::filesystem::path& out, bool streamedMusic);

}  // namespace demo
