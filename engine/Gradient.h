#pragma once
// A colour gradient over t in [0, 1]: colour keys and alpha keys, evaluated
// separately and linearly between keys (clamped outside the first and last).
// Particle colour-over-lifetime and the colour tweens use it.

#include <vector>

#include "engine/Color.h"

namespace engine {

struct GradientColorKey {
  Color color;
  float time = 0.0f;
};

struct GradientAlphaKey {
  float alpha = 1.0f;
  float time = 0.0f;
};

class Gradient final {
 public:
  Gradient() = default;
  Gradient(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas);
  void SetKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas);
  const std::vector<GradientColorKey>& colorKeys() const { return colorKeyList; }
  const std::vector<GradientAlphaKey>& alphaKeys() const { return alphaKeyList; }
  // No keys at all reads as opaque white.
  Color Evaluate(float t) const;

 private:
  std::vector<GradientColorKey> colorKeyList;
  std::vector<GradientAlphaKey> alphaKeyList;
};

}  // namespace engine
