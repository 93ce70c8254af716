#include "engine/FramePacer.h"

#include <utility>

namespace engine::FramePacer {
namespace {

Pacer& Current() {
  static Pacer pacer;
  return pacer;
}

}  // namespace

void Set(Pacer pacer) { Current() = std::move(pacer); }

const std::vector<float>& Times(float tick) {
  static std::vector<float> times;
  times.clear();
  // The pacer may clear itself while it runs: it is called through a copy.
  if (Pacer pacer = Current()) pacer(tick, times);
  if (times.empty()) times.push_back(tick);
  return times;
}

}  // namespace engine::FramePacer
