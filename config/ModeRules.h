#pragma once
// What each session mode keeps in the store: the goal it counts towards, how
// far that goal moves once it is reached, the challenge level that a
// completed session raises, and the coins a completion pays for each level.
// Free play has neither goal nor level and pays nothing.
//
// The flight scores by these rows, the goal banner and the challenge cards
// word them, and the result screen shows the level and pays the reward, so
// they all read the same keys and the same reward from this one table.

#include <iterator>

#include "config/GameConstants.h"
#include "config/PrefsKey.h"
#include "framework/Saturating.h"

namespace config {

struct ModeRules {
  GameConstants::GameMode mode;
  const char* goalKey;  // null in free play
  int goalStep;
  const char* levelKey;  // null in free play
  int rewardPerLevel;    // coins a completion pays for each level
};

inline constexpr ModeRules modeRules[] = {
    {GameConstants::GameMode::Trail, PrefsKey::TRIAL_TIME_KEY, 5, PrefsKey::TRIAL_COIN_COUNTER_KEY, 5},
    {GameConstants::GameMode::Counter, PrefsKey::COUNTER_KEY, 1, PrefsKey::COUNTER_COIN_COUNTER_KEY, 5},
    {GameConstants::GameMode::Waves, PrefsKey::WAVES_KEY, 5, PrefsKey::WAVES_COIN_COUNTER_KEY, 5},
    {GameConstants::GameMode::Enemies, PrefsKey::ENEMIES_KEY, 1, PrefsKey::ENEMIES_COIN_COUNTER_KEY, 5},
    {GameConstants::GameMode::None, nullptr, 0, nullptr, 0},
};

// The row of a mode. A value outside the enumeration reads as free play.
constexpr const ModeRules& RulesOf(GameConstants::GameMode mode) {
  for (const ModeRules& rules : modeRules)
    if (rules.mode == mode) return rules;
  return modeRules[std::size(modeRules) - 1];
}

// The coins a completion at a level pays. A level high enough to leave the
// 32-bit range pays the top of it, never a wrapped-round negative.
constexpr int RewardAt(const ModeRules& rules, int level) {
  return framework::SaturatingMul(level, rules.rewardPerLevel);
}

static_assert(modeRules[std::size(modeRules) - 1].mode == GameConstants::GameMode::None,
              "the fallback row is free play");

}  // namespace config
