#include "session/PlayerController.h"

#include "engine/Log.h"
#include "session/GamePlayManager.h"

namespace session {

void PlayerController::SetData(GamePlayManager& manager) { gamePlayManager = &manager; }
void PlayerController::PlayInAnimation() { engine::Log::Warning("PlayerController.PlayInAnimation: not done yet"); }
void PlayerController::PlayOutAnimation() { engine::Log::Warning("PlayerController.PlayOutAnimation: not done yet"); }

void PlayerController::ResetPosition() {
  auto p = transform().position();
  transform().SetPosition({0, 0, p.z});
}

void PlayerController::IsShowParticle(bool) { engine::Log::Warning("PlayerController.IsShowParticle: not done yet"); }
void PlayerController::SetTexture(const engine::Sprite&) { engine::Log::Warning("PlayerController.SetTexture: not done yet"); }
void PlayerController::SetParticleSystem(const engine::Color&) {
  engine::Log::Warning("PlayerController.SetParticleSystem: not done yet");
}

void PlayerController::ResetTransform() {
  transform().localPosition = glm::vec3(0.0f);
  transform().localRotation = glm::quat(1, 0, 0, 0);
  transform().localScale = glm::vec3(1.0f);
  transform().SetPosition({0, 0, 95});
}

void PlayerController::BlastExplode() { engine::Log::Warning("PlayerController.BlastExplode: not done yet"); }

}  // namespace session
