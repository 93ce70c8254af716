#include "engine/MathUtil.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/PortableMath.h"

namespace engine {
namespace {

// glm's angleAxis, with our sine and cosine.
glm::quat AngleAxis(float radians, const glm::vec3& axis) {
  const float half = radians * 0.5f;
  return glm::quat(portable::Cos(half), axis * portable::Sin(half));
}

float Wrap360(float degrees) {
  float wrapped = portable::Fmod(degrees, 360.0f);
  if (wrapped < 0) wrapped += 360.0f;
  // Values within rounding of 360 read as 0, so a full turn compares equal.
  if (wrapped >= 359.9999f) wrapped = 0.0f;
  return wrapped;
}

}  // namespace

glm::quat EulerDegrees(const glm::vec3& degrees) {
  glm::quat qx = AngleAxis(degrees.x * Deg2Rad, glm::vec3(1, 0, 0));
  glm::quat qy = AngleAxis(degrees.y * Deg2Rad, glm::vec3(0, 1, 0));
  glm::quat qz = AngleAxis(degrees.z * Deg2Rad, glm::vec3(0, 0, 1));
  return qy * qx * qz;
}

glm::vec3 ToEulerDegrees(const glm::quat& q) {
  // Inverse of qy * qx * qz: read the rotation matrix.
  glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // m[col][row]
  float sx = -m[2][1];
  sx = std::clamp(sx, -1.0f, 1.0f);
  float x = portable::Asin(sx);
  float y;
  float z;
  if (std::abs(sx) < 0.99999f) {
    y = portable::Atan2(m[2][0], m[2][2]);
    z = portable::Atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: put everything into y.
    y = portable::Atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  return {Wrap360(x * Rad2Deg), Wrap360(y * Rad2Deg), Wrap360(z * Rad2Deg)};
}

glm::quat RotationZ(float degrees) { return AngleAxis(degrees * Deg2Rad, glm::vec3(0, 0, 1)); }

glm::quat SlerpClamped(const glm::quat& from, const glm::quat& to, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  glm::quat target = to;
  if (glm::dot(from, to) < 0.0f) target = -to;
  // glm's slerp, step for step, with our arc cosine and sine.
  const float cosTheta = glm::dot(from, target);
  if (cosTheta > 1.0f - std::numeric_limits<float>::epsilon()) {
    return glm::normalize(glm::quat(from.w * (1.0f - t) + target.w * t, from.x * (1.0f - t) + target.x * t,
                                     from.y * (1.0f - t) + target.y * t, from.z * (1.0f - t) + target.z * t));
  }
  const float angle = portable::Acos(cosTheta);
  return glm::normalize((portable::Sin((1.0f - t) * angle) * from + portable::Sin(t * angle) * target) /
                        portable::Sin(angle));
}

}  // namespace engine
