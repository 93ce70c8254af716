#pragma once
// A big enemy, the target of the Enemies challenge: it launches rockets from
// its two front bays whenever the plane comes within reach of one, drifts to
// its anchor, is destroyed by a rocket (paying a coin per bay) and ends the
// session when the plane rams it.

#include <vector>

#include "engine/Object.h"
#include "engine/World.h"

namespace engine {
class Body2D;
class Camera;
}  // namespace engine

namespace session {

class GamePlayManager;
class PlayerController;

class BigEnemyController final : public engine::Component {
 public:
  engine::Ref<engine::GameObject> point;
  engine::Ref<engine::Body2D> rigidbody2d;
  engine::Template enemyTemplate;
  engine::Template blastExplode;
  engine::Template bigBlastExplode;
  std::vector<engine::Ref<engine::Transform>> enemyTransforms;
  engine::Ref<PlayerController> playerController;
  engine::Ref<GamePlayManager> gamePlayManager;
  int enemyPrefebCounter = 0;
  engine::RoutineHandle routine;
  bool isInstentiating = false;
  bool canInstantiate_1 = false;
  bool canInstantiate_2 = false;
  bool canInstantiate_3 = false;
  float forgotten = 0.0f;  // seconds out of sight with nothing launched
  float idle = 0.0f;       // seconds with nothing launched
  bool unprovoked = false;  // the launch under way came of waiting, not of the plane's coming near

  void OnCreate() override;
  void OnHidden() override;
  void SetData(PlayerController& playerController, GamePlayManager& gamePlayManager);
  void OnFrame() override;
  engine::Routine InstantiateEnemyWithDelay();
  bool CanInstentiate() const;
  int GetInstentiateTransformIndex() const;
  void SetCanInstentiateBoolFalse();
  void OnTriggerContact(engine::GameObject& other) override;
  void DestroySelf();
  void BlastExplode(engine::Transform& trans);

 private:
  bool LaunchAllowed();
  // Which way a bay's new rocket faces: the bay's own way, or with the game
  // data's `launchAway`, straight away from the plane.
  glm::quat LaunchRotation(const engine::Transform& bay) const;
  // With the game data's follow speed: the anchor closes on the plane.
  void FollowThePlane();
  // With the game data's return time: back ahead of the plane once it has
  // been out of sight, launching nothing, for that long.
  void ReturnIfForgotten(engine::Camera* camera);

  // The session's big enemies, looked up each frame into a vector kept from
  // frame to frame, so that the lookup allocates nothing.
  std::vector<engine::GameObject*> bigEnemies;
};

}  // namespace session
