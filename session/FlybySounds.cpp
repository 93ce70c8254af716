/*
 * Plays a whoosh as a rocket passes the plane, found by comparing each rocket's distance with the
 * one stored on the last frame that measured it.
 */
#include "session/FlybySounds.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "config/GameData.h"
#include "config/GameObjTags.h"
#include "engine/World.h"
#include "session/GamePlayManager.h"
#include "session/PlayerController.h"
#include "session/Sounds.h"

namespace session {

void FlybySounds::OnFrame() {
  // Runs before the early returns, so entries whose rocket is gone are dropped even while no
  // flight is measured.
  std::erase_if(tracked, [](const Tracked& t) { return !t.rocket; });
  GamePlayManager* manager = GamePlayManager::Instance();
  if (!config::GameData::Instance().isRotate || !manager || !manager->mZone()->player) return;
  engine::Transform& plane = manager->mZone()->player->transform();
  if (!plane.gameObject().activeInHierarchy()) return;
  glm::vec2 at(plane.position());
  // The list of rockets is kept, so a frame allocates nothing.
  for (std::string_view tag : {config::GameObjTags::ROCKET_ENEMY, config::GameObjTags::RED_ROCKET_ENEMY}) {
    world().FindGameObjectsWithTag(tag, rockets);
    for (engine::GameObject* rocket : rockets) {
      if (rocket->IsRemoving()) continue;
      float distance = glm::distance(at, glm::vec2(rocket->transform().position()));
      auto found = std::find_if(tracked.begin(), tracked.end(), [rocket](const Tracked& t) { return t.rocket.get() == rocket; });
      if (found == tracked.end()) {
        // A first sighting has no earlier distance to compare, so it can't sound yet.
        tracked.push_back({rocket, distance, false, true});
        continue;
      }
      Tracked& t = *found;
      if (distance > rearmRange) t.armed = true;
      bool closing = distance < t.lastDistance;
      // With distances 5, 3, 4, the pass shows at 4, and the nearest, 3, is what must be under
      // closeRange.
      if (t.armed && t.closing && !closing && t.lastDistance < closeRange) {
        Sounds::PlayAt(Sounds::Whoosh, rocket->transform().position());
        // Stays silent until the rocket has been beyond rearmRange, so wobbling nearby doesn't
        // repeat the sound.
        t.armed = false;
      }
      t.closing = closing;
      t.lastDistance = distance;
    }
  }
}

}  // namespace session
