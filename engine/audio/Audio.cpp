#include "engine/audio/Audio.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Screen.h"
#include "engine/World.h"

namespace engine::audio {
namespace {

// How far to either side an effect at the screen's edge sits: not all the
// way, so nothing ever plays in one ear only.
constexpr float panWidth = 0.75f;

// The music rises back over this long after a duck ends.
constexpr double duckRelease = 0.6;

// The most effect names kept for a reader that has not looked for a while;
// past it the older half goes, as with the log's lines.
constexpr std::size_t maxPlayed = 10000;

}  // namespace

// A sound named by the manifest is an asset like any other: a plain file
// inside the asset store (no absolute path, no climbing out with "..", no
// FIFO that would hang the loader).
static void Within(const std::string& manifest, const std::string& file, const std::string& what) {
  const std::string name = (std::filesystem::path(manifest).parent_path() / file).string();
  if (!Resources::Find(name)) throw std::runtime_error(what + " names " + file + ", which is not a sound file of the game");
}

std::optional<SoundBank> SoundBank::Load(const std::string& manifest, std::string& error) {
  auto path = Resources::Find(manifest);
  if (!path) {
    error = "no " + manifest + " in " + Resources::Root().string();
    return std::nullopt;
  }
  std::ifstream in(*path);
  nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
  try {
    if (json.is_discarded()) throw std::runtime_error("not JSON");
    SoundBank bank;
    bank.folder = path->parent_path();
    bank.music = json.value("music", "");
    if (!bank.music.empty()) Within(manifest, bank.music, "the music");
    for (const auto& e : json.at("effects")) {
      Effect effect;
      effect.name = e.at("name").get<std::string>();
      effect.cap = std::max(1, e.value("cap", 1));
      effect.volume = std::clamp(e.value("volume", 1.0f), 0.0f, 1.0f);
      effect.files = e.at("files").get<std::vector<std::string>>();
      effect.seconds = e.at("seconds").get<std::vector<float>>();
      if (effect.files.empty() || effect.files.size() != effect.seconds.size())
        throw std::runtime_error("effect " + effect.name + " has no files, or not a length for each");
      for (const auto& file : effect.files) Within(manifest, file, "effect " + effect.name);
      bank.effects.push_back(std::move(effect));
    }
    return bank;
  } catch (const std::exception& e) {
    error = path->string() + " is broken: " + e.what();
    return std::nullopt;
  }
}

int SoundBank::Find(const std::string& name) const {
  for (std::size_t i = 0; i < effects.size(); ++i)
    if (effects[i].name == name) return static_cast<int>(i);
  return -1;
}

Audio& Audio::Get() {
  static Audio audio;
  return audio;
}

void Audio::Install(std::unique_ptr<AudioBackend> next) {
  Audio& a = Get();
  auto began = std::chrono::steady_clock::now();
  if (a.backend) a.backend->Close();
  a.backend = next ? std::move(next) : std::make_unique<SilentAudio>();
  a.backendLabel = a.backend->Name();
  std::string error;
  if (auto bank = SoundBank::Load("sounds/sounds.json", error)) {
    a.bank = std::move(*bank);
  } else {
    a.bank = {};
    Log::Warning("the game's sounds cannot be read (" + error + "); it plays silent");
  }
  a.voices.assign(a.bank.effects.size(), {});
  a.lastVariant.assign(a.bank.effects.size(), SIZE_MAX);
  a.appliedMusic = -1.0f;
  a.backend->Open(a.bank);
  a.backend->SetPaused(!a.hasFocus);
  a.ApplyMusic();
  a.busySeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
}

void Audio::Shutdown() {
  Audio& a = Get();
  if (a.backend) a.backend->Close();
  a.backend = std::make_unique<SilentAudio>();
  a.backendLabel = a.backend->Name();
  for (auto& list : a.voices) list.clear();
}

void Audio::Play(const std::string& name) { PlayPanned(name, 0.0f); }

void Audio::PlayAtScreenX(const std::string& name, float screenX) {
  float across = std::clamp(screenX / static_cast<float>(Screen::width), 0.0f, 1.0f);
  PlayPanned(name, (across * 2.0f - 1.0f) * panWidth);
}

void Audio::PlayAt(const std::string& name, const glm::vec3& worldPosition) {
  Camera* camera = Camera::main();
  if (!camera) {
    Play(name);
    return;
  }
  PlayAtScreenX(name, camera->WorldToScreenPoint(worldPosition).x);
}

void Audio::Prune(std::size_t effect) {
  std::erase_if(voices[effect], [this](const Voice& v) { return v.end <= now; });
}

// A little random source of its own: the variants must not draw from the
// game's seeded generator, or switching sound off would change a replay.
std::size_t Audio::PickVariant(std::size_t effect) {
  std::size_t count = bank.effects[effect].files.size();
  dice ^= dice << 13;
  dice ^= dice >> 17;
  dice ^= dice << 5;
  std::size_t pick = dice % count;
  if (count > 1 && pick == lastVariant[effect]) pick = (pick + 1 + dice / 7 % (count - 1)) % count;
  lastVariant[effect] = pick;
  return pick;
}

void Audio::PlayPanned(const std::string& name, float pan) {
  int found = bank.Find(name);
  if (found < 0) {
    if (!bank.effects.empty() && std::find(warned.begin(), warned.end(), name) == warned.end()) {
      warned.push_back(name);
      Log::Warning("no sound is called " + name);
    }
    return;
  }
  if (!sound || !hasFocus) return;
  if (World::HasCurrent()) now = World::Current().time().time;
  auto effect = static_cast<std::size_t>(found);
  const SoundBank::Effect& def = bank.effects[effect];
  Prune(effect);
  auto& list = voices[effect];
  if (static_cast<int>(list.size()) >= def.cap) {
    // Full: a voice started this very frame means a burst (a cloud of
    // explosions); the burst is loud enough already. Otherwise the oldest
    // voice, mostly tail by now, makes room.
    if (list.front().start >= now) return;
    backend->Stop(list.front().id);
    list.pop_front();
  }
  std::size_t variant = PickVariant(effect);
  int id = backend->Start(effect, variant, def.volume, pan);
  list.push_back({id, now, now + def.seconds[variant]});
  if (keepPlayed) {
    if (played.size() >= maxPlayed) played.erase(played.begin(), played.begin() + maxPlayed / 2);
    played.push_back(name);
  }
  ++started;
}

int Audio::VoicesOf(const std::string& name) {
  int found = bank.Find(name);
  if (found < 0) return 0;
  Prune(static_cast<std::size_t>(found));
  return static_cast<int>(voices[static_cast<std::size_t>(found)].size());
}

void Audio::DuckMusic(float seconds, float level) {
  duckUntil = std::max(duckUntil, now + seconds);
  duckLevel = std::clamp(level, 0.0f, 1.0f);
  ApplyMusic();
}

void Audio::SetSoundOn(bool on) {
  if (sound == on) return;
  sound = on;
  if (!on) {
    backend->StopAll();
    for (auto& list : voices) list.clear();
  }
}

void Audio::SetMusicOn(bool on) {
  music = on;
  ApplyMusic();
}

void Audio::SetFocused(bool focused) {
  if (hasFocus == focused) return;
  hasFocus = focused;
  backend->SetPaused(!focused);
}

void Audio::ApplyMusic() {
  float level = music ? 1.0f : 0.0f;
  if (music && duckUntil >= now) {
    level = duckLevel;
  } else if (music && now - duckUntil < duckRelease) {
    level = duckLevel + (1.0f - duckLevel) * static_cast<float>((now - duckUntil) / duckRelease);
  }
  // The stream's own level is a step of 1/128; only a real change goes out.
  if (std::abs(level - appliedMusic) < 0.005f) return;
  appliedMusic = level;
  backend->SetMusicVolume(level);
}

void Audio::Update(double clock) {
  auto began = std::chrono::steady_clock::now();
  now = clock;
  backend->Update();
  ApplyMusic();
  busySeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
}

void Audio::KeepPlayed(bool keep) {
  keepPlayed = keep;
  if (!keep) played.clear();
}

std::vector<std::string> Audio::TakePlayed() {
  std::vector<std::string> out;
  out.swap(played);
  return out;
}

}  // namespace engine::audio
