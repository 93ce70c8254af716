#pragma once
// Integer arithmetic for values a player's progress is made of (the coin
// balance, a reward, a level, a goal): a sum or product that would leave the
// 32-bit range stops at its edge instead of wrapping round, so a balance at
// its top stays at the top and a hand-edited level cannot pay a negative
// reward.

#include <cstdint>
#include <limits>

namespace framework {

constexpr int Saturate(std::int64_t value) {
  constexpr std::int64_t low = std::numeric_limits<int>::min();
  constexpr std::int64_t high = std::numeric_limits<int>::max();
  return static_cast<int>(value < low ? low : value > high ? high : value);
}

constexpr int SaturatingAdd(int a, int b) { return Saturate(static_cast<std::int64_t>(a) + b); }

constexpr int SaturatingMul(int a, int b) { return Saturate(static_cast<std::int64_t>(a) * b); }

}  // namespace framework
