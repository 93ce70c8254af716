/*
 * Hands out one shared table of SDL2_mixer function pointers, or null with a reason. In a browser
 * build the table is filled from linked symbols; elsewhere the first call loads the shared library
 * and looks up each symbol by name. The outcome, good or bad, is kept in statics, so later calls
 * repeat it without loading again.
 */
#include "engine/audio/MixerLibrary.h"

#include <mutex>

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

namespace engine::audio {

#ifdef __EMSCRIPTEN__

const MixerLibrary* OpenMixerLibrary(std::string&) {
  // Filled by position, so this order must match the member order of MixerLibrary.
  static const MixerLibrary linked{
      &Mix_OpenAudio,   &Mix_CloseAudio,     &Mix_QuerySpec,   &Mix_AllocateChannels, &Mix_SetPostMix,
      &Mix_LoadWAV_RW,  &Mix_LoadMUS,        &Mix_FreeChunk,   &Mix_FreeMusic,        &Mix_Playing,
      &Mix_SetPanning,  &Mix_Volume,         &Mix_PlayChannelTimed, &Mix_Pause,       &Mix_Resume,
      &Mix_HaltChannel, &Mix_VolumeMusic,    &Mix_PlayMusic,   &Mix_PauseMusic,       &Mix_ResumeMusic,
      &Mix_PausedMusic, &Mix_HaltMusic};
  return &linked;
}

#else

namespace {

// The soname the Debian package installs (libsdl2-mixer-2.0-0).
constexpr const char* libraryName = "libSDL2_mixer-2.0.so.0";

// F is deduced from the slot, so the cast takes the type the table declares; nothing checks that
// the name belongs to that slot. Only the first name not found is kept in missing, and a failed
// lookup leaves the slot null.
template <class F>
bool Bind(void* library, F& slot, const char* name, std::string& missing) {
  slot = reinterpret_cast<F>(dlsym(library, name));
  if (!slot && missing.empty()) missing = name;
  return slot != nullptr;
}

}  // namespace

const MixerLibrary* OpenMixerLibrary(std::string& why) {
  static std::mutex opening;
  static MixerLibrary mixer{};
  static bool opened = false;
  static std::string failure;
  std::lock_guard lock(opening);
  if (!opened) {
    // Set before the attempt, so a failed load is final for the run and later callers get the
    // stored reason.
    opened = true;
    // Kept open for the rest of the run: its device thread may still be
    // winding down when the sound closes.
    void* library = dlopen(libraryName, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      // dlerror may return null, which must not be appended to a string.
      const char* error = dlerror();
      failure = std::string("cannot load ") + libraryName + " (" + (error ? error : "not found") + ")";
    } else {
      std::string missing;
      Bind(library, mixer.OpenAudio, "Mix_OpenAudio", missing);
      Bind(library, mixer.CloseAudio, "Mix_CloseAudio", missing);
      Bind(library, mixer.QuerySpec, "Mix_QuerySpec", missing);
      Bind(library, mixer.AllocateChannels, "Mix_AllocateChannels", missing);
      Bind(library, mixer.SetPostMix, "Mix_SetPostMix", missing);
      Bind(library, mixer.LoadWAV_RW, "Mix_LoadWAV_RW", missing);
      Bind(library, mixer.LoadMUS, "Mix_LoadMUS", missing);
      Bind(library, mixer.FreeChunk, "Mix_FreeChunk", missing);
      Bind(library, mixer.FreeMusic, "Mix_FreeMusic", missing);
      Bind(library, mixer.Playing, "Mix_Playing", missing);
      Bind(library, mixer.SetPanning, "Mix_SetPanning", missing);
      Bind(library, mixer.Volume, "Mix_Volume", missing);
      Bind(library, mixer.PlayChannelTimed, "Mix_PlayChannelTimed", missing);
      Bind(library, mixer.Pause, "Mix_Pause", missing);
      Bind(library, mixer.Resume, "Mix_Resume", missing);
      Bind(library, mixer.HaltChannel, "Mix_HaltChannel", missing);
      Bind(library, mixer.VolumeMusic, "Mix_VolumeMusic", missing);
      Bind(library, mixer.PlayMusic, "Mix_PlayMusic", missing);
      Bind(library, mixer.PauseMusic, "Mix_PauseMusic", missing);
      Bind(library, mixer.ResumeMusic, "Mix_ResumeMusic", missing);
      Bind(library, mixer.PausedMusic, "Mix_PausedMusic", missing);
      Bind(library, mixer.HaltMusic, "Mix_HaltMusic", missing);
      // One absent function turns down the whole table, so a caller never receives a table with a
      // null slot.
      if (!missing.empty()) failure = std::string(libraryName) + " has no " + missing;
    }
  }
  if (!failure.empty()) {
    why = failure;
    return nullptr;
  }
  return &mixer;
}

#endif

}  // namespace engine::audio
