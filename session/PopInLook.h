#pragma once
// How a word that pops in over the flight (a challenge's goal, a moment
// such as "SURVIVED") looks at a moment of its life: it overshoots a little
// and settles, holds, then fades while its size drifts.
#include <algorithm>
#include <cmath>

namespace session {

struct PopInLook {
  float alpha = 1.0f;
  float scale = 1.0f;
};

// `age` runs from 0 to pop + hold + fade seconds; `drift` is how far the
// size moves over the fade, as a share of it (above 0 it grows).
inline PopInLook PopInAt(float age, float pop, float hold, float fade, float drift) {
  if (age < pop) {
    const float t = age / pop;
    const float back = 1.0f + 2.2f * std::pow(t - 1.0f, 3.0f) + 1.2f * std::pow(t - 1.0f, 2.0f);
    return {std::min(1.0f, t * 1.6f), 0.7f + 0.3f * back};
  }
  if (age < pop + hold) return {1.0f, 1.0f};
  const float t = (age - pop - hold) / fade;
  return {1.0f - t, 1.0f + drift * t};
}

}  // namespace session
