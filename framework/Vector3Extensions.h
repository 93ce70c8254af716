#pragma once
// Small conveniences on 3-vectors: replace one component, or write the vector
// as text for the log.
//
// Kit: no screen of the game uses it today. It is kept, with its tests, for
// scenes to come, so it has no callers outside framework/ and tests/.

#include <string>

#include <glm/glm.hpp>

namespace framework {

class Vector3Extensions final {
 public:
  static glm::vec3 ChangeXTo(glm::vec3 vector, float value);
  static glm::vec3 ChangeYTo(glm::vec3 vector, float value);
  static glm::vec3 ChangeZTo(glm::vec3 vector, float value);
  // "( x,y,z )", each number in the default number format.
  static std::string ConvertToString(const glm::vec3& vector);
};

}  // namespace framework
