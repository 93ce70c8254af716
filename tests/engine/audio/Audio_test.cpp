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
#include <cstring>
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
    a.KeepPlayed(true);
    a.Update(100.0);
    a.TakePlayed();
    engine::Log::TakeLines();
  }
  void TearDown() override {
    Audio::Get().KeepPlayed(false);
    Audio::Shutdown();
  }

  RecordingAudio::Record record;
};

// The names of played effects are kept for a reader, and only for one: a
// game that never asks keeps none, and a reader that stops asking is left
// the newest few thousand, never a name for every play of the run.
TEST_F(AudioTest, PlayedNamesAreKeptOnlyForAReaderAndOnlyTheNewest) {
  Audio& a = Audio::Get();
  double clock = 100.0;
  for (bool keep : {false, true}) {
    a.KeepPlayed(keep);
    for (int i = 0; i < 100000; ++i) {
      a.Update(clock += 1.0);
      a.Play(i % 2 ? "tap" : "coin");
    }
    auto played = a.TakePlayed();
    if (!keep) {
      EXPECT_TRUE(played.empty());
      continue;
    }
    EXPECT_GT(played.size(), 1000u);
    EXPECT_LE(played.size(), 10000u);
    EXPECT_EQ(played.back(), "tap") << "the newest are the ones kept";
    EXPECT_TRUE(a.TakePlayed().empty());
  }
  EXPECT_EQ(record.started.size(), 200000u) << "every play still sounds";
}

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
    Audio::Get().KeepPlayed(true);
  }
  void TearDown() override {
    Audio::Get().KeepPlayed(false);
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

// Opened at once (a browser page, the headless driver), nothing is decoded
// on the way to the first frames: one file a frame after them, and an
// effect wanted sooner is decoded when it is first played.
TEST_F(MixerAudioTest, OpenedAtOnceEffectsDecodeOneAFrameOrAtFirstUse) {
  SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  Audio::Install(std::make_unique<MixerAudio>(MixerAudio::Opening::AtOnce));
  auto& mixer = static_cast<MixerAudio&>(Audio::Get().Backend());
  ASSERT_TRUE(Audio::Get().audible());
  EXPECT_EQ(mixer.decodedFiles(), 0u);
  double clock = 0.0;
  for (int frame = 0; frame < 10; ++frame) Audio::Get().Update(clock += 0.016);
  EXPECT_EQ(mixer.decodedFiles(), 0u) << "the first frames carry no decoding";
  Audio::Get().Update(clock += 0.016);
  EXPECT_EQ(mixer.decodedFiles(), 1u);

  // "denied" is the bank's last effect: far from its turn.
  EXPECT_GE(mixer.Start(16, 2, 1.0f, 0.0f), 0) << "decoded and started at once";
  EXPECT_EQ(mixer.decodedFiles(), 2u);

  std::string error;
  auto bank = SoundBank::Load("sounds/sounds.json", error);
  ASSERT_TRUE(bank) << error;
  std::size_t files = 0;
  for (const auto& effect : bank->effects) files += effect.files.size();
  for (std::size_t i = 0; i < files; ++i) Audio::Get().Update(clock += 0.016);
  EXPECT_EQ(mixer.decodedFiles(), files) << "each decoded once";
  for (const auto& line : engine::Log::TakeLines())
    EXPECT_NE(line.level, engine::LogLevel::Warning) << line.text;
}

// What SDL's disk driver wrote: the mix as 32-bit float stereo frames.
struct Mixed {
  std::vector<float> samples;
  float peak = 0.0f;
  int clipped = 0;  // samples at or past full scale
};

Mixed ReadMixed(const std::filesystem::path& file) {
  Mixed m;
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  m.samples.resize(bytes.size() / sizeof(float));
  std::memcpy(m.samples.data(), bytes.data(), m.samples.size() * sizeof(float));
  for (float s : m.samples) {
    m.peak = std::max(m.peak, std::abs(s));
    if (std::abs(s) >= 1.0f) ++m.clipped;
  }
  return m;
}

class DiskMixerTest : public MixerAudioTest {
 protected:
  void SetUp() override {
    MixerAudioTest::SetUp();
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "disk");
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  }
  void TearDown() override {
    MixerAudioTest::TearDown();
    std::filesystem::remove(file);
  }
  // Lets the device take a few buffers, then closes it and reads the file.
  Mixed Listen(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    Audio::Shutdown();
    return ReadMixed(file);
  }
  std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("skydart-disk-audio-" + std::to_string(getpid()) + ".raw");
};

TEST_F(DiskMixerTest, OnADeviceAnEffectIsReallyMixedIntoTheOutput) {
  Audio::Get().SetMusicOn(false);
  MixerAudio& mixer = OpenMixer();
  ASSERT_TRUE(Audio::Get().audible()) << "the disk driver should always open";
  EXPECT_EQ(mixer.driver(), "disk");
  Audio::Get().Play("crash");
  Mixed m = Listen(400);
  ASSERT_GT(m.samples.size(), 4000u);
  EXPECT_GT(m.peak, 0.1f) << "the crash should be clearly audible in the mix";
  EXPECT_EQ(m.clipped, 0) << "and never clip";
}

// The worst the caps allow: every effect at its cap in one moment, over the
// music. Added up as they come, that is many times full scale.
TEST_F(DiskMixerTest, EveryEffectAtItsCapAtOnceOverTheMusicDoesNotClip) {
  OpenMixer();
  ASSERT_TRUE(Audio::Get().audible());
  std::string error;
  auto bank = SoundBank::Load("sounds/sounds.json", error);
  ASSERT_TRUE(bank) << error;
  for (const auto& effect : bank->effects)
    for (int i = 0; i < effect.cap; ++i) Audio::Get().PlayAtScreenX(effect.name, i % 2 ? 0.0f : 720.0f);
  Mixed m = Listen(1500);
  ASSERT_GT(m.samples.size(), 44100u);
  EXPECT_EQ(m.clipped, 0);
  EXPECT_LE(m.peak, 0.9f + 1e-4f) << "the limiter's ceiling";
  EXPECT_GT(m.peak, 0.5f) << "and still loud";
}

}  // namespace
