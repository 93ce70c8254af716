// The audio front's rules (caps, variants, panning, switches, focus, ducking)
// on a backend that records what it is told, and SDL2_mixer itself with no
// device and with SDL's disk driver, whose file holds what was really mixed.

#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>
#include <vector>

#include "LogFixture.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/audio/Audio.h"
#include "engine/audio/MixerAudio.h"

namespace {

using engine::audio::Audio;
using engine::audio::AudioBackend;
using engine::audio::MixerAudio;
using engine::audio::SoundBank;

struct Started {
  std::size_t effect;
  std::size_t variant;
  float volume;
  float pan;
};

class RecordingAudio final : public AudioBackend {
 public:
  struct Record {
    std::vector<Started> started;
    std::vector<int> stopped;
    int stopAll = 0;
    std::vector<float> musicVolumes;
    bool paused = false;
  };
  explicit RecordingAudio(Record& record) : r(record) {}
  std::string Name() const override { return "recording"; }
  void Open(const SoundBank&) override {}
  int Start(std::size_t effect, std::size_t variant, float volume, float pan) override {
    r.started.push_back({effect, variant, volume, pan});
    return static_cast<int>(r.started.size());
  }
  void Stop(int voice) override { r.stopped.push_back(voice); }
  void StopAll() override { ++r.stopAll; }
  void SetMusicVolume(float volume) override { r.musicVolumes.push_back(volume); }
  void SetPaused(bool paused) override { r.paused = paused; }
  bool Audible() const override { return true; }

 private:
  Record& r;
};

class AudioTest : public LogFixture {
 protected:
  void SetUp() override {
    LogFixture::SetUp();
    Audio& a = Audio::Get();
    a.SetFocused(true);
    a.SetSoundOn(true);
    a.SetMusicOn(true);
    Audio::Install(std::make_unique<RecordingAudio>(record));
    a.Update(100.0);
    a.TakePlayed();
    engine::Log::TakeLines();
  }
  void TearDown() override { Audio::Shutdown(); }

