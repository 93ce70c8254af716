#pragma once
// Draws a coin lying in the sky toward the plane in flight once it comes
// within reach, faster the nearer it is, so that a player who flies close by
// picks it up. The pick-up itself is still the plane touching the coin. Its
// reach and speeds come from the game data ("coinAttraction"); with no reach
// there, the coin stays where it dropped.

#include "engine/Object.h"
#include "engine/World.h"

namespace session {

class CoinAttraction final : public engine::Component {
 public:
  void OnFrame() override;

 private:
  engine::Ref<engine::Transform> plane;
};

}  // namespace session
