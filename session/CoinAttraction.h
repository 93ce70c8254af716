#pragma once
// Draws a coin lying in the sky toward the plane in flight once it comes
// within reach, faster the nearer it is, so that a player who flies close by
// picks it up. The pick-up itself is still the plane touching the coin. Its
// reach and speeds come from the game data ("coinAttraction"); with no reach
// there, the coin stays where it dropped. With "coinDrops.driftSpeed" a
// new coin drifts off in a direction of its own until the plane draws it,
// so a coin has to be gone after rather than waited for.

#include "engine/Object.h"
#include "engine/World.h"

namespace session {

class CoinAttraction final : public engine::Component {
 public:
  void OnStart() override;
  void OnFrame() override;

 private:
  engine::Ref<engine::Transform> plane;
  glm::vec2 drift{0.0f};
};

}  // namespace session
