#include "engine/audio/Limiter.h"

#include <algorithm>
#include <cmath>

namespace engine::audio {
namespace {

constexpr double lookaheadSeconds = 0.0015;
constexpr double releaseSeconds = 0.1;

}  // namespace

Limiter::Limiter(int rate, float gain, float top)
    : lookahead(std::max<std::size_t>(2, static_cast<std::size_t>(std::lround(lookaheadSeconds * rate)))),
      masterGain(gain),
      ceiling(top),
      releaseStep(1.0 - std::exp(-1.0 / (releaseSeconds * std::max(rate, 1)))),
      held(lookahead * 2, 0.0f),
      needs(lookahead, 1.0f),
      minQueue(lookahead, 0),
      released(lookahead, 1.0f),
      releasedSum(static_cast<double>(lookahead)) {}

// Why the output never passes the ceiling: the frame let out now entered
// lookahead-1 frames ago. Each of the last `lookahead` window minima covers
// that frame, so each is at most the gain it needs; the release only ever
// lowers them further, and an average of gains that are all small enough
// is small enough.
void Limiter::Process(float* samples, std::size_t frames) {
  for (std::size_t f = 0; f < frames; ++f) {
    float left = samples[2 * f] * masterGain;
    float right = samples[2 * f + 1] * masterGain;
    float peak = std::max(std::abs(left), std::abs(right));
    float need = peak > ceiling ? ceiling / peak : 1.0f;

    std::size_t slot = position % lookahead;
    // The window's minimum need: drop the position leaving the window, then
    // every queued need no smaller than the new one.
    if (queueSize && minQueue[queueFront] + lookahead <= position) {
      queueFront = (queueFront + 1) % lookahead;
      --queueSize;
    }
    while (queueSize && needs[minQueue[(queueFront + queueSize - 1) % lookahead] % lookahead] >= need) --queueSize;
    needs[slot] = need;
    minQueue[(queueFront + queueSize) % lookahead] = position;
    ++queueSize;
    float windowMin = needs[minQueue[queueFront] % lookahead];

    release = std::min(static_cast<double>(windowMin), release + (1.0 - release) * releaseStep);
    if (release > 1.0 - 1e-6) release = 1.0;
    releasedSum += release - released[slot];
    released[slot] = release;
    current = std::min(1.0f, static_cast<float>(releasedSum / static_cast<double>(lookahead)));

    // The oldest held frame goes out; the new one takes its place.
    std::size_t out = (position + 1) % lookahead;
    float heldLeft = held[2 * out], heldRight = held[2 * out + 1];
    held[2 * slot] = left;
    held[2 * slot + 1] = right;
    samples[2 * f] = heldLeft * current;
    samples[2 * f + 1] = heldRight * current;
    ++position;
  }
}

}  // namespace engine::audio
