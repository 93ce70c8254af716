#include "session/BigEnemyController.h"

#include <algorithm>
#include <functional>

#include "config/GameConstants.h"
#include "config/GameData.h"
#include "config/GameObjTags.h"
#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/MathUtil.h"
#include "engine/PolygonShape2D.h"
#include "engine/PortableMath.h"
#include "engine/Random.h"
#include "engine/Screen.h"
#include "engine/Body2D.h"
#include "session/GamePlayManager.h"
#include "session/PlayerController.h"
#include "session/RocketEnemyController.h"
#include "session/Sounds.h"

namespace session {

using config::GameConstants;
using config::GameData;
using config::GameObjTags;

namespace {

// Centre to centre, a little more than a big enemy is wide.
constexpr float bigEnemySpacing = 2.8f;

}  // namespace

void BigEnemyController::OnCreate() {
  if (!rigidbody2d) rigidbody2d = gameObject().GetComponent<engine::Body2D>();
  transform().SetRotation(engine::RotationZ(static_cast<float>(engine::Random::RangeInclusive(1, 360))));
}

void BigEnemyController::OnHidden() {
  // The anchor is a free object of the big enemy's own (it must not move
  // with the body); it goes when the big enemy goes.
  if (gameObject().IsRemoving())
    if (auto* anchor = point.get()) world().Destroy(*anchor);
}

void BigEnemyController::SetData(PlayerController& player, GamePlayManager& manager) {
  playerController = &player;
  gamePlayManager = &manager;
  glm::vec3 at = player.transform().position();
  point->transform().SetPosition({at.x, at.y, 0.0f});
}

bool BigEnemyController::LaunchAllowed() {
  return GameData::Instance().isRotate && gamePlayManager && gamePlayManager->CanInstentiateEnemy();
}

void BigEnemyController::OnFrame() {
  engine::Camera* camera = engine::Camera::main();
  bool allowed = LaunchAllowed();
  if (camera && playerController && enemyTransforms.size() >= 2) {
    glm::vec3 plane = camera->WorldToScreenPoint(playerController->transform().GetChild(0)->position());
    float d0 = glm::length(camera->WorldToScreenPoint(enemyTransforms[0]->position()) - plane);
    float d1 = glm::length(camera->WorldToScreenPoint(enemyTransforms[1]->position()) - plane);
    const float configured = GameData::Instance().bigEnemyBays.launchReach;
    const float reach = configured > 0.0f ? configured : GameConstants::BIG_ENEMY_DISTANCE;
    if (allowed) {
      if (d0 <= reach) {
        engine::Log::Info("yes");
        canInstantiate_1 = true;
        canInstantiate_2 = false;
        canInstantiate_3 = false;
      } else {
        canInstantiate_1 = false;
        canInstantiate_3 = false;
        canInstantiate_2 = d1 <= reach;
      }
    } else {
      SetCanInstentiateBoolFalse();
    }
  } else if (!allowed) {
    SetCanInstentiateBoolFalse();
  }
  // A mothership kept waiting too long launches anyway, however far off the
  // plane is, so that a flight that never comes near still meets its rockets.
  const float idleLimit = GameData::Instance().bigEnemyBays.idleLaunchSeconds;
  idle = isInstentiating || !allowed ? 0.0f : idle + world().time().deltaTime;
  if (idleLimit > 0.0f && idle >= idleLimit && enemyTransforms.size() >= 1 && !CanInstentiate()) {
    engine::Log::Info("Big enemy launches unprovoked");
    canInstantiate_1 = true;
    unprovoked = true;
  } else if (CanInstentiate() && !isInstentiating) {
    unprovoked = false;
  }
  if (LaunchAllowed() && CanInstentiate() && !isInstentiating) {
    routine.Stop();
    routine = StartRoutine(InstantiateEnemyWithDelay(), "InstantiateEnemyWithDelay");
  }
  ReturnIfForgotten(camera);
  FollowThePlane();
  // The body drifts from where it is toward its anchor, at most
  // QUEST_MOVE_SPEED world units a second, and rests there.
  if (auto* anchor = point.get()) {
    glm::vec2 self(transform().position());
    glm::vec2 goal(anchor->transform().position());
    glm::vec2 to = goal - self;
    float step = GameConstants::QUEST_MOVE_SPEED * world().time().deltaTime;
    glm::vec2 next = glm::length(to) <= step ? goal : self + glm::normalize(to) * step;
    // Every big enemy of a session drifts to the same anchor (where the plane
    // started). One that overlaps another (they may appear so) backs away
    // from it, and one that would drive into another stops, so they gather
    // side by side and one rocket cannot take several at once.
    world().FindGameObjectsWithTag(GameObjTags::BIG_ENEMY, bigEnemies);
    const auto mine = std::find(bigEnemies.begin(), bigEnemies.end(), &gameObject());
    for (auto it = bigEnemies.begin(); it != bigEnemies.end(); ++it) {
      engine::GameObject* other = *it;
      if (other == &gameObject()) continue;
      glm::vec2 there(other->transform().position());
      glm::vec2 away = self - there;
      if (glm::length(away) < bigEnemySpacing) {
        // Two on the very same spot part along a fixed direction, the one
        // made first to the right. Which was made first is the scene's
        // order, the same in every run and on every build; their addresses
        // are not, and a replay that parted them by address flew on
        // differently from the flight it recorded.
        bool first = it < mine;
        glm::vec2 dir = glm::length(away) > 1e-4f ? glm::normalize(away) : glm::vec2(first ? 1.0f : -1.0f, 0.0f);
        next = self + dir * step;
        break;
      }
      if (glm::distance(next, there) < bigEnemySpacing) {
        next = self;
        break;
      }
    }
    if (auto* body = rigidbody2d.get())
      body->MovePosition(next);
    else
      transform().SetPosition({next.x, next.y, transform().position().z});
  }
}

engine::Routine BigEnemyController::InstantiateEnemyWithDelay() {
  isInstentiating = true;
  for (int pass = 0; pass < 4; ++pass) {
    if (!GameData::Instance().isRotate) SetCanInstentiateBoolFalse();
    if (LaunchAllowed() && CanInstentiate()) {
      int k = GetInstentiateTransformIndex();
      engine::Transform& bay = *enemyTransforms.at(static_cast<std::size_t>(k));
      engine::GameObject& rocket = world().Instantiate(enemyTemplate, bay.position(), LaunchRotation(bay));
      Sounds::PlayAt(Sounds::Launch, bay.position());
      rocket.name = "Enemy";
      if (auto* collider = rocket.GetComponent<engine::PolygonShape2D>()) collider->SetEnabled(false);
      if (auto* controller = rocket.GetComponent<RocketEnemyController>())
        controller->StartMovement(playerController->transform(), gamePlayManager.get(), /*isDisableCollider=*/true,
                                  /*isBlueRocketEnemy=*/false, /*canGenerateRedEnemy=*/false);
      co_await engine::WaitSeconds{1.0f};
    }
  }
  isInstentiating = false;
}

void BigEnemyController::FollowThePlane() {
  const config::BigEnemyBayData& bays = GameData::Instance().bigEnemyBays;
  if (bays.followSpeed <= 0.0f || !playerController || !GameData::Instance().isRotate) return;
  engine::GameObject* anchor = point.get();
  if (!anchor) return;
  // A mothership the plane keeps away from comes after it, slower than any
  // plane flies, up to the game data's distance (or all the way): the
  // player who stays away or circles in one place is met, and one who
  // turns can always leave it behind.
  glm::vec2 at(anchor->transform().position());
  glm::vec2 to = glm::vec2(playerController->transform().position()) - at;
  const float distance = glm::length(to);
  if (distance <= bays.followNear || distance < 1e-4f) return;
  const float step = std::min(distance - bays.followNear, bays.followSpeed * world().time().deltaTime);
  at += to / distance * step;
  anchor->transform().SetPosition({at.x, at.y, 0.0f});
}

glm::quat BigEnemyController::LaunchRotation(const engine::Transform& bay) const {
  // Launched away from the plane, a rocket flies out beyond its mothership
  // while it arms and turns back across it to chase: a plane that came
  // near leads it home, and it never meets the plane head on as it leaves
  // the bay.
  if (!GameData::Instance().bigEnemyBays.launchAway || !playerController) return bay.rotation();
  // One launched unprovoked, with the plane far off, is sent toward it
  // instead: turning back across its mothership from out there, it would
  // destroy it for a player who never came near.
  glm::vec3 away = bay.position() - playerController->transform().position();
  if (unprovoked) away = -away;
  if (glm::length(glm::vec2(away)) < 1e-4f) return bay.rotation();
  return engine::RotationZ(engine::portable::Atan2(away.x, away.y) * -engine::Rad2Deg);
}

void BigEnemyController::ReturnIfForgotten(engine::Camera* camera) {
  const float limit = GameData::Instance().bigEnemyBays.returnSeconds;
  if (limit <= 0.0f || !camera || !playerController || !gamePlayManager || !GameData::Instance().isRotate) return;
  glm::vec3 screen = camera->WorldToScreenPoint(transform().position());
  // A margin of a big enemy's size: half on screen still counts as seen.
  constexpr float margin = 150.0f;
  const bool inView = screen.x > -margin && screen.x < engine::Screen::width + margin && screen.y > -margin &&
                      screen.y < engine::Screen::height + margin;
  forgotten = inView || isInstentiating ? 0.0f : forgotten + world().time().deltaTime;
  if (forgotten < limit) return;
  forgotten = 0.0f;
  // Beyond every other big enemy, so it never lands on one.
  world().FindGameObjectsWithTag(GameObjTags::BIG_ENEMY, bigEnemies);
  glm::vec2 at = gamePlayManager->BigEnemyPlaceAhead(static_cast<int>(bigEnemies.size()) - 1,
                                                     GameData::Instance().bigEnemyBays.returnOnCourse);
  if (auto* body = rigidbody2d.get()) body->MovePosition(at);
  transform().SetPosition({at.x, at.y, transform().position().z});
  if (auto* anchor = point.get()) anchor->transform().SetPosition({at.x, at.y, 0.0f});
  engine::Log::Info("Big enemy returns ahead of the plane");
}

bool BigEnemyController::CanInstentiate() const { return canInstantiate_1 || canInstantiate_2 || canInstantiate_3; }

int BigEnemyController::GetInstentiateTransformIndex() const {
  if (canInstantiate_1) return 0;
  if (canInstantiate_2) return 1;
  return -1;
}

void BigEnemyController::SetCanInstentiateBoolFalse() {
  canInstantiate_1 = false;
  canInstantiate_2 = false;
  canInstantiate_3 = false;
}

void BigEnemyController::OnTriggerContact(engine::GameObject& other) {
  if (other.tag != GameObjTags::ROCKET_ENEMY) return;
  gamePlayManager->OnBigEnemyDestroyed(*this, /*canInstentiateCoins=*/true);
  world().Destroy(other);
  DestroySelf();
}

void BigEnemyController::BlastExplode(engine::Transform& trans) {
  if (blastExplode) world().Instantiate(blastExplode, trans.position());
}

void BigEnemyController::DestroySelf() {
  for (auto& bay : enemyTransforms)
    if (auto* t = bay.get()) BlastExplode(*t);
  if (bigBlastExplode) world().Instantiate(bigBlastExplode, transform().position());
  Sounds::DuckMusic(1.2f);
  Sounds::PlayAt(Sounds::BigBoom, transform().position());
  world().Destroy(gameObject());
}

}  // namespace session
