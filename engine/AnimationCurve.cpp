/*
 * Stores keys and samples a cubic curve between them. SetKeys and AddKey both leave the list
 * ordered by time, with keys of equal time in the order they came, and Evaluate's binary search
 * depends on that order.
 */
#include "engine/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace engine {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keyframes) { SetKeys(std::move(keyframes)); }

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  // Equal times get a slope of 0 rather than a division by zero.
  float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
  return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  return AnimationCurve({{t0, v0, 0.0f, 0.0f}, {t1, v1, 0.0f, 0.0f}});
}

void AnimationCurve::SetKeys(std::vector<Keyframe> keyframes) {
  keyList = std::move(keyframes);
  std::stable_sort(keyList.begin(), keyList.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

void AnimationCurve::AddKey(const Keyframe& key) {
  auto at = std::upper_bound(keyList.begin(), keyList.end(), key.time,
                             [](float t, const Keyframe& k) { return t < k.time; });
  keyList.insert(at, key);
}

float AnimationCurve::Evaluate(float time) const {
  if (keyList.empty()) return 0.0f;
  // NaN reads as the start, like any time before the first key.
  if (!(time > keyList.front().time)) return keyList.front().value;
  if (time >= keyList.back().time) return keyList.back().value;
  // The end checks leave time strictly between the first and last key, so right is neither begin
  // nor end.
  auto right = std::upper_bound(keyList.begin(), keyList.end(), time,
                                [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& b = *right;
  const Keyframe& a = *(right - 1);
  float span = b.time - a.time;
  if (span <= 0.0f || !std::isfinite(a.outTangent) || !std::isfinite(b.inTangent)) return a.value;
  float s = (time - a.time) / span;
  float s2 = s * s;
  float s3 = s2 * s;
  float h00 = 2 * s3 - 3 * s2 + 1;
  float h10 = s3 - 2 * s2 + s;
  float h01 = -2 * s3 + 3 * s2;
  float h11 = s3 - s2;
  // Tangents are per unit of time, so span scales them to s: from (0, 0) to (2, 4) with slopes of
  // 2, time 1 gives 0.5 + 2 - 0.5 = 2.
  return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

}  // namespace engine
