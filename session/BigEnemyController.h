#pragma once
// A big enemy: launches rockets when the plane comes close to its front
// bays; a rocket destroys it, the plane ramming it ends the session.

#include <vector>

#include "engine/Object.h"

namespace session {

class GamePlayManager;
class PlayerController;

class BigEnemyController final : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Transform>> enemyTransforms;

  void SetData(PlayerController& playerController, GamePlayManager& gamePlayManager);
  void DestroySelf();
};

}  // namespace session
