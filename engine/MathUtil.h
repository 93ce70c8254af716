#pragma once
// Small math helpers on glm: Euler angles in degrees (applied z, then x, then
// y, so that a rotation about z alone reads back as (0, 0, z)), and the
// conversions the game's rules write out by hand.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

inline constexpr float Rad2Deg = 57.29578f;
inline constexpr float Deg2Rad = 1.0f / 57.29578f;

// Rotation from Euler angles in degrees.
glm::quat EulerDegrees(const glm::vec3& degrees);
inline glm::quat EulerDegrees(float x, float y, float z) { return EulerDegrees(glm::vec3(x, y, z)); }
// Euler angles in degrees, each in [0, 360).
glm::vec3 ToEulerDegrees(const glm::quat& rotation);

// A rotation of `degrees` about the z axis.
glm::quat RotationZ(float degrees);

// Spherical interpolation with the factor clamped to [0, 1], taking the
// shorter way round.
glm::quat SlerpClamped(const glm::quat& from, const glm::quat& to, float t);

}  // namespace engine
