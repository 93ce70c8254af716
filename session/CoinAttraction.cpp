#include "session/CoinAttraction.h"

#include <algorithm>

#include "config/GameData.h"
#include "config/GameObjTags.h"

namespace session {

void CoinAttraction::OnFrame() {
  const config::CoinAttractionData& pull = config::GameData::Instance().coinAttraction;
  // Only a plane in flight draws coins: none creep into it once it has
  // crashed or before it sets off.
  if (pull.radius <= 0.0f || !config::GameData::Instance().isMovement) return;
  if (!plane) {
    const auto planes = world().FindGameObjectsWithTag(config::GameObjTags::PLAYER_TAG);
    if (planes.empty()) return;
    plane = engine::Ref<engine::Transform>(planes.front()->transform());
  }
  // A coin that has stopped counting (an old one fading out) stays put.
  if (gameObject().tag != config::GameObjTags::COIN_TAG) return;
  if (!plane->gameObject().activeInHierarchy()) return;

  const glm::vec3 at = transform().position();
  const glm::vec2 to = glm::vec2(plane->position()) - glm::vec2(at);
  const float distance = glm::length(to);
  if (distance >= pull.radius || distance <= 0.0f) return;
  // From `speed` at the edge of the reach to `maxSpeed` at the plane.
  const float nearness = 1.0f - distance / pull.radius;
  const float speed = pull.speed + (std::max(pull.maxSpeed, pull.speed) - pull.speed) * nearness;
  const float step = std::min(distance, speed * world().time().deltaTime);
  const glm::vec2 moved = glm::vec2(at) + to / distance * step;
  transform().SetPosition({moved.x, moved.y, at.z});
}

}  // namespace session
