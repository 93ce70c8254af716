#include "engine/Random.h"

#include <algorithm>

namespace engine {

RandomStream& Random::Simulation() {
  static RandomStream stream(20261223);
  return stream;
}

RandomStream& Random::Cosmetic() {
  static RandomStream stream(0x5EED'C0DEull);
  return stream;
}

void Random::Seed(std::uint64_t seed) {
  Simulation().Seed(seed);
  // A fixed, different stream for the looks, so the same seed also shakes
  // the camera the same way (the camera decides where a touch lands).
  Cosmetic().Seed(seed ^ 0x9E37'79B9'7F4A'7C15ull);
}

float RandomStream::Range(float a, float b) {
  // A whole number in [0, 2^24] scaled into the range reaches both ends.
  constexpr std::uint64_t steps = 1u << 24;
  std::uint64_t k = Next() % (steps + 1);
  float t = static_cast<float>(k) / static_cast<float>(steps);
  return a + (b - a) * t;
}

int RandomStream::RangeInclusive(int a, int b) {
  if (a > b) std::swap(a, b);
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a) + 1;
  // Rejection from the top of the 64-bit range keeps every value equally
  // likely; the loop almost never runs twice.
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  std::uint64_t raw = Next();
  while (raw >= limit) raw = Next();
  return static_cast<int>(static_cast<std::int64_t>(a) + static_cast<std::int64_t>(raw % span));
}

glm::vec3 RandomStream::InsideUnitSphere() {
  for (;;) {
    glm::vec3 p(Range(-1, 1), Range(-1, 1), Range(-1, 1));
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

}  // namespace engine
