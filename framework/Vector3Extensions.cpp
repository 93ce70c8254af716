/*
 * Takes vectors by value to replace a component, so the caller's own vector stays as it was and
 * the changed copy has to be taken from the return value.
 */
#include "framework/Vector3Extensions.h"

#include "framework/NumberText.h"

namespace framework {

glm::vec3 Vector3Extensions::ChangeXTo(glm::vec3 vector, float value) {
  vector.x = value;
  return vector;
}

glm::vec3 Vector3Extensions::ChangeYTo(glm::vec3 vector, float value) {
  vector.y = value;
  return vector;
}

glm::vec3 Vector3Extensions::ChangeZTo(glm::vec3 vector, float value) {
  vector.z = value;
  return vector;
}

std::string Vector3Extensions::ConvertToString(const glm::vec3& vector) {
  return "( " + DefaultFormat(vector.x) + "," + DefaultFormat(vector.y) + "," + DefaultFormat(vector.z) + " )";
}

}  // namespace framework