  RecordingAudio::Record record;
};

TEST_F(AudioTest, ABurstInOneFrameStartsNoMoreThanTheEffectsCapAndALaterOneTakesTheOldestVoice) {
  Audio& a = Audio::Get();
  // "explode" may sound four times at once.
  for (int i = 0; i < 10; ++i) a.Play("explode");
  EXPECT_EQ(record.started.size(), 4u);
  EXPECT_EQ(a.VoicesOf("explode"), 4);
  EXPECT_EQ(a.TakePlayed(), std::vector<std::string>(4, "explode"));

  a.Update(100.1);
  a.Play("explode");
  EXPECT_EQ(record.started.size(), 5u) << "a frame later the oldest voice makes room";
  EXPECT_EQ(record.stopped, std::vector<int>{1});
  EXPECT_EQ(a.VoicesOf("explode"), 4);

  a.Update(102.0);
  EXPECT_EQ(a.VoicesOf("explode"), 0) << "by the game's clock they have all finished";
}

TEST_F(AudioTest, VariantsAreChosenAtRandomButNeverTheSameTwiceRunning) {
  Audio& a = Audio::Get();
  std::set<std::size_t> seen;
  for (int i = 0; i < 40; ++i) {
    a.Update(200.0 + i);
    a.Play("coin");
  }
  ASSERT_EQ(record.started.size(), 40u);
  for (std::size_t i = 0; i < record.started.size(); ++i) {
    seen.insert(record.started[i].variant);
    if (i) {
      EXPECT_NE(record.started[i].variant, record.started[i - 1].variant) << i;
    }
  }
  EXPECT_EQ(seen.size(), 3u);
}

TEST_F(AudioTest, AnEffectIsPannedByItsScreenXButNeverIntoOneEarOnly) {
  Audio& a = Audio::Get();
  const std::pair<float, float> cases[] = {{0.0f, -0.75f}, {360.0f, 0.0f}, {720.0f, 0.75f}, {-500.0f, -0.75f}, {540.0f, 0.375f}};
  double clock = 300.0;
  for (const auto& [x, pan] : cases) {
    a.Update(clock += 1.0);  // a fresh frame for each
    a.PlayAtScreenX("tap", x);
    EXPECT_NEAR(record.started.back().pan, pan, 1e-4) << x;
  }
  a.Play("tap");
  EXPECT_FLOAT_EQ(record.started.back().pan, 0.0f);
}

TEST_F(AudioTest, SwitchesActAtOnceAndFocusSilencesEverything) {
  Audio& a = Audio::Get();
  a.SetSoundOn(false);
  EXPECT_EQ(record.stopAll, 1) << "switching sound off silences what is sounding";
  a.Play("tap");
  EXPECT_TRUE(record.started.empty());
  EXPECT_TRUE(a.TakePlayed().empty()) << "nothing was started, so nothing was played";
  a.SetSoundOn(true);
  a.Play("tap");
  EXPECT_EQ(record.started.size(), 1u);

  a.SetMusicOn(false);
  EXPECT_FLOAT_EQ(record.musicVolumes.back(), 0.0f);
  a.SetMusicOn(true);
  EXPECT_FLOAT_EQ(record.musicVolumes.back(), 1.0f);

  a.SetFocused(false);
  EXPECT_TRUE(record.paused);
  a.Update(400.0);
  a.Play("coin");
  EXPECT_EQ(record.started.size(), 1u) << "an unfocused window starts nothing";
  a.SetFocused(true);
  EXPECT_FALSE(record.paused);
}

TEST_F(AudioTest, MusicDucksUnderABigMomentAndRisesBackAfter) {
  Audio& a = Audio::Get();
  a.Update(500.0);
  a.DuckMusic(1.0f, 0.3f);
  EXPECT_FLOAT_EQ(record.musicVolumes.back(), 0.3f);
  a.Update(500.9);
  EXPECT_FLOAT_EQ(record.musicVolumes.back(), 0.3f);
  a.Update(501.3);
  EXPECT_GT(record.musicVolumes.back(), 0.3f);
  EXPECT_LT(record.musicVolumes.back(), 1.0f);
  a.Update(502.0);
  EXPECT_FLOAT_EQ(record.musicVolumes.back(), 1.0f);
}

TEST_F(AudioTest, AnUnknownEffectPlaysNothingAndIsReportedOnce) {
  Audio& a = Audio::Get();
  a.Play("no-such-effect");
  a.Play("no-such-effect");
  EXPECT_TRUE(record.started.empty());
  auto lines = engine::Log::TakeLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, engine::LogLevel::Warning);
}

TEST(SoundBankTest, TheGeneratorsManifestNamesEveryEffectWithItsFilesAndLengths) {
  std::string error;
  auto bank = SoundBank::Load("sounds/sounds.json", error);
  ASSERT_TRUE(bank) << error;
  EXPECT_EQ(bank->effects.size(), 17u);
  for (const auto& effect : bank->effects) {
    EXPECT_GE(effect.cap, 1) << effect.name;
    ASSERT_EQ(effect.files.size(), 3u) << effect.name;
    for (std::size_t v = 0; v < 3; ++v) {
      EXPECT_TRUE(std::filesystem::exists(bank->folder / effect.files[v])) << effect.files[v];
      EXPECT_GT(effect.seconds[v], 0.05f) << effect.files[v];
    }
  }
  EXPECT_TRUE(std::filesystem::exists(bank->folder / bank->music));
  EXPECT_FALSE(SoundBank::Load("sounds/none.json", error));
  EXPECT_NE(error.find("none.json"), std::string::npos);
}

