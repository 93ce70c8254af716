#pragma once
// The last stage of the game's mix: a master gain, then a look-ahead peak
// limiter, on interleaved stereo floats, so that no pile-up of effects and
// music can ever clip.
//
// The mixer adds its voices in floating point with no ceiling, and this
// brings the sum under `ceiling` before the device turns it into its own
// samples. It looks a millisecond and a half ahead: the gain starts to fall
// that long before a peak arrives, so the peak is lowered smoothly instead
// of being flattened, and it rises back over about a tenth of a second. Mix
// that stays under the ceiling comes out as it went in, only later by the
// look-ahead. Everything is allocated when it is made: processing a buffer
// (on the sound device's thread) allocates nothing.

#include <cstddef>
#include <vector>

namespace engine::audio {

class Limiter final {
 public:
  // `rate` in sample frames a second; `gain` applied to everything first.
  explicit Limiter(int rate, float gain = 1.0f, float ceiling = 0.9f);

  // Limits `frames` stereo frames in place.
  void Process(float* samples, std::size_t frames);

  // The frames a sample is held back (the look-ahead).
  std::size_t delay() const { return lookahead - 1; }
  // The gain that the last processed frame had, 0..1 (for tests).
  float lastGain() const { return current; }

 private:
  std::size_t lookahead;
  float masterGain;
  float ceiling;
  double releaseStep;
  // The frames not yet let out (a ring of `lookahead` stereo frames).
  std::vector<float> held;
  // The gain each held frame needs to stay under the ceiling, kept as a
  // sliding minimum over the look-ahead window (a queue of positions whose
  // needs rise from front to back).
  std::vector<float> needs;
  std::vector<std::size_t> minQueue;
  std::size_t queueFront = 0;
  std::size_t queueSize = 0;
  // The released gains of the window, and their sum: their average is the
  // gain applied, which falls in a straight line ahead of a peak.
  std::vector<double> released;
  double releasedSum;
  double release = 1.0;
  float current = 1.0f;
  std::size_t position = 0;
};

}  // namespace engine::audio
