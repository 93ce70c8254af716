#pragma once
// The seedable uniform random sources. Both bounds of a range are included,
// and either bound may be the larger, so a seed and an input script replay a
// session exactly.
//
// The simulation draws from one stream (Random's static operations), which
// every flight reseeds from its own seed; looks and sounds (camera shake,
// particles, confetti) draw from streams of their own, so a cosmetic change
// never moves a rocket. Ranges are mapped from the generator's raw 64-bit
// output by our own arithmetic rather than the standard library's
// distributions, whose mapping differs from one library to the next: the
// same seed gives the same draws on every build.

#include <cstdint>
#include <random>

#include <glm/glm.hpp>

namespace engine {

class RandomStream final {
 public:
  explicit RandomStream(std::uint64_t seed) : engine(seed) {}
  void Seed(std::uint64_t seed) { engine.seed(seed); }
  // The raw 64-bit output.
  std::uint64_t Next() { return engine(); }
  // Uniform in [min(a, b), max(a, b)], both included.
  float Range(float a, float b);
  // Uniform whole number in [min(a, b), max(a, b)], both included, unbiased.
  int RangeInclusive(int a, int b);
  // A point inside the unit sphere.
  glm::vec3 InsideUnitSphere();

 private:
  std::mt19937_64 engine;
};

class Random final {
 public:
  static void Seed(std::uint64_t seed);
  static float Range(float a, float b) { return Simulation().Range(a, b); }
  static int RangeInclusive(int a, int b) { return Simulation().RangeInclusive(a, b); }
  static glm::vec3 InsideUnitSphere() { return Simulation().InsideUnitSphere(); }
  static float Value() { return Range(0.0f, 1.0f); }

  // The stream a flight's rules draw from.
  static RandomStream& Simulation();
  // Looks only: camera shake and the like. Reseeded with the simulation.
  static RandomStream& Cosmetic();
};

}  // namespace engine
