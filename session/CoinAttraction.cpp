#include "session/CoinAttraction.h"

#include <algorithm>
#include <cmath>

#include "config/GameData.h"
#include "config/GameObjTags.h"
#include "engine/Random.h"

namespace session {

void CoinAttraction::OnStart() {
  // The direction is drawn only when coins drift, so a game that has them
  // wait draws the same numbers as ever. It is made with a square root
  // rather than a sine and a cosine, which differ in their last bits from
  // one build of the game to another and would part a replay from its
  // flight.
  const config::CoinDropData& drops = config::GameData::Instance().coinDrops;
  const float speed = drops.driftSpeed;
  if (speed <= 0.0f) return;
  if (drops.driftFromPlane) {
    const auto planes = world().FindGameObjectsWithTag(config::GameObjTags::PLAYER_TAG);
    if (!planes.empty()) {
      const glm::vec2 away = glm::vec2(transform().position()) - glm::vec2(planes.front()->transform().position());
      if (glm::length(away) > 0.0f) {
        drift = glm::normalize(away) * speed;
        return;
      }
    }
  }
  const float x = engine::Random::Range(-1.0f, 1.0f);
  const float y = std::sqrt(std::max(0.0f, 1.0f - x * x)) * (engine::Random::Range(0.0f, 1.0f) < 0.5f ? -1.0f : 1.0f);
  drift = glm::vec2(x, y) * speed;
}

void CoinAttraction::OnFrame() {
  const config::CoinAttractionData& pull = config::GameData::Instance().coinAttraction;
  // Only a plane in flight draws coins: none creep into it once it has
  // crashed or before it sets off.
  if (!config::GameData::Instance().isMovement) return;
  // A coin that has stopped counting (an old one fading out) stays put.
  if (gameObject().tag != config::GameObjTags::COIN_TAG) return;
  if (drift != glm::vec2(0.0f)) {
    const glm::vec3 at = transform().position();
    const glm::vec2 moved = glm::vec2(at) + drift * world().time().deltaTime;
    transform().SetPosition({moved.x, moved.y, at.z});
  }
  if (pull.radius <= 0.0f) return;
  if (!plane) {
    const auto planes = world().FindGameObjectsWithTag(config::GameObjTags::PLAYER_TAG);
    if (planes.empty()) return;
    plane = engine::Ref<engine::Transform>(planes.front()->transform());
  }
  if (!plane->gameObject().activeInHierarchy()) return;

  const glm::vec3 at = transform().position();
  const glm::vec2 to = glm::vec2(plane->position()) - glm::vec2(at);
  const float distance = glm::length(to);
  if (distance >= pull.radius || distance <= 0.0f) return;
  drift = glm::vec2(0.0f);
  // From `speed` at the edge of the reach to `maxSpeed` at the plane.
  const float nearness = 1.0f - distance / pull.radius;
  const float speed = pull.speed + (std::max(pull.maxSpeed, pull.speed) - pull.speed) * nearness;
  const float step = std::min(distance, speed * world().time().deltaTime);
  const glm::vec2 moved = glm::vec2(at) + to / distance * step;
  transform().SetPosition({moved.x, moved.y, at.z});
}

}  // namespace session
