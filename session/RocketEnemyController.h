#pragma once
// A homing rocket: flies along its nose, turns toward the plane, explodes on
// meeting another rocket.

#include "engine/Object.h"

namespace session {

class GamePlayManager;

class RocketEnemyController final : public engine::Component {
 public:
  void StartMovement(engine::Transform& target, GamePlayManager* gamePlayManager, bool isDisableCollider,
                     bool isBlueRocketEnemy, bool canGenerateRedEnemy);
  void DestroySelf(bool canDestroyCloud);
};

}  // namespace session
