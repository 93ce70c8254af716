#include "session/RocketEnemyController.h"

#include <algorithm>
#include <cmath>

#include "engine/PortableMath.h"
#include "config/GameConstants.h"
#include "config/GameData.h"
#include "config/GameObjTags.h"
#include "engine/Log.h"
#include "engine/MathUtil.h"
#include "engine/ParticleSystem.h"
#include "engine/PolygonShape2D.h"
#include "engine/Body2D.h"
#include "session/FeedbackEffects.h"
#include "session/GamePlayManager.h"
#include "session/PlayerController.h"
#include "session/SelfDestroy.h"
#include "session/Sounds.h"

namespace session {

using config::GameData;
using config::GameObjTags;

namespace {

const char* TrueFalse(bool value) { return value ? "True" : "False"; }

// Every rocket of a kind turns by the same factor in a frame: the power is
// worked out once for them all rather than once a rocket.
float TurnPower(float base, float exponent) {
  static float lastBase = 1.0f, lastExponent = 0.0f, last = engine::portable::Pow(1.0f, 0.0f);
  if (base != lastBase || exponent != lastExponent) {
    lastBase = base;
    lastExponent = exponent;
    last = engine::portable::Pow(base, exponent);
  }
  return last;
}

}  // namespace

void RocketEnemyController::OnCreate() {
  // Templates may leave the body to be found on the rocket itself.
  if (!rigidbody2D) rigidbody2D = gameObject().GetComponent<engine::Body2D>();
  turnFactor = config::GameConstants::GetRocketTurnFactor();
}

void RocketEnemyController::StartMovement(engine::Transform& targetTransform, GamePlayManager* manager,
                                          bool disableCollider, bool isBlueRocketEnemy, bool generateRedEnemy) {
  engine::Log::Info("StartMovement");
  target = &targetTransform;
  gamePlayManager = manager;
  isDisableCollider = disableCollider;
  isRedRocketEnemy = isBlueRocketEnemy;
  canGenerateRedEnemy = generateRedEnemy;
  if (isDisableCollider) StartRoutine(EnableCollider(), "EnableCollider");
}

engine::Routine RocketEnemyController::EnableCollider() {
  // A bay's new rocket is harmless and flies straight until it arms.
  const float arm = GameData::Instance().bigEnemyBays.armSeconds;
  co_await engine::WaitSeconds{arm > 0.0f ? arm : 0.4f};
  if (auto* collider = gameObject().GetComponent<engine::PolygonShape2D>()) collider->SetEnabled(true);
  isDisableCollider = false;
}

void RocketEnemyController::OnFrame() {
  GameData& data = GameData::Instance();
  if (!data.isMovement) return;
  if (!target) target = &GamePlayManager::Instance()->mZone()->player->transform();
  float speed = isRedRocketEnemy ? data.redRocketEnemyMoveSpeed : data.rocketEnemyMoveSpeed;
  glm::vec3 up = transform().up();
  if (auto* body = rigidbody2D.get()) body->velocity = glm::vec2(up.x, up.y) * speed;
  if (isDisableCollider) return;
  glm::vec3 delta = LeadPoint(speed) - transform().position();
  float a = engine::portable::Atan2(delta.x, delta.y);
  glm::quat desired = engine::RotationZ(a * -engine::Rad2Deg);
  // The design turns the rocket by the factor f = speed x fixed step once
  // per rendered frame, which at 60 frames a second closes the gap to the
  // target by f each frame. Applied per frame regardless of the frame time,
  // it made a 144 Hz screen's rockets turn more than twice as hard as a
  // phone's. The factor here closes the same share per second at any frame
  // rate, and is exactly f at 60 frames a second. The game data may scale
  // the turn, for every plane and for the plane flown.
  float f = std::clamp(speed * engine::Time::fixedDeltaTime * data.rocketPace.turn * turnFactor, 0.0f, 1.0f);
  float frames = 60.0f * world().time().deltaTime;
  float factor = 1.0f - TurnPower(1.0f - f, frames);
  transform().SetRotation(engine::SlerpClamped(transform().rotation(), desired, factor));
}

glm::vec3 RocketEnemyController::LeadPoint(float speed) const {
  glm::vec3 at = target->position();
  const GameData& data = GameData::Instance();
  const float lead = data.rocketPace.lead;
  // A red rocket rides along with the plane; only the ordinary ones lead.
  if (lead <= 0.0f || isRedRocketEnemy || speed <= 0.0f) return at;
  // Aimed where the plane will be if it holds its course, as long as the
  // rocket takes to get there (at most `lead` seconds ahead): a plane that
  // keeps a steady course is met, one that turns late across the rocket's
  // path leaves it aiming at empty sky.
  glm::vec2 nose(target->up());
  if (glm::length(nose) < 1e-4f) return at;
  float ahead = std::min(lead, glm::distance(glm::vec2(at), glm::vec2(transform().position())) / speed);
  glm::vec2 shift = glm::normalize(nose) * data.playerMoveSpeed * ahead;
  return {at.x + shift.x, at.y + shift.y, at.z};
}

glm::vec3 RocketEnemyController::MinePlace() const {
  glm::vec3 here = transform().position();
  const float clearance = GameData::Instance().counterRules.mineClearance;
  const engine::Transform* plane = target.get();
  if (clearance <= 0.0f || !plane) return here;
  // A red rocket often rides on the plane: a mine laid where it was hit
  // would be laid under the plane and end the flight at once. One that
  // would land too near goes behind the plane instead, where it has been.
  glm::vec2 from(plane->position());
  if (glm::distance(glm::vec2(here), from) >= clearance) return here;
  glm::vec2 nose(plane->up());
  if (glm::length(nose) < 1e-4f) nose = {0.0f, 1.0f};
  glm::vec2 at = from - glm::normalize(nose) * clearance;
  return {at.x, at.y, here.z};
}

void RocketEnemyController::BlastExplode() {
  if (blastExplode) world().Instantiate(blastExplode, transform().position());
}

void RocketEnemyController::RedBlastExplode() {
  if (redBlastExplode) world().Instantiate(redBlastExplode, transform().position());
}

// Both rockets of a pair see their contact and handle it; the pair makes one
// explosion's sound. The first to handle it removes its partner, so a rocket
// that finds itself already going was sounded for by the other.
void RocketEnemyController::ExplodeSound() {
  if (!gameObject().IsRemoving()) Sounds::PlayAt(Sounds::Explode, transform().position());
}

void RocketEnemyController::DestroySelf(bool canDestroyCloud) {
  const std::string& tag = gameObject().tag;
  ExplodeSound();
  if (tag == GameObjTags::RED_ROCKET_ENEMY || tag == GameObjTags::RED_ENEMY)
    RedBlastExplode();
  else if (tag == GameObjTags::ROCKET_ENEMY)
    BlastExplode();
  if (!canDestroyCloud) {
    // A rocket always carries its smoke trail as its first child; one
    // without (a template built otherwise) simply goes.
    if (transform().childCount() > 0) {
      engine::Transform& smoke = *transform().GetChild(0);
      if (auto* particles = smoke.gameObject().GetComponent<engine::ParticleSystem>()) particles->Pause(true);
      SelfDestroy* kept = smoke.gameObject().GetComponent<SelfDestroy>();
      SelfDestroy& selfDestroy = kept ? *kept : smoke.gameObject().AddComponent<SelfDestroy>();
      selfDestroy.time = config::GameConstants::ENEMY_CLOUD_DESTROY_TIME;
      smoke.SetParent(nullptr, /*worldPositionStays=*/true);
    }
  }
  world().Destroy(gameObject());
}

void RocketEnemyController::OnTriggerContact(engine::GameObject& other) {
  const std::string& tag = other.tag;
  if (tag == GameObjTags::ROCKET_ENEMY) {
    engine::Log::Info(gameObject().name, ":Enemy Collide:", other.name, "::", TrueFalse(isRedRocketEnemy));
    if (auto* manager = gamePlayManager.get())
      manager->OnRocketEnemyDestroyed(transform(), /*canInstentiateCoin=*/true, isRedRocketEnemy);
    if (canGenerateRedEnemy && redEnemyTemplate) world().Instantiate(redEnemyTemplate, MinePlace());
    world().Destroy(other);
    DestroySelf(/*canDestroyCloud=*/false);
  } else if (tag == GameObjTags::RED_ROCKET_ENEMY) {
    // Red rockets all ride with the plane, so they meet one another there:
    // in Counter they may fly through each other, rather than both go with
    // no mine laid and no count.
    if (isRedRocketEnemy && GameData::Instance().counterRules.redRocketsPass &&
        GameData::Instance().currentGameMode == config::GameConstants::GameMode::Counter)
      return;
    engine::Log::Info(TrueFalse(canGenerateRedEnemy), ":Collide Red Enemy:", other.name);
    if (auto* manager = gamePlayManager.get())
      manager->OnRocketEnemyDestroyed(transform(), /*canInstentiateCoin=*/true, isRedRocketEnemy);
    ExplodeSound();
    world().Destroy(other);
    RedBlastExplode();
  } else if (tag == GameObjTags::RED_ENEMY) {
    engine::Log::Info("Collide Blue Enemy:", other.name);
    Sounds::PlayAt(Sounds::Mine, transform().position());
    // A red mine counts in free play and in Counter.
    auto mode = GameData::Instance().currentGameMode;
    if (GameData::Instance().isRotate &&
        (mode == config::GameConstants::GameMode::None || mode == config::GameConstants::GameMode::Counter))
      if (auto* feedback = FeedbackEffects::Find(world())) feedback->KillPop(transform().position());
    RedBlastExplode();
    world().Destroy(other);
    if (auto* manager = gamePlayManager.get()) manager->OnRedEnemyDestroyed(/*isGameOver=*/false);
    world().Destroy(gameObject());
  }
}

}  // namespace session
