#pragma once
// The game's sound through SDL2_mixer: 44.1 kHz stereo (or the device's
// rate), a channel per voice and one music stream, mixed in floating point
// and brought under full scale by a limiter (engine/audio/Limiter.h), so a
// pile-up of effects never clips.
//
// Opening a sound device can take a long while (a sound server to reach,
// a driver that times out), so it never happens on the game's thread: the
// first frame starts a thread that opens the device and loads the bank, and
// until it is done the game plays silent. A machine with no device, or one
// that refuses to open, leaves the game silent with one line in the log.
//
// The effects are compressed files, decoded and converted to the device's
// format once each. On the thread that is part of opening. Opened at once
// (the headless driver, a browser page, which has no other thread), the
// device and the music's stream open at once and the effects are decoded
// one file a frame from the tenth frame on, or at their first use if that
// is sooner, so none of that work lies on the way to the first frame.
//
// SDL's driver is SDL's choice, or $SDL_AUDIODRIVER's; the headless driver
// asks for "dummy" (a device that plays into nothing), and a test can ask
// for "disk" to read back what was really mixed.

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/Limiter.h"

struct Mix_Chunk;
struct SDL_Thread;
typedef struct _Mix_Music Mix_Music;

namespace engine::audio {

struct MixerLibrary;

class MixerAudio final : public AudioBackend {
 public:
  using Clock = std::chrono::steady_clock;

  // The window opens the device on a thread with its first frame. The
  // headless driver opens it at once instead: it has no frame to keep
  // smooth, and its log must not depend on how fast a thread ran.
  enum class Opening { OnThread, AtOnce };
  explicit MixerAudio(Opening how = Opening::OnThread) : opening(how) {}
  ~MixerAudio() override;
  MixerAudio(const MixerAudio&) = delete;
  MixerAudio& operator=(const MixerAudio&) = delete;

  std::string Name() const override { return "sdl-mixer"; }
  void Open(const SoundBank& bank) override;
  void Update() override;
  int Start(std::size_t effect, std::size_t variant, float volume, float pan) override;
  void Stop(int voice) override;
  void StopAll() override;
  void SetMusicVolume(float volume) override;
  void SetPaused(bool paused) override;
  bool Audible() const override { return live; }
  void Close() override;

  // Whether the opening thread has finished, either way.
  bool Settled() const { return state.load() != State::Opening && state.load() != State::Waiting; }
  // When the device was ready, for the start-up report.
  std::optional<Clock::time_point> readyAt() const { return ready; }
  // How many effect files have been decoded so far (or failed to).
  std::size_t decodedFiles() const { return decoded; }
  // The SDL driver in use, once open ("pulseaudio", "dummy", ...).
  const std::string& driver() const { return driverName; }

 private:
  enum class State { Waiting, Opening, Ready, Failed };

  void OpenOnThread();
  void Settle();
  void Join();
  void ApplyMusic();
  // Decodes one effect file into its slot (once; a failure is noted).
  Mix_Chunk* Load(std::size_t effect, std::size_t variant);
  // Decodes the next file not yet decoded; false when none is left.
  bool LoadNext();
  void ReportMissing();

  Opening opening;
  SoundBank bank;
  std::atomic<State> state{State::Waiting};
  // An SDL thread rather than a std::thread: SDL keeps per-thread error
  // text, and frees it only for threads of its own.
  SDL_Thread* opener = nullptr;
  std::string failure;       // written by the opener before it settles
  std::string driverName;
  std::vector<std::vector<Mix_Chunk*>> chunks;
  std::vector<std::vector<bool>> tried;
  std::size_t decoded = 0;
  int framesOpen = 0;
  std::size_t nextEffect = 0;
  std::size_t nextVariant = 0;
  std::vector<std::string> missing;
  std::unique_ptr<Limiter> limiter;
  Mix_Music* music = nullptr;
  // SDL2_mixer, once the device's opening has loaded it.
  const MixerLibrary* mix = nullptr;
  std::vector<unsigned> generation;  // per channel, so a stale voice stops nothing
  bool live = false;
  bool reported = false;
  bool musicStarted = false;
  bool paused = false;
  float musicVolume = 1.0f;
  std::optional<Clock::time_point> ready;
};

}  // namespace engine::audio
