#pragma once
// The session background: scrolls its texture with the world, and steers
// the plane by the angle the finger turns around it.

#include "engine/Object.h"
#include "engine/Resources.h"

namespace session {

class RotationHandler final : public engine::Component {
 public:
  void SetTexture(const engine::Texture& texture);
};

}  // namespace session
