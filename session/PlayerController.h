#pragma once
// The player's plane: flies along its nose, shows its trails, re-skins
// itself, and turns contacts into explosions and reports.

#include "engine/Color.h"
#include "engine/Object.h"
#include "engine/Resources.h"

namespace session {

class GamePlayManager;

class PlayerController final : public engine::Component {
 public:
  engine::Ref<GamePlayManager> gamePlayManager;

  void SetData(GamePlayManager& manager);
  void PlayInAnimation();
  void PlayOutAnimation();
  void ResetPosition();
  void IsShowParticle(bool isShow);
  void SetTexture(const engine::Sprite& sprite);
  void SetParticleSystem(const engine::Color& color);
  void ResetTransform();
  void BlastExplode();
};

}  // namespace session
