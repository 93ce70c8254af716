/*
 * Ticks the shared audio front.
 */
#include "engine/audio/AudioListener.h"

#include "engine/World.h"
#include "engine/audio/Audio.h"

namespace engine::audio {

// Scaled time, so a music duck holds while timeScale is 0.
void AudioListener::OnLateFrame() { Audio::Get().Update(world().time().time); }

}  // namespace engine::audio
