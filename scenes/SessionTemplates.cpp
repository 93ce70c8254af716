// The session's actors as templates: rockets (each with its smoke trail as
// first child), the red rocket, the red mine, the coin and the big enemy.
// Every actor has a trigger collider traced from its sprite; the ones that
// move have a dynamic body without gravity.

#include "scenes/SessionTemplates.h"

#include <string>

#include "config/GameObjTags.h"
#include "engine/ParticleSystem.h"
#include "engine/PolygonShape2D.h"
#include "engine/Body2D.h"
#include "engine/SpriteRenderer.h"
#include "scenes/EffectTemplates.h"
#include "scenes/SceneParts.h"
#include "session/BigEnemyController.h"
#include "session/CoinAttraction.h"
#include "session/ObjectRotate.h"
#include "session/RocketEnemyController.h"

namespace scenes {
namespace {

constexpr int smokeOrder = 4;
constexpr int pickupOrder = 6;
constexpr int actorOrder = 12;
// Red rockets pass through the plane and often ride along on it: drawn under
// the plane (10 in the flying world), they never hide it.
constexpr int harmlessActorOrder = 9;
constexpr int bigEnemyOrder = 14;

engine::GameObject& Actor(engine::World& world, const char* name, std::string_view tag, const char* art, glm::vec2 size,
                          int order) {
  engine::GameObject& object = world.CreateObject(name);
  object.tag = tag;
  auto& renderer = object.AddComponent<engine::SpriteRenderer>();
  renderer.sprite = {art};
  renderer.size = size;
  renderer.sortingOrder = order;
  return object;
}

// The first child of every rocket: a smoke trail from its tail, left
// behind (and frozen) when the rocket dies.
void AddSmokeTrail(engine::World& world, engine::GameObject& rocket, float tail, engine::Color tint) {
  engine::GameObject& object = world.CreateObject("Smoke", &rocket.transform());
  object.tag = config::GameObjTags::ENEMY_SMOKE;
  object.transform().localPosition = {0.0f, tail, 0.0f};
  auto& smoke = object.AddComponent<engine::ParticleSystem>();
  smoke.texture = {"art/smoke_puff.svg"};
  smoke.sortingOrder = smokeOrder;
  smoke.startSize = 0.2f;
  smoke.startSizeSpread = 0.25f;
  smoke.startRotationSpread = 180.0f;
  smoke.endSizeMultiplier = 2.4f;
  smoke.startLifetime = 1.1f;
  smoke.startSpeed = 0.2f;
  smoke.spreadAngle = 20.0f;
  smoke.rateOverTime = 35.0f;
  smoke.startColor = tint;
  smoke.colorOverLifetime.enabled = true;
  smoke.colorOverLifetime.color.SetKeys({{engine::Color::White(), 0.0f}, {{0.75f, 0.75f, 0.78f, 1.0f}, 1.0f}},
                                        {{0.9f, 0.0f}, {0.6f, 0.5f}, {0.0f, 1.0f}});
}

// Moving actors show their smoothed position between physics steps.
void AddBody(engine::GameObject& object) {
  object.AddComponent<engine::Body2D>().interpolation = engine::Body2D::Interpolation::Interpolate;
}

void AddTrigger(engine::GameObject& object) { object.AddComponent<engine::PolygonShape2D>().isTrigger = true; }

engine::GameObject& Rocket(engine::World& world, const char* name, std::string_view tag, const char* art, glm::vec2 size,
                           engine::Color smokeTint) {
  engine::GameObject& rocket = Actor(world, name, tag, art, size, actorOrder);
  AddSmokeTrail(world, rocket, -size.y * 0.5f, smokeTint);
  AddBody(rocket);
  AddTrigger(rocket);
  auto& controller = rocket.AddComponent<session::RocketEnemyController>();
  controller.rigidbody2D = rocket.GetComponent<engine::Body2D>();
  controller.blastExplode = BlastExplosionTemplate();
  controller.redBlastExplode = RedBlastExplosionTemplate();
  controller.redEnemyTemplate = RedEnemyTemplate();
  return rocket;
}

engine::GameObject& OrdinaryRocket(engine::World& w) {
  return Rocket(w, "Rocket_Enemy", config::GameObjTags::ROCKET_ENEMY, "art/rocket.svg", {0.4f, 0.8f},
                engine::Color::White());
}

}  // namespace

engine::Template RedEnemyTemplate() {
  return [](engine::World& w) -> engine::GameObject& {
    auto& mine = Actor(w, "Red_Enemy", config::GameObjTags::RED_ENEMY, "art/red_enemy.svg", {0.7f, 0.7f},
                       pickupOrder);
    AddTrigger(mine);
    auto& spin = mine.AddComponent<session::ObjectRotate>();
    spin.z = true;
    spin.speed = 1.5f;
    return mine;
  };
}

SessionTemplates MakeSessionTemplates() {
  SessionTemplates t;
  t.rocket = OrdinaryRocket;
  t.redRocket = [](engine::World& w) -> engine::GameObject& {
    auto& rocket = Rocket(w, "Red_Rocket_Enemy", config::GameObjTags::RED_ROCKET_ENEMY,
                          "art/red_rocket.svg", {0.48f, 0.88f}, {1.0f, 0.75f, 0.85f, 1.0f});
    rocket.GetComponent<engine::SpriteRenderer>()->sortingOrder = harmlessActorOrder;
    return rocket;
  };
  t.bigEnemy = [](engine::World& w) -> engine::GameObject& {
    auto& enemy = Actor(w, "Big_Enemy", config::GameObjTags::BIG_ENEMY, "art/big_enemy.svg", {2.6f, 2.6f},
                        bigEnemyOrder);
    AddBody(enemy);
    AddTrigger(enemy);
    auto& controller = enemy.AddComponent<session::BigEnemyController>();
    controller.rigidbody2d = enemy.GetComponent<engine::Body2D>();
    controller.enemyTemplate = OrdinaryRocket;
    controller.blastExplode = BlastExplosionTemplate();
    controller.bigBlastExplode = BigBlastExplosionTemplate();
    // The anchor the big enemy drifts to is an object of its own, not a
    // child: it must stay put while the body moves. The big enemy removes
    // it when it goes.
    controller.point = &w.CreateObject("Big_Enemy_Point");
    // The launch bays of the picture: 0 and 1 on the forward prongs, 2 and
    // 3 at the rear pods, each facing the way its rockets leave.
    struct Bay {
      glm::vec2 at;
      float heading;
    };
    const Bay bays[] = {{{-0.58f, 1.0f}, 12.0f}, {{0.58f, 1.0f}, -12.0f}, {{-0.82f, -0.96f}, 160.0f},
                        {{0.82f, -0.96f}, -160.0f}};
    int index = 0;
    for (const Bay& bay : bays) {
      engine::GameObject& point = w.CreateObject("Bay" + std::to_string(index++), &enemy.transform());
      point.transform().localPosition = {bay.at.x, bay.at.y, 0.0f};
      point.transform().SetLocalEulerAngles({0.0f, 0.0f, bay.heading});
      controller.enemyTransforms.emplace_back(&point.transform());
    }
    return enemy;
  };
  t.coin = [](engine::World& w) -> engine::GameObject& {
    auto& coin = Actor(w, "Coin", config::GameObjTags::COIN_TAG, "art/coin.svg", {0.48f, 0.48f}, pickupOrder);
    AddTrigger(coin);
    // Turning about its upright axis, the coin flips like a spun coin.
    auto& spin = coin.AddComponent<session::ObjectRotate>();
    spin.y = true;
    spin.speed = 4.0f;
    coin.AddComponent<session::CoinAttraction>();
    return coin;
  };
  return t;
}

}  // namespace scenes
