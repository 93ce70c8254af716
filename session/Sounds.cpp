/*
 * Forwards effect names, positions and ducking times to the shared audio layer, whose sound and
 * music switches are set from stored preferences at start.
 */
#include "session/Sounds.h"

#include "config/PrefsKey.h"
#include "engine/Button.h"
#include "engine/audio/Audio.h"

namespace session::Sounds {

using config::PrefsKey;
using engine::audio::Audio;

void Start() {
  engine::Button::tapSound = Tap;
  ApplySwitches();
}

void ApplySwitches() {
  // Exactly 1 means on: a stored 0 or 2 turns the sound off, and music follows the same rule.
  Audio::Get().SetSoundOn(PrefsKey::GetInt(PrefsKey::SOUND_KEY) == 1);
  Audio::Get().SetMusicOn(PrefsKey::GetInt(PrefsKey::MUSIC_KEY) == 1);
}

void PlayUi(const char* name) { Audio::Get().Play(name); }

void PlayAt(const char* name, const glm::vec3& worldPosition) { Audio::Get().PlayAt(name, worldPosition); }

void DuckMusic(float seconds) { Audio::Get().DuckMusic(seconds); }

void PlayBig(const char* name, float seconds) {
  DuckMusic(seconds);
  Audio::Get().Play(name);
}

}  // namespace session::Sounds
