#pragma once
// SDL2_mixer's functions, as the sound system reaches them. On the desktop
// the library is opened when the sound device is (on the sound's own
// thread), not when the game starts: it brings some thirty codec and
// synthesiser libraries with it, and mapping and binding them at exec
// delayed the first screen for nothing. The browser build links it.

#include <string>

#include <SDL_mixer.h>

namespace engine::audio {

struct MixerLibrary {
  decltype(&Mix_OpenAudio) OpenAudio;
  decltype(&Mix_CloseAudio) CloseAudio;
  decltype(&Mix_QuerySpec) QuerySpec;
  decltype(&Mix_AllocateChannels) AllocateChannels;
  decltype(&Mix_SetPostMix) SetPostMix;
  decltype(&Mix_LoadWAV_RW) LoadWAV_RW;
  decltype(&Mix_LoadMUS) LoadMUS;
  decltype(&Mix_FreeChunk) FreeChunk;
  decltype(&Mix_FreeMusic) FreeMusic;
  decltype(&Mix_Playing) Playing;
  decltype(&Mix_SetPanning) SetPanning;
  decltype(&Mix_Volume) Volume;
  decltype(&Mix_PlayChannelTimed) PlayChannelTimed;
  decltype(&Mix_Pause) Pause;
  decltype(&Mix_Resume) Resume;
  decltype(&Mix_HaltChannel) HaltChannel;
  decltype(&Mix_VolumeMusic) VolumeMusic;
  decltype(&Mix_PlayMusic) PlayMusic;
  decltype(&Mix_PauseMusic) PauseMusic;
  decltype(&Mix_ResumeMusic) ResumeMusic;
  decltype(&Mix_PausedMusic) PausedMusic;
  decltype(&Mix_HaltMusic) HaltMusic;
};

// The library, opened on the first call (safe from any one thread at a
// time); null, with the reason in `why`, when it cannot be had.
const MixerLibrary* OpenMixerLibrary(std::string& why);

}  // namespace engine::audio
