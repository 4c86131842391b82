#pragma once
// Music, in one of two back ends chosen by the archives the game has: stream
// music (ov_bgm.ovd: music n is the WADY entry "Mnn", music_stream.h) or
// platform music (ov_ogm.ovd: music n is the OGG entry "BGMnn", read in
// place and played looped from the configuration's loop-back point of n).
// S808 holds the number playing (0 none), S851 the number last asked for.
namespace orvo {

bool StreamMusicMode();
// Starts music n (n = 0 stops it); the number already playing goes on.
void PlayMusic(int n);
// Fades the music out; S808 is 0 at once, so the same number starts again.
// Platform music loses step / 3000 of its volume a tick (a step of 0 or
// less starts no fade).
void FadeOutMusic(int step);
// One tick of the platform music fade; true while it goes on.
bool StepMusicFade();
// The music's volume now (stream or handle).
void ApplyMusicVolume();

}  // namespace orvo
