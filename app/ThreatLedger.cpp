#include "app/ThreatLedger.h"

#include <algorithm>
#include <cmath>

#include "config/GameObjTags.h"
#include "engine/Camera.h"
#include "engine/MathUtil.h"
#include "engine/Screen.h"
#include "engine/World.h"
#include "session/RocketEnemyController.h"

namespace app {

const char* ThreatLedger::KindName(Kind kind) {
  switch (kind) {
    case Kind::Rocket: return "rocket";
    case Kind::RedRocket: return "redRocket";
    case Kind::Mine: return "mine";
    case Kind::BigEnemy: return "bigEnemy";
    case Kind::Coin: return "coin";
  }
  return "rocket";
}

void ThreatLedger::Clear() {
  entries.clear();
  current.clear();
  visible = {};
}

void ThreatLedger::Update(engine::World& world) {
  using config::GameObjTags;
  const double now = world.time().time;
  for (Entry& e : entries) e.seen = false;
  current.clear();
  auto scan = [&](std::string_view tag, Kind kind) {
    world.FindGameObjectsWithTag(tag, found);
    for (engine::GameObject* object : found) {
      if (!object->activeInHierarchy() || object->IsRemoving()) continue;
      engine::LifeToken token = object->Token();
      // An address may be reused by a later object: the life token tells
      // them apart.
      auto same = [&](const Entry& e) {
        return e.object == object && !e.token.owner_before(token) && !token.owner_before(e.token);
      };
      auto it = std::find_if(entries.begin(), entries.end(), same);
      if (it == entries.end()) {
        entries.push_back({token, object, nextId++, now, false});
        it = entries.end() - 1;
      }
      it->seen = true;
      const engine::Transform& t = object->transform();
      glm::vec3 right = t.right();
      Threat threat;
      threat.id = it->id;
      threat.kind = kind;
      threat.position = glm::vec2(t.position());
      threat.heading = std::atan2(right.y, right.x) * engine::Rad2Deg;
      threat.age = static_cast<float>(now - it->born);
      if (auto* rocket = object->GetComponent<session::RocketEnemyController>()) threat.armed = !rocket->isDisableCollider;
      current.push_back(threat);
    }
  };
  scan(GameObjTags::ROCKET_ENEMY, Kind::Rocket);
  scan(GameObjTags::RED_ROCKET_ENEMY, Kind::RedRocket);
  scan(GameObjTags::RED_ENEMY, Kind::Mine);
  scan(GameObjTags::BIG_ENEMY, Kind::BigEnemy);
  scan(GameObjTags::COIN_TAG, Kind::Coin);
  std::erase_if(entries, [](const Entry& e) { return !e.seen; });

  visible = {};
  if (engine::Camera* camera = engine::Camera::main()) {
    glm::vec3 a = camera->ScreenToWorldPoint({0.0f, 0.0f, 0.0f});
    glm::vec3 b = camera->ScreenToWorldPoint(
        {static_cast<float>(engine::Screen::width), static_cast<float>(engine::Screen::height), 0.0f});
    visible = {std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y)};
  }
}

}  // namespace app
