#pragma once
// An editable curve: keys of (time, value) with an incoming and an outgoing
// slope each, evaluated as a cubic Hermite spline between neighbouring keys.
// Before the first key the curve holds the first value and after the last key
// the last value, so a tween that runs a little past its end settles exactly
// on its end pose. An infinite slope makes the segment a step that holds the
// left key's value. A curve without keys reads 0.

#include <vector>

namespace engine {

struct Keyframe {
  float time = 0.0f;
  float value = 0.0f;
  float inTangent = 0.0f;   // slope arriving at the key
  float outTangent = 0.0f;  // slope leaving the key
};

class AnimationCurve final {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> keyframes);

  // A straight line from (t0, v0) to (t1, v1).
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  // From (t0, v0) to (t1, v1), flat at both ends.
  static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

  // Keys are kept sorted by time.
  void SetKeys(std::vector<Keyframe> keyframes);
  void AddKey(const Keyframe& key);
  const std::vector<Keyframe>& keys() const { return keyList; }

  float Evaluate(float time) const;

 private:
  std::vector<Keyframe> keyList;
};

}  // namespace engine
