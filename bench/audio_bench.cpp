// What mixing the game's sound costs per frame.
//
// BM_FrameMixing/N: SDL2_mixer, set up as the game sets it up (44.1 kHz
// stereo in floating point, 1024-frame buffers, a pan effect on every
// channel, the limiter on the mixed buffer), mixing N of
// the game's effects at once plus the music loop. The device is SDL's disk
// driver writing to /dev/null with no delay, so the mixing thread runs flat
// out and the wall time it takes to fill a buffer is the mixing cost. Each
// iteration times 16 buffers; the reported time is scaled to the cost of one
// 60 Hz frame's worth of sound (735 sample frames). N = 0 (no voices, no
// music, no limiter) is the floor in the same run: SDL's own buffer
// handling and the write. Counters: `ms_per_frame`, `pct_of_60Hz_frame`; goal: under 0.2 ms a frame at 20.

#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/Limiter.h"

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<long long> mixedBytes{0};

void CountMixed(void* limiter, Uint8* stream, int length) {
  if (limiter)
    static_cast<engine::audio::Limiter*>(limiter)->Process(reinterpret_cast<float*>(stream),
                                                           static_cast<std::size_t>(length) / (2 * sizeof(float)));
  mixedBytes.fetch_add(length, std::memory_order_relaxed);
}

void BM_FrameMixing(benchmark::State& state) {
  const int voices = static_cast<int>(state.range(0));
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  setenv("SDL_DISKAUDIODELAY", "0", 1);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, AUDIO_F32SYS, 2, 1024) != 0) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  Mix_AllocateChannels(24);
  std::string error;
  auto bank = engine::audio::SoundBank::Load("sounds/sounds.json", error);
  if (!bank) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::vector<Mix_Chunk*> chunks;
  for (const auto& effect : bank->effects) chunks.push_back(Mix_LoadWAV((bank->folder / effect.files[0]).c_str()));
  Mix_Music* music = Mix_LoadMUS((bank->folder / bank->music).c_str());
  for (int v = 0; v < voices; ++v) {
    Mix_SetPanning(v, static_cast<Uint8>(80 + 8 * v), static_cast<Uint8>(255 - 8 * v));
    Mix_Volume(v, 70);
    Mix_PlayChannel(v, chunks[static_cast<std::size_t>(v) % chunks.size()], -1);
  }
  if (voices > 0 && music) Mix_PlayMusic(music, -1);
  engine::audio::Limiter limiter(44100, 0.8f);
  Mix_SetPostMix(CountMixed, voices > 0 ? &limiter : nullptr);

  const long long bufferBytes = 1024 * 2 * static_cast<long long>(sizeof(float));
  const double frameShare = 735.0 / (16.0 * 1024.0);  // a 60 Hz frame's part of 16 buffers
  double total = 0.0;
  for (auto _ : state) {
    long long from = mixedBytes.load();
    auto began = Clock::now();
    while (mixedBytes.load() < from + 16 * bufferBytes) std::this_thread::yield();
    double seconds = std::chrono::duration<double>(Clock::now() - began).count();
    state.SetIterationTime(seconds * frameShare);
    total += seconds * frameShare;
  }
  Mix_SetPostMix(nullptr, nullptr);
  Mix_HaltChannel(-1);
  Mix_HaltMusic();
  for (Mix_Chunk* chunk : chunks) Mix_FreeChunk(chunk);
  if (music) Mix_FreeMusic(music);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  double perFrame = total / static_cast<double>(state.iterations());
  state.counters["ms_per_frame"] = perFrame * 1000.0;
  state.counters["pct_of_60Hz_frame"] = perFrame * 60.0 * 100.0;
}

}  // namespace

BENCHMARK(BM_FrameMixing)->Arg(0)->Arg(20)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(0.5);

BENCHMARK_MAIN();