// Sound files are assets like any other: a name that leaves the asset
// store, or a FIFO in place of a file, makes the manifest broken, said so.
TEST(SoundBankTest, AFileNameOutsideTheAssetsOrNotAPlainFileIsRefused) {
  const std::filesystem::path before = engine::Resources::Root();
  const std::filesystem::path root = std::filesystem::temp_directory_path() / ("skydart-sounds-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "sounds");
  std::ofstream(root / "sounds" / "ok.wav") << "RIFF";
  ASSERT_EQ(::mkfifo((root / "sounds" / "pipe.wav").c_str(), 0600), 0);
  engine::Resources::SetRoot(root);
  for (const char* file : {"../../../../etc/passwd", "/etc/passwd", "pipe.wav", "missing.wav"}) {
    std::ofstream(root / "sounds" / "sounds.json", std::ios::trunc)
        << R"({"effects": [{"name": "Buy", "files": ["ok.wav", ")" << file << R"("], "seconds": [0.1, 0.1]}]})";
    std::string error;
    EXPECT_FALSE(SoundBank::Load("sounds/sounds.json", error)) << file;
    EXPECT_NE(error.find(file), std::string::npos) << error;
  }
  engine::Resources::SetRoot(before);
  std::filesystem::remove_all(root);
}

// SDL2_mixer for real. Each test opens and closes SDL's audio on its own.
class MixerAudioTest : public LogFixture {
 protected:
  void SetUp() override {
    LogFixture::SetUp();
    Audio::Get().SetFocused(true);
    Audio::Get().SetSoundOn(true);
    Audio::Get().SetMusicOn(true);
  }
  void TearDown() override {
    Audio::Shutdown();
    SDL_SetHint(SDL_HINT_AUDIODRIVER, nullptr);
    unsetenv("SDL_DISKAUDIOFILE");
  }
  // Frames until the device has opened or given up (waiting, not timing:
  // the bound is only there so a broken open cannot hang the suite).
  MixerAudio& OpenMixer() {
    Audio::Install(std::make_unique<MixerAudio>());
    auto& mixer = static_cast<MixerAudio&>(Audio::Get().Backend());
    double clock = 0.0;
    for (int i = 0; i < 2000 && !mixer.Settled(); ++i) {
      Audio::Get().Update(clock += 0.016);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    Audio::Get().Update(clock += 0.016);
    return mixer;
  }
};

TEST_F(MixerAudioTest, WithNoDeviceTheGamePlaysSilentWithOneInformationLine) {
  SDL_SetHint(SDL_HINT_AUDIODRIVER, "no-such-driver");
  MixerAudio& mixer = OpenMixer();
  EXPECT_TRUE(mixer.Settled());
  EXPECT_FALSE(Audio::Get().audible());
  auto lines = engine::Log::TakeLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, engine::LogLevel::Info);
  EXPECT_NE(lines[0].text.find("plays silent"), std::string::npos) << lines[0].text;
  // The game goes on as ever: the effect counts as started, nothing sounds.
  Audio::Get().Play("crash");
  EXPECT_EQ(Audio::Get().TakePlayed(), std::vector<std::string>{"crash"});
}

TEST_F(MixerAudioTest, OnADeviceAnEffectIsReallyMixedIntoTheOutput) {
  auto file = std::filesystem::temp_directory_path() / ("skydart-disk-audio-" + std::to_string(getpid()) + ".raw");
  SDL_SetHint(SDL_HINT_AUDIODRIVER, "disk");
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  Audio::Get().SetMusicOn(false);
  MixerAudio& mixer = OpenMixer();
  ASSERT_TRUE(Audio::Get().audible()) << "the disk driver should always open";
  EXPECT_EQ(mixer.driver(), "disk");
  Audio::Get().Play("crash");
  std::this_thread::sleep_for(std::chrono::milliseconds(400));  // let the device take a few buffers
  Audio::Shutdown();

  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(file);
  ASSERT_GT(bytes.size(), 8000u);
  int peak = 0;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    std::int16_t sample = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) |
                                                    (static_cast<unsigned char>(bytes[i + 1]) << 8));
    peak = std::max(peak, std::abs(static_cast<int>(sample)));
  }
  EXPECT_GT(peak, 3000) << "the crash should be clearly audible in the mix";
  EXPECT_LT(peak, 32767) << "and never clip";
}

}  // namespace
