#include "session/BigEnemyController.h"

#include "engine/Log.h"
#include "engine/World.h"

namespace session {

void BigEnemyController::SetData(PlayerController&, GamePlayManager&) {
  engine::Log::Warning("BigEnemyController.SetData: not done yet");
}

void BigEnemyController::DestroySelf() {
  engine::Log::Warning("BigEnemyController.DestroySelf: explosions not done yet");
  world().Destroy(gameObject());
}

}  // namespace session
