#pragma once
// Keeps the sound in step with the game: once a frame, late (after every
// handler that may have started a sound), it hands the game's clock to the
// audio front, which lets ducked music rise again and lets the backend
// finish opening its device. One in the scene is enough; without one the
// effects still play, but a duck never ends and a device never opens.

#include "engine/Object.h"

namespace engine::audio {

class AudioListener final : public Component {
 public:
  void OnLateFrame() override;
};

}  // namespace engine::audio
