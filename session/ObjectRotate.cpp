#include "session/ObjectRotate.h"

namespace session {

void ObjectRotate::OnFrame() {
  // The first matching rule sets all three angles: the axes not spun are
  // held at 0 (with all three flags, z is not spun).
  glm::vec3 e = transform().eulerAngles();
  float k = speed;
  if (x && y)
    transform().SetEulerAngles({e.x + k, e.y + k, 0.0f});
  else if (x && z)
    transform().SetEulerAngles({e.x + k, 0.0f, e.z + k});
  else if (y && z)
    transform().SetEulerAngles({0.0f, e.y + k, e.z + k});
  else if (x)
    transform().SetEulerAngles({e.x + k, 0.0f, 0.0f});
  else if (y)
    transform().SetEulerAngles({0.0f, e.y + k, 0.0f});
  else if (z)
    transform().SetEulerAngles({0.0f, 0.0f, e.z + k});
}

}  // namespace session
