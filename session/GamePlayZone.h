#pragma once
// The session controller's references and per-session counters.

#include <vector>

#include "engine/Routine.h"
#include "engine/Text.h"
#include "engine/World.h"
#include "framework/BZone.h"

namespace menus {
class MainMenuManager;
class ChallangeManager;
class PlaneManager;
class GameOverAndCompleteManager;
}  // namespace menus

namespace session {

class PlayerController;
class RotationHandler;

class GamePlayZone final : public framework::BZone {
 public:
  engine::Ref<PlayerController> player;
  engine::Ref<RotationHandler> backgroundHandler;
  engine::Template redRocketEnemyTemplate;
  engine::Template rocketEnemyTemplate;
  engine::Template bigEnemyTemplate;
  engine::Template coinTemplate;
  std::vector<engine::Ref<engine::Transform>> smallEnemySpwan;
  std::vector<engine::Ref<engine::Transform>> bigEnemirsTransform;
  engine::Ref<menus::MainMenuManager> mainMenuManager;
  engine::Ref<menus::ChallangeManager> challangeManager;
  engine::Ref<menus::PlaneManager> planeManager;
  engine::Ref<menus::GameOverAndCompleteManager> gameOverAndCompleteManager;
  engine::Ref<engine::Text> scoreText;
  engine::Ref<engine::Text> coinText;
  int enemyKillCounter = 0;
  int enemyPrefebCounter = 0;
  int sessionCoinCounter = 0;
  int timerCounter = 0;
  int bigEnemyKillCounter = 0;
  int sessionScore = 0;
  // A challenge completed this session, saved the moment its goal was
  // reached: the level it was completed at and the coins it paid, which the
  // result screen shows, and what of them the balance could still take (all
  // of them, unless it reached the top of its range).
  int completedLevel = 0;
  int completionReward = 0;
  int completionPaid = 0;
  bool isCoinAccept = true;
  engine::RoutineHandle timerRoutine;
  engine::RoutineHandle redEnemyRoutine;
  engine::RoutineHandle rocketEnemyRoutine;
  // A session ends once: set by its first game over, cleared when the next
  // session starts, which also cancels the steps the last end left pending.
  bool isGameOver = false;
  engine::RoutineHandle openMenuRoutine;
  engine::RoutineHandle bigEnemyRoutine;

  const char* ZoneName() const override { return "GamePlayZone"; }
  void VisitFields(framework::ZoneFieldVisitor& visitor) override;
};

}  // namespace session
