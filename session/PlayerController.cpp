/*
 * Drives the plane's body along its nose and turns what it touches into explosions and reports.
 * OnFrame sets the velocity from the current heading, so whatever turns the transform steers the
 * flight. OnTriggerContact picks the case by the other object's tag, removes that object and tells
 * the session controller, which decides what the contact means for the flight. The remaining
 * methods change the plane's looks and pose on request.
 */
#include "session/PlayerController.h"

#include <stdexcept>

#include "config/GameData.h"
#include "config/GameObjTags.h"
#include "engine/Gradient.h"
#include "engine/Log.h"
#include "engine/PolygonShape2D.h"
#include "framework/ExtensionMethods.h"
#include "session/BigEnemyController.h"
#include "session/GamePlayManager.h"
#include "session/RocketEnemyController.h"

namespace session {

using config::GameObjTags;

void PlayerController::SetData(GamePlayManager& manager) { gamePlayManager = &manager; }

void PlayerController::OnStart() { smokeParticle->gameObject().SetActive(true); }

void PlayerController::PlayInAnimation() {
  // The opposite flag is cleared first, so the animator is not left with both banks set.
  animator->SetBool("Out", false);
  animator->SetBool("In", true);
}

void PlayerController::PlayOutAnimation() {
  animator->SetBool("In", false);
  animator->SetBool("Out", true);
}

void PlayerController::ResetPosition() {
  glm::vec3 p = transform().position();
  transform().SetPosition({0.0f, 0.0f, p.z});
}

// Both at() calls run before the loop, so a list that is too short throws before any trail has
// been started or stopped.
void PlayerController::IsShowParticle(bool isShow) {
  // The array must hold at least two; further entries are not trails.
  engine::ParticleSystem* trails[] = {&*particleSystems.at(0), &*particleSystems.at(1), &*middleParticleSystems};
  for (engine::ParticleSystem* trail : trails) {
    if (isShow)
      trail->Play(true);
    else
      trail->Stop(true);
  }
}

void PlayerController::SetTexture(const engine::Sprite& sprite) {
  // The sprite has to be in place before the collider is added below, since the new shape is
  // traced from it. The shape must be a trigger too, as contacts are handled in OnTriggerContact.
  spriteRenderer->sprite = sprite;
  engine::GameObject& child = *chieldObj;
  // The old shape goes at once, not at the end of the frame, so the fresh
  // collider is the only one on the child from here on.
  if (auto* old = child.GetComponent<engine::PolygonShape2D>()) child.RemoveComponentNow(*old);
  child.AddComponent<engine::PolygonShape2D>().isTrigger = true;
}

void PlayerController::SetParticleSystem(const engine::Color& color) {
  engine::ParticleSystem& smoke = *smokeParticle;
  smoke.colorOverLifetime.enabled = true;
  // Each key pairs a value with a point in the particle's life from 0 to 1. The smoke starts
  // white, reaches the chosen colour at 0.05 and pales back to white by the end; its opacity
  // climbs from 0.8 to 1 at 0.75, then falls to 0.
  smoke.colorOverLifetime.color.SetKeys(
      {{engine::Color::White(), 0.02f}, {color, 0.05f}, {engine::Color::White(), 1.0f}},
      {{0.8f, 0.04f}, {1.0f, 0.75f}, {0.0f, 1.0f}});
}

void PlayerController::ResetTransform() {
  // Reset comes first because it would overwrite the position set after it.
  framework::ExtensionMethods::Reset(transform());
  transform().SetPosition({0.0f, 0.0f, 95.0f});
}

void PlayerController::BlastExplode() { world().Instantiate(blastExplode, transform().position()); }

void PlayerController::OnFrame() {
  if (!config::GameData::Instance().isMovement) return;
  glm::vec3 up = transform().up();
  // Recomputed each frame from the heading: at speed 4, a nose pointing along (0, 1) gives (0, 4),
  // and after a quarter turn to the right (4, 0). While isMovement is false the body's velocity is
  // not written here at all.
  rigidbody2D->velocity = glm::vec2(up.x, up.y) * config::GameData::Instance().playerMoveSpeed;
}

void PlayerController::OnTriggerContact(engine::GameObject& other) {
  const std::string& me = gameObject().name;
  if (other.tag == GameObjTags::ROCKET_ENEMY) {
    engine::Log::Error(me, ":Collide Rocket:", other.name);
    auto* rocket = other.GetComponent<RocketEnemyController>();
    if (!rocket) throw std::logic_error(other.name + " has no RocketEnemyController");
    // False keeps the rocket's smoke: the trail is detached and fades on its own after the rocket
    // is gone.
    rocket->DestroySelf(/*canDestroyCloud=*/false);
    BlastExplode();
    if (auto* manager = gamePlayManager.get()) manager->OnPlayerDestroyed(/*isShowPlayer=*/false);
  } else if (other.tag == GameObjTags::BIG_ENEMY) {
    engine::Log::Error(me, ":Player Big Collide:", other.name);
    auto* enemy = other.GetComponent<BigEnemyController>();
    // The tag promises the component, so a big enemy tagged without its controller is a set-up
    // error and throws instead of being ignored.
    if (!enemy) throw std::logic_error(other.name + " has no BigEnemyController");
    BlastExplode();
    // Reported before DestroySelf, because the controller is handed the enemy itself. False says
    // that the plane flew into it, not that a rocket destroyed it.
    if (auto* manager = gamePlayManager.get()) manager->OnBigEnemyDestroyed(*enemy, /*canInstentiateCoins=*/false);
    enemy->DestroySelf();
  } else if (other.tag == GameObjTags::COIN_TAG) {
    engine::Log::Error(me, ":Collide Coin:", other.name);
    world().Destroy(other);
    if (auto* manager = gamePlayManager.get()) manager->OnCoinReceived();
  } else if (other.tag == GameObjTags::RED_ENEMY) {
    engine::Log::Error(me, ":Collide Red Enemy:", other.name);
    world().Destroy(other);
    world().Instantiate(redBlastExplode, transform().position());
    // True marks the plane as what hit the mine; a rocket hitting one reports false.
    if (auto* manager = gamePlayManager.get()) manager->OnRedEnemyDestroyed(/*isGameOver=*/true);
  }
}

}  // namespace session
