/*
 * Gives each tagged object a lasting number and birth time, and rebuilds the list of threats and
 * the visible rectangle on each Update. The entries carry over from one call to the next: Update
 * finds the objects by tag, matches them to entries or adds new ones, then drops the entries it
 * did not meet. An object missed by one Update therefore comes back with a new number and age 0.
 */
#include "app/ThreatLedger.h"

#include <algorithm>
#include <array>
#include <utility>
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

// nextId is left alone, so numbers given out before a Clear are not used again.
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
  // The threats of each kind in scene order (the world keeps its tagged
  // objects apart, so this looks at no screen's pieces); they are then
  // listed kind by kind.
  constexpr std::array<std::pair<std::string_view, Kind>, kindCount> kinds{{
      {GameObjTags::ROCKET_ENEMY, Kind::Rocket},
      {GameObjTags::RED_ROCKET_ENEMY, Kind::RedRocket},
      {GameObjTags::RED_ENEMY, Kind::Mine},
      {GameObjTags::BIG_ENEMY, Kind::BigEnemy},
      {GameObjTags::COIN_TAG, Kind::Coin},
  }};
  for (std::size_t k = 0; k < kindCount; ++k) {
    world.FindGameObjectsWithTag(kinds[k].first, found[k]);
    // Objects being removed are dropped here, so their entries stay unseen and are erased below.
    std::erase_if(found[k], [](const engine::GameObject* object) { return object->IsRemoving(); });
  }
  for (std::size_t k = 0; k < kindCount; ++k) {
    const Kind kind = kinds[k].second;
    for (engine::GameObject* object : found[k]) {
      engine::LifeToken token = object->Token();
      // An address may be reused by a later object: the life token tells
      // them apart.
      auto same = [&](const Entry& e) {
        // Neither token ordering before the other means they share one owner, a test that still
        // works on an expired token.
        return e.object == object && !e.token.owner_before(token) && !token.owner_before(e.token);
      };
      auto it = std::find_if(entries.begin(), entries.end(), same);
      if (it == entries.end()) {
        entries.push_back({token, object, nextId++, now, false});
        // push_back may move the entries, so the iterator is taken afresh.
        it = entries.end() - 1;
      }
      it->seen = true;
      const engine::Transform& t = object->transform();
      glm::vec3 right = t.right();
      Threat threat;
      threat.id = it->id;
      threat.kind = kind;
      threat.position = glm::vec2(t.position());
      // A right-hand side pointing straight up, (0, 1), gives 90 degrees.
      threat.heading = std::atan2(right.y, right.x) * engine::Rad2Deg;
      threat.age = static_cast<float>(now - it->born);
      // Other kinds, and rockets without this controller, keep the default of armed.
      if (kind == Kind::Rocket || kind == Kind::RedRocket)
        if (auto* rocket = object->GetComponent<session::RocketEnemyController>()) threat.armed = !rocket->isDisableCollider;
      current.push_back(threat);
    }
  }
  std::erase_if(entries, [](const Entry& e) { return !e.seen; });

  // Without a main camera the rectangle stays all zero.
  visible = {};
  if (engine::Camera* camera = engine::Camera::main()) {
    // The two corners through one inverse, as ScreenToWorldPoint takes them.
    const glm::mat4 toWorld = glm::inverse(camera->WorldToScreenMatrix());
    glm::vec3 a(toWorld * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    glm::vec3 b(toWorld * glm::vec4(static_cast<float>(engine::Screen::width),
                                    static_cast<float>(engine::Screen::height), 0.0f, 1.0f));
    // Sorted because the screen's corners may map in either order: y values of 5 and -5 give
    // bottom -5 and top 5.
    visible = {std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y)};
  }
}

}  // namespace app
