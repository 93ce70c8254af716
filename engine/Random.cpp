#include "engine/Random.h"

#include <algorithm>

namespace engine {

std::mt19937_64& Random::Engine() {
  static std::mt19937_64 engine(20261223);
  return engine;
}

void Random::Seed(std::uint64_t seed) { Engine().seed(seed); }

float Random::Range(float a, float b) {
  // A whole number in [0, 2^24] scaled into the range reaches both ends.
  constexpr std::uint64_t steps = 1u << 24;
  std::uint64_t k = Engine()() % (steps + 1);
  float t = static_cast<float>(k) / static_cast<float>(steps);
  return a + (b - a) * t;
}

int Random::RangeInclusive(int a, int b) {
  if (a > b) std::swap(a, b);
  std::uniform_int_distribution<int> dist(a, b);
  return dist(Engine());
}

glm::vec3 Random::InsideUnitSphere() {
  for (;;) {
    glm::vec3 p(Range(-1, 1), Range(-1, 1), Range(-1, 1));
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

}  // namespace engine
