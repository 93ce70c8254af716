/*
 * Keeps colour keys and alpha keys in two lists sorted by time and reads both through one sampling
 * template, so colour and opacity may differ in their number of keys and times. SetKeys does the
 * sorting that Evaluate relies on.
 */
#include "engine/Gradient.h"

#include <algorithm>

namespace engine {
namespace {

template <class Key, class Value, class Get>
Value Sample(const std::vector<Key>& keys, float t, Value fallback, Get get) {
  if (keys.empty()) return fallback;
  if (t <= keys.front().time) return get(keys.front());
  if (t >= keys.back().time) return get(keys.back());
  // Finds the first key at or after t: between keys at 0.2 and 0.6, t = 0.3 gives u = 0.25.
  for (std::size_t i = 1; i < keys.size(); ++i) {
    if (t <= keys[i].time) {
      const Key& a = keys[i - 1];
      const Key& b = keys[i];
      float span = b.time - a.time;
      float u = span > 0 ? (t - a.time) / span : 1.0f;
      return get(a) + (get(b) - get(a)) * u;
    }
  }
  // A NaN t fails the comparisons above and ends here.
  return get(keys.back());
}

// Supplies the arithmetic Sample needs, which Color lacks.
struct Rgb {
  float r, g, b;
  Rgb operator+(const Rgb& o) const { return {r + o.r, g + o.g, b + o.b}; }
  Rgb operator-(const Rgb& o) const { return {r - o.r, g - o.g, b - o.b}; }
  Rgb operator*(float s) const { return {r * s, g * s, b * s}; }
};

}  // namespace

Gradient::Gradient(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas) {
  SetKeys(std::move(colors), std::move(alphas));
}

void Gradient::SetKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas) {
  colorKeyList = std::move(colors);
  alphaKeyList = std::move(alphas);
  // Stable, so keys sharing a time keep their given order and make a hard step there.
  std::stable_sort(colorKeyList.begin(), colorKeyList.end(), [](auto& a, auto& b) { return a.time < b.time; });
  std::stable_sort(alphaKeyList.begin(), alphaKeyList.end(), [](auto& a, auto& b) { return a.time < b.time; });
}

Color Gradient::Evaluate(float t) const {
  Rgb rgb = Sample(colorKeyList, t, Rgb{1, 1, 1}, [](const GradientColorKey& k) {
    return Rgb{k.color.r, k.color.g, k.color.b};
  });
  float alpha = Sample(alphaKeyList, t, 1.0f, [](const GradientAlphaKey& k) { return k.alpha; });
  return {rgb.r, rgb.g, rgb.b, alpha};
}

}  // namespace engine
