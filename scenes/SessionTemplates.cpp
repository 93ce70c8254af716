#include "config/GameObjTags.h"
#include "engine/SpriteRenderer.h"
#include "scenes/SceneParts.h"
#include "session/BigEnemyController.h"
#include "session/RocketEnemyController.h"

namespace scenes {
namespace {

engine::GameObject& Sprite(engine::World& world, const char* name, const char* art, glm::vec2 size) {
  engine::GameObject& object = world.CreateObject(name);
  auto& renderer = object.AddComponent<engine::SpriteRenderer>();
  renderer.sprite = {art};
  renderer.size = size;
  return object;
}

}  // namespace

SessionTemplates MakeSessionTemplates() {
  SessionTemplates t;
  t.rocket = [](engine::World& w) -> engine::GameObject& {
    auto& rocket = Sprite(w, "Rocket_Enemy", "art/rocket.svg", {0.4f, 0.8f});
    rocket.tag = config::GameObjTags::ROCKET_ENEMY;
    rocket.AddComponent<session::RocketEnemyController>();
    w.CreateObject("Smoke", &rocket.transform()).tag = config::GameObjTags::ENEMY_SMOKE;
    return rocket;
  };
  t.redRocket = [](engine::World& w) -> engine::GameObject& {
    auto& rocket = Sprite(w, "Red_Rocket_Enemy", "art/red_rocket.svg", {0.48f, 0.88f});
    rocket.tag = config::GameObjTags::RED_ROCKET_ENEMY;
    rocket.AddComponent<session::RocketEnemyController>();
    w.CreateObject("Smoke", &rocket.transform()).tag = config::GameObjTags::ENEMY_SMOKE;
    return rocket;
  };
  t.bigEnemy = [](engine::World& w) -> engine::GameObject& {
    auto& enemy = Sprite(w, "Big_Enemy", "art/big_enemy.svg", {2.6f, 2.6f});
    enemy.tag = config::GameObjTags::BIG_ENEMY;
    enemy.AddComponent<session::BigEnemyController>();
    return enemy;
  };
  t.coin = [](engine::World& w) -> engine::GameObject& {
    auto& coin = Sprite(w, "Coin", "art/coin.svg", {0.48f, 0.48f});
    coin.tag = config::GameObjTags::COIN_TAG;
    return coin;
  };
  return t;
}

}  // namespace scenes
