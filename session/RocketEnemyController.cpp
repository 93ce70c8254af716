#include "session/RocketEnemyController.h"

#include "engine/Log.h"
#include "engine/World.h"

namespace session {

void RocketEnemyController::StartMovement(engine::Transform&, GamePlayManager*, bool, bool, bool) {
  engine::Log::Info("StartMovement");
  engine::Log::Warning("RocketEnemyController.StartMovement: homing not done yet");
}

void RocketEnemyController::DestroySelf(bool) {
  engine::Log::Warning("RocketEnemyController.DestroySelf: explosion not done yet");
  world().Destroy(gameObject());
}

}  // namespace session
