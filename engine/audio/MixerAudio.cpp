#include "engine/audio/MixerAudio.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/Log.h"

namespace engine::audio {
namespace {

constexpr int channels = 24;
// A short buffer keeps an effect within about 23 ms of its cause.
constexpr int bufferFrames = 1024;

int ChannelOf(int voice) { return voice & 0xff; }
unsigned GenerationOf(int voice) { return static_cast<unsigned>(voice) >> 8; }

}  // namespace

MixerAudio::~MixerAudio() { Close(); }

void MixerAudio::Open(const SoundBank& wanted) {
  bank = wanted;
  if (opening == Opening::AtOnce && !bank.effects.empty()) {
    state.store(State::Opening);
    OpenOnThread();
    Settle();
  }
  // Otherwise the thread starts with the first frame, once the window's SDL is up.
}

void MixerAudio::OpenOnThread() {
  auto fail = [this](const std::string& what) {
    failure = what + ": " + SDL_GetError();
    state.store(State::Failed);
  };
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail("no sound device");
  if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, bufferFrames) != 0) {
    fail("the sound device would not open");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  Mix_AllocateChannels(channels);
  if (const char* name = SDL_GetCurrentAudioDriver()) driverName = name;
  std::vector<std::string> missing;
  chunks.assign(bank.effects.size(), {});
  for (std::size_t e = 0; e < bank.effects.size(); ++e)
    for (const std::string& file : bank.effects[e].files) {
      Mix_Chunk* chunk = Mix_LoadWAV((bank.folder / file).string().c_str());
      if (!chunk) missing.push_back(file);
      chunks[e].push_back(chunk);
    }
  if (!bank.music.empty()) {
    music = Mix_LoadMUS((bank.folder / bank.music).string().c_str());
    if (!music) missing.push_back(bank.music);
  }
  if (!missing.empty()) {
    failure = std::to_string(missing.size()) + " sound files would not load (first " + missing.front() + ")";
  }
  state.store(State::Ready);
}

void MixerAudio::Update() {
  if (state.load() == State::Waiting && !bank.effects.empty()) {
    state.store(State::Opening);
    opener = SDL_CreateThread(
        [](void* self) {
          static_cast<MixerAudio*>(self)->OpenOnThread();
          return 0;
        },
        "sound-open", this);
    if (!opener) {
      failure = std::string("no thread to open the sound device on: ") + SDL_GetError();
      state.store(State::Failed);
    }
    return;
  }
  Settle();
}

void MixerAudio::Settle() {
  if (reported || !Settled()) return;
  reported = true;
  Join();
  if (state.load() == State::Failed) {
    Log::Info(failure + "; the game plays silent");
    return;
  }
  live = true;
  ready = Clock::now();
  generation.assign(channels, 0);
  if (!failure.empty()) Log::Warning(failure + "; those sounds stay silent");
  Log::Info("sound on " + driverName);
  ApplyMusic();
}

int MixerAudio::Start(std::size_t effect, std::size_t variant, float volume, float pan) {
  if (!live || effect >= chunks.size() || variant >= chunks[effect].size() || !chunks[effect][variant]) return -1;
  // An idle channel takes its level and place before it starts, so the
  // first samples are already where they belong.
  int channel = -1;
  for (int c = 0; c < channels; ++c)
    if (!Mix_Playing(c)) {
      channel = c;
      break;
    }
  if (channel < 0) return -1;
  float angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0f) * 0.25f * static_cast<float>(M_PI);
  auto side = [](float gain) { return static_cast<Uint8>(std::clamp(gain * std::sqrt(2.0f) * 255.0f, 0.0f, 255.0f)); };
  Mix_SetPanning(channel, side(std::cos(angle)), side(std::sin(angle)));
  Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
  if (Mix_PlayChannel(channel, chunks[effect][variant], 0) < 0) return -1;
  if (paused) Mix_Pause(channel);
  unsigned gen = ++generation[static_cast<std::size_t>(channel)] & 0x7fffffu;
  return static_cast<int>(gen << 8) | channel;
}

void MixerAudio::Stop(int voice) {
  if (!live || voice < 0) return;
  int channel = ChannelOf(voice);
  if (channel < channels && (generation[static_cast<std::size_t>(channel)] & 0x7fffffu) == GenerationOf(voice))
    Mix_HaltChannel(channel);
}

void MixerAudio::StopAll() {
  if (live) Mix_HaltChannel(-1);
}

void MixerAudio::SetMusicVolume(float volume) {
  musicVolume = std::clamp(volume, 0.0f, 1.0f);
  ApplyMusic();
}

void MixerAudio::SetPaused(bool value) {
  paused = value;
  if (live) {
    if (paused)
      Mix_Pause(-1);
    else
      Mix_Resume(-1);
  }
  ApplyMusic();
}

void MixerAudio::ApplyMusic() {
  if (!live || !music) return;
  bool silent = paused || musicVolume <= 0.0f;
  Mix_VolumeMusic(static_cast<int>(std::lround(musicVolume * MIX_MAX_VOLUME * 0.6f)));
  if (!musicStarted) {
    if (silent) return;
    Mix_PlayMusic(music, -1);
    musicStarted = true;
    return;
  }
  if (silent && !Mix_PausedMusic())
    Mix_PauseMusic();
  else if (!silent && Mix_PausedMusic())
    Mix_ResumeMusic();
}

void MixerAudio::Join() {
  if (opener) SDL_WaitThread(opener, nullptr);
  opener = nullptr;
}

void MixerAudio::Close() {
  Join();
  if (state.load() == State::Ready) {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& variants : chunks)
      for (Mix_Chunk* chunk : variants)
        if (chunk) Mix_FreeChunk(chunk);
    chunks.clear();
    if (music) Mix_FreeMusic(music);
    music = nullptr;
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  state.store(State::Failed);
  reported = true;
  live = false;
}

}  // namespace engine::audio
