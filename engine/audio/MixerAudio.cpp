#include "engine/audio/MixerAudio.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/Log.h"
#include "engine/audio/MixerLibrary.h"

namespace engine::audio {
namespace {

constexpr int channels = 24;
// A short buffer keeps an effect within about 23 ms of its cause.
constexpr int bufferFrames = 1024;
// Opened at once, the effects wait this many frames before they decode: the
// first frames (the menu appearing) carry no work of theirs.
constexpr int framesBeforeDecoding = 10;
// The whole mix's level before the limiter: the effects' levels in the
// bank are set against each other, and this leaves the limiter only the
// rare pile-up to handle rather than every loud moment.
constexpr float masterGain = 0.8f;
// The music under the effects.
constexpr float musicShare = 0.6f;

// The mixer's last word on every buffer, on the device's thread.
void LimitMix(void* limiter, Uint8* stream, int bytes) {
  static_cast<Limiter*>(limiter)->Process(reinterpret_cast<float*>(stream),
                                          static_cast<std::size_t>(bytes) / (2 * sizeof(float)));
}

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
  std::string why;
  if (!(mix = OpenMixerLibrary(why))) {
    failure = why;
    state.store(State::Failed);
    return;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail("no sound device");
  // Floating point, so that voices add up with no ceiling until the limiter
  // sets one (SDL converts for a device that wants another format).
  if (mix->OpenAudio(MIX_DEFAULT_FREQUENCY, AUDIO_F32SYS, 2, bufferFrames) != 0) {
    fail("the sound device would not open");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  int rate = MIX_DEFAULT_FREQUENCY, outChannels = 2;
  Uint16 format = AUDIO_F32SYS;
  mix->QuerySpec(&rate, &format, &outChannels);
  if (format == AUDIO_F32SYS && outChannels == 2) {
    limiter = std::make_unique<Limiter>(rate, masterGain);
    mix->SetPostMix(LimitMix, limiter.get());
  }
  mix->AllocateChannels(channels);
  if (const char* name = SDL_GetCurrentAudioDriver()) driverName = name;
  chunks.assign(bank.effects.size(), {});
  tried.assign(bank.effects.size(), {});
  for (std::size_t e = 0; e < bank.effects.size(); ++e) {
    chunks[e].assign(bank.effects[e].files.size(), nullptr);
    tried[e].assign(bank.effects[e].files.size(), false);
  }
  if (!bank.music.empty()) {
    music = mix->LoadMUS((bank.folder / bank.music).string().c_str());
    if (!music) missing.push_back(bank.music);
  }
  if (opening == Opening::OnThread)
    while (LoadNext()) {
    }
  state.store(State::Ready);
}

Mix_Chunk* MixerAudio::Load(std::size_t effect, std::size_t variant) {
  if (!tried[effect][variant]) {
    tried[effect][variant] = true;
    ++decoded;
    const std::string& file = bank.effects[effect].files[variant];
    chunks[effect][variant] = mix->LoadWAV_RW(SDL_RWFromFile((bank.folder / file).string().c_str(), "rb"), 1);
    if (!chunks[effect][variant]) missing.push_back(file);
  }
  return chunks[effect][variant];
}

bool MixerAudio::LoadNext() {
  while (nextEffect < chunks.size()) {
    if (nextVariant >= chunks[nextEffect].size()) {
      ++nextEffect;
      nextVariant = 0;
      continue;
    }
    std::size_t e = nextEffect, v = nextVariant++;
    if (tried[e][v]) continue;
    Load(e, v);
    return true;
  }
  return false;
}

void MixerAudio::ReportMissing() {
  if (missing.empty()) return;
  Log::Warning(std::to_string(missing.size()) + " sound files would not load (first " + missing.front() +
               "); those sounds stay silent");
  missing.clear();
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
  // Opened at once: once the first frames are out, one more effect decoded
  // a frame, while any is left.
  if (live && opening == Opening::AtOnce && ++framesOpen > framesBeforeDecoding && !LoadNext()) ReportMissing();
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
  if (opening == Opening::OnThread) ReportMissing();
  Log::Info("sound on " + driverName);
  ApplyMusic();
}

int MixerAudio::Start(std::size_t effect, std::size_t variant, float volume, float pan) {
  if (!live || effect >= chunks.size() || variant >= chunks[effect].size()) return -1;
  // Not decoded yet: it is needed now.
  Mix_Chunk* chunk = Load(effect, variant);
  if (!chunk) return -1;
  // An idle channel takes its level and place before it starts, so the
  // first samples are already where they belong.
  int channel = -1;
  for (int c = 0; c < channels; ++c)
    if (!mix->Playing(c)) {
      channel = c;
      break;
    }
  if (channel < 0) return -1;
  float angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0f) * 0.25f * static_cast<float>(M_PI);
  auto side = [](float gain) { return static_cast<Uint8>(std::clamp(gain * std::sqrt(2.0f) * 255.0f, 0.0f, 255.0f)); };
  mix->SetPanning(channel, side(std::cos(angle)), side(std::sin(angle)));
  mix->Volume(channel, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
  if (mix->PlayChannelTimed(channel, chunk, 0, -1) < 0) return -1;
  if (paused) mix->Pause(channel);
  unsigned gen = ++generation[static_cast<std::size_t>(channel)] & 0x7fffffu;
  return static_cast<int>(gen << 8) | channel;
}

void MixerAudio::Stop(int voice) {
  if (!live || voice < 0) return;
  int channel = ChannelOf(voice);
  if (channel < channels && (generation[static_cast<std::size_t>(channel)] & 0x7fffffu) == GenerationOf(voice))
    mix->HaltChannel(channel);
}

void MixerAudio::StopAll() {
  if (live) mix->HaltChannel(-1);
}

void MixerAudio::SetMusicVolume(float volume) {
  musicVolume = std::clamp(volume, 0.0f, 1.0f);
  ApplyMusic();
}

void MixerAudio::SetPaused(bool value) {
  paused = value;
  if (live) {
    if (paused)
      mix->Pause(-1);
    else
      mix->Resume(-1);
  }
  ApplyMusic();
}

void MixerAudio::ApplyMusic() {
  if (!live || !music) return;
  bool silent = paused || musicVolume <= 0.0f;
  mix->VolumeMusic(static_cast<int>(std::lround(musicVolume * MIX_MAX_VOLUME * musicShare)));
  if (!musicStarted) {
    if (silent) return;
    mix->PlayMusic(music, -1);
    musicStarted = true;
    return;
  }
  if (silent && !mix->PausedMusic())
    mix->PauseMusic();
  else if (!silent && mix->PausedMusic())
    mix->ResumeMusic();
}

void MixerAudio::Join() {
  if (opener) SDL_WaitThread(opener, nullptr);
  opener = nullptr;
}

void MixerAudio::Close() {
  Join();
  if (state.load() == State::Ready) {
    mix->HaltChannel(-1);
    mix->HaltMusic();
    mix->SetPostMix(nullptr, nullptr);
    for (auto& variants : chunks)
      for (Mix_Chunk* chunk : variants)
        if (chunk) mix->FreeChunk(chunk);
    chunks.clear();
    if (music) mix->FreeMusic(music);
    music = nullptr;
    mix->CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    limiter.reset();
  }
  state.store(State::Failed);
  reported = true;
  live = false;
}

}  // namespace engine::audio
