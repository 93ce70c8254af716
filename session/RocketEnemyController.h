#pragma once
// A homing rocket: ordinary, red, or launched by a big enemy. It flies along
// its nose and turns toward its target, the plane; rockets that meet explode
// and are reported to the session controller.

#include <glm/glm.hpp>

#include "engine/Object.h"
#include "engine/World.h"

namespace engine {
class Body2D;
}

namespace session {

class GamePlayManager;

class RocketEnemyController final : public engine::Component {
 public:
  bool isRedRocketEnemy = true;
  engine::Ref<engine::Body2D> rigidbody2D;
  engine::Template blastExplode;
  engine::Template redBlastExplode;
  engine::Template redEnemyTemplate;
  engine::Ref<engine::Transform> target;
  bool isDisableCollider = false;
  bool canGenerateRedEnemy = false;
  engine::Ref<GamePlayManager> gamePlayManager;

  void OnCreate() override;
  void StartMovement(engine::Transform& target, GamePlayManager* gamePlayManager, bool isDisableCollider,
                     bool isBlueRocketEnemy, bool canGenerateRedEnemy);
  engine::Routine EnableCollider();
  void OnFrame() override;
  void DestroySelf(bool canDestroyCloud);
  void BlastExplode();
  void RedBlastExplode();
  void OnTriggerContact(engine::GameObject& other) override;

 private:
  void ExplodeSound();
  // Where the rocket steers for: the plane, or ahead of it on its course.
  glm::vec3 LeadPoint(float speed) const;
  // Where a red rocket that was hit lays its mine.
  glm::vec3 MinePlace() const;

  // How hard this rocket turns against the game's rule: the plane flown
  // chooses it, and a flight's plane never changes, so it is read once.
  float turnFactor = 1.0f;
};

}  // namespace session
