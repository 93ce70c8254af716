#pragma once
// The one seedable uniform random source. Both bounds of a range are
// included, and either bound may be the larger, so a seed and an input script
// replay a session exactly.

#include <cstdint>
#include <random>

#include <glm/glm.hpp>

namespace engine {

class Random final {
 public:
  static void Seed(std::uint64_t seed);
  // Uniform in [min(a, b), max(a, b)], both included.
  static float Range(float a, float b);
  // Uniform whole number in [a, b], both included.
  static int RangeInclusive(int a, int b);
  // A point inside the unit sphere.
  static glm::vec3 InsideUnitSphere();
  static float Value() { return Range(0.0f, 1.0f); }

 private:
  static std::mt19937_64& Engine();
};

}  // namespace engine
