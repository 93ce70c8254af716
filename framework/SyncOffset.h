#pragma once
// Keeps its object at a fixed offset from a target on the axes it follows.
// The offset is measured each time the object is shown; an axis whose
// direction component is 0 keeps the object's own coordinate.
//
// Kit: no screen of the game uses it today. It is kept, with its tests, for
// scenes to come, so it has no callers outside framework/ and tests/.

#include <glm/glm.hpp>

#include "engine/Object.h"

namespace framework {

class SyncOffset final : public engine::Component {
 public:
  engine::Ref<engine::Transform> target;
  glm::vec3 mOffset{0.0f};
  glm::vec3 direction{1.0f};

  void setDirection(const glm::vec3& mDirection) { direction = mDirection; }
  glm::vec3 getOffset() const { return mOffset; }

  void OnShown() override;
  void OnFrame() override;
};

}  // namespace framework
