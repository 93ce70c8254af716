#include "engine/MathUtil.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

float Wrap360(float degrees) {
  float wrapped = std::fmod(degrees, 360.0f);
  if (wrapped < 0) wrapped += 360.0f;
  // Values within rounding of 360 read as 0, so a full turn compares equal.
  if (wrapped >= 359.9999f) wrapped = 0.0f;
  return wrapped;
}

}  // namespace

glm::quat EulerDegrees(const glm::vec3& degrees) {
  glm::quat qx = glm::angleAxis(degrees.x * Deg2Rad, glm::vec3(1, 0, 0));
  glm::quat qy = glm::angleAxis(degrees.y * Deg2Rad, glm::vec3(0, 1, 0));
  glm::quat qz = glm::angleAxis(degrees.z * Deg2Rad, glm::vec3(0, 0, 1));
  return qy * qx * qz;
}

glm::vec3 ToEulerDegrees(const glm::quat& q) {
  // Inverse of qy * qx * qz: read the rotation matrix.
  glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // m[col][row]
  float sx = -m[2][1];
  sx = std::clamp(sx, -1.0f, 1.0f);
  float x = std::asin(sx);
  float y;
  float z;
  if (std::abs(sx) < 0.99999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: put everything into y.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  return {Wrap360(x * Rad2Deg), Wrap360(y * Rad2Deg), Wrap360(z * Rad2Deg)};
}

glm::quat RotationZ(float degrees) { return glm::angleAxis(degrees * Deg2Rad, glm::vec3(0, 0, 1)); }

glm::quat SlerpClamped(const glm::quat& from, const glm::quat& to, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  glm::quat target = to;
  if (glm::dot(from, to) < 0.0f) target = -to;
  return glm::normalize(glm::slerp(from, target, t));
}

}  // namespace engine
