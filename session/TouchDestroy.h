#pragma once
// Removes its object a while after a solid (not trigger) 3-D collision with
// an object of a given tag. The game flies in 2-D and has no solid 3-D
// collisions; OnSolidCollision is the entry such a collision would call.
// Trigger contacts (2-D or 3-D) never count.

#include <string>

#include "engine/Object.h"

namespace session {

class TouchDestroy final : public engine::Component {
 public:
  std::string destroyerTag;  // empty: never removed
  float delayTime = 0.0f;

  // A solid collision with `other` began.
  void OnSolidCollision(engine::GameObject& other);
  void destroyObject();
};

}  // namespace session
