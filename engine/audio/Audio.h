#pragma once
// Sound effects and music, behind one front the game talks to and a backend
// that makes the noise.
//
// The front decides everything a player can hear the logic of: which
// effects are switched on, how many voices of one effect may sound at once
// (ten explosions in one frame start at most the effect's cap, so the mix
// never clips into a wall), which of an effect's variants plays (chosen at
// random, never the same twice running, so repeats do not grate), where an
// effect sits between the speakers (by its screen x), and how far the music
// is ducked under a big moment. It keeps time by the game's clock, so its
// choices replay exactly with a seed and a script, and it notes every
// effect it starts, for tests and the headless driver.
//
// A backend only plays what it is told: SDL2_mixer on a desktop (MixerAudio),
// a browser's audio on the web, or the silent one when there is no device.
// The silent one is in place until another is installed, so every code path
// of the front runs in tests with no sound card.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine::audio {

// What the sound generator made: for every effect its variants' files and
// lengths, the voices it may have at once and its level in the mix; and the
// music loop. Read from sounds/sounds.json in the resource store.
struct SoundBank {
  struct Effect {
    std::string name;
    int cap = 1;
    float volume = 1.0f;
    std::vector<std::string> files;
    std::vector<float> seconds;
  };
  std::filesystem::path folder;
  std::vector<Effect> effects;
  std::string music;

  // Nothing when the manifest is missing or unreadable (with `error` set).
  static std::optional<SoundBank> Load(const std::string& manifest, std::string& error);
  int Find(const std::string& name) const;
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // A word for the start-up report and the log: "sdl-mixer", "silent".
  virtual std::string Name() const = 0;
  // Opens the device and loads the bank. May finish later (on a thread of
  // its own); until then Start plays nothing.
  virtual void Open(const SoundBank& bank) = 0;
  // Called once a frame on the game's thread.
  virtual void Update() {}
  // Plays a variant of an effect; returns a voice, or -1 when nothing plays
  // (no device, not open yet). Volume 0..1, pan -1 (left) .. 1 (right).
  virtual int Start(std::size_t effect, std::size_t variant, float volume, float pan) = 0;
  virtual void Stop(int voice) = 0;
  virtual void StopAll() = 0;
  // Music volume 0..1; 0 pauses the stream (it resumes where it was).
  virtual void SetMusicVolume(float volume) = 0;
  // Everything silent (a hidden or unfocused window) or back.
  virtual void SetPaused(bool paused) = 0;
  // Whether the device is open and sounds can be heard.
  virtual bool Audible() const = 0;
  // Closes the device; the backend plays nothing afterwards.
  virtual void Close() {}
};

// No device: plays nothing, counts what it was asked.
class SilentAudio final : public AudioBackend {
 public:
  std::string Name() const override { return "silent"; }
  void Open(const SoundBank&) override {}
  int Start(std::size_t, std::size_t, float, float) override { return ++starts; }
  void Stop(int) override {}
  void StopAll() override {}
  void SetMusicVolume(float volume) override { musicVolume = volume; }
  void SetPaused(bool value) override { paused = value; }
  bool Audible() const override { return false; }

  int starts = 0;
  float musicVolume = 0.0f;
  bool paused = false;
};

class Audio final {
 public:
  static Audio& Get();
  // Puts a backend in place (closing the old one) and opens it with the
  // bank from the resource store; with no bank the game runs silent.
  static void Install(std::unique_ptr<AudioBackend> backend);
  // Closes the backend and puts the silent one back (before SDL quits).
  static void Shutdown();

  // Starts an effect by name: centred, at a screen x (logical pixels), or
  // where a world point shows on the main camera. An unknown name
  // plays nothing; the front writes one warning for it.
  void Play(const std::string& name);
  void PlayAtScreenX(const std::string& name, float screenX);
  void PlayAt(const std::string& name, const glm::vec3& worldPosition);

  // Lowers the music to `level` for `seconds`, then lets it rise back.
  void DuckMusic(float seconds, float level = 0.3f);

  // The player's switches, applied at once.
  void SetSoundOn(bool on);
  void SetMusicOn(bool on);
  bool soundOn() const { return sound; }
  bool musicOn() const { return music; }
  // A hidden or unfocused window is silent until it comes back.
  void SetFocused(bool focused);
  bool focused() const { return hasFocus; }

  // Once a frame, with the game's clock (AudioListener does it).
  void Update(double now);

  // The names of the effects started since the previous call, oldest first.
  // They are kept only while someone reads them (the headless driver turns
  // keeping on), and then at most the newest few thousand, as the log keeps
  // its lines: a game that never asks keeps none.
  std::vector<std::string> TakePlayed();
  void KeepPlayed(bool keep);
  // How many effects have been started in all (a button that made its own
  // sound skips the tap by this).
  std::uint64_t startedCount() const { return started; }
  // Voices of an effect still sounding by the game's clock.
  int VoicesOf(const std::string& name);

  // Time the game's thread has spent inside Install and Update, for the
  // start-up report (opening a device must not hold up the first frame).
  double busyMilliseconds() const { return busySeconds * 1000.0; }

  const std::string& backendName() const { return backendLabel; }
  bool audible() const { return backend && backend->Audible(); }
  AudioBackend& Backend() { return *backend; }

 private:
  struct Voice {
    int id;
    double start;
    double end;
  };

  void PlayPanned(const std::string& name, float pan);
  void ApplyMusic();
  void Prune(std::size_t effect);
  std::size_t PickVariant(std::size_t effect);

  std::unique_ptr<AudioBackend> backend = std::make_unique<SilentAudio>();
  std::string backendLabel = "silent";
  SoundBank bank;
  std::vector<std::deque<Voice>> voices;
  std::vector<std::size_t> lastVariant;
  std::vector<std::string> played;
  std::vector<std::string> warned;
  std::uint64_t started = 0;
  std::uint32_t dice = 0x9e3779b9u;
  double now = 0.0;
  double busySeconds = 0.0;
  double duckUntil = -1.0;
  float duckLevel = 1.0f;
  float appliedMusic = -1.0f;
  bool sound = true;
  bool music = true;
  bool hasFocus = true;
  bool keepPlayed = false;
};

}  // namespace engine::audio
