#pragma once
// The player's plane: flies along its nose at the session's speed, shows
// its trails, re-skins itself with the selected plane and trail colour, and
// turns contacts with rockets, big enemies, coins and red mines into
// explosions and reports to the session controller. Steering is the
// background's job (RotationHandler): it turns the plane and asks it for the
// bank animations.

#include <vector>

#include "engine/Animator.h"
#include "engine/Color.h"
#include "engine/Object.h"
#include "engine/ParticleSystem.h"
#include "engine/Resources.h"
#include "engine/Body2D.h"
#include "engine/SpriteRenderer.h"
#include "engine/World.h"

namespace session {

class GamePlayManager;

class PlayerController final : public engine::Component {
 public:
  // Wired by the scene.
  engine::Ref<engine::Body2D> rigidbody2D;
  engine::Ref<engine::Animator> animator;            // bools "In" and "Out" bank the child
  engine::Ref<engine::GameObject> chieldObj;         // the child with the sprite and the hit shape
  engine::Ref<engine::SpriteRenderer> spriteRenderer;
  std::vector<engine::Ref<engine::ParticleSystem>> particleSystems;  // 0 and 1 are the wing trails
  engine::Ref<engine::ParticleSystem> middleParticleSystems;
  engine::Ref<engine::ParticleSystem> smokeParticle;
  engine::Template blastExplode;
  engine::Template redBlastExplode;
  // Set by the session controller at its start; reports are skipped without it.
  engine::Ref<GamePlayManager> gamePlayManager;

  void SetData(GamePlayManager& manager);
  void PlayInAnimation();
  void PlayOutAnimation();
  // World (0, 0, z), keeping z.
  void ResetPosition();
  // Starts (true) or stops the three trails, each with its child systems.
  void IsShowParticle(bool isShow);
  // New sprite, and a fresh hit shape traced from it at once.
  void SetTexture(const engine::Sprite& sprite);
  // The smoke trail's colour over its life, from the selected trail colour.
  void SetParticleSystem(const engine::Color& color);
  // Local pose reset, then world position (0, 0, 95).
  void ResetTransform();
  void BlastExplode();

  void OnStart() override;
  void OnFrame() override;
  void OnTriggerContact(engine::GameObject& other) override;
};

}  // namespace session
