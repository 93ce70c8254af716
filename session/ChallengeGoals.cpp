/*
 * Turns a challenge mode into the numbers and words shown to the player. The mode's rules name the
 * preference keys under which its goal and level are stored; the reward is worked out from the
 * same rules and the stored level, and the goal text is built around the stored goal. Nothing is
 * kept between calls, so a change in the store shows at the next one.
 */
#include "session/ChallengeGoals.h"

#include "config/GameData.h"
#include "config/ModeRules.h"
#include "config/PrefsKey.h"

namespace session {

using config::PrefsKey;

namespace {

std::string Count(int n, const char* one, const char* many) {
  // Just 1 takes the singular: 1 gives "1 rocket", while 0 and 5 give "0 rockets" and "5 rockets".
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

int ChallengeGoal(ChallengeMode mode) {
  // Rules without a goal key mean the mode has no stored goal, so null gives 0 and the store is
  // not asked.
  const char* key = config::RulesOf(mode).goalKey;
  return key ? PrefsKey::GetInt(key) : 0;
}

int ChallengeLevel(ChallengeMode mode) {
  const char* key = config::RulesOf(mode).levelKey;
  return key ? PrefsKey::GetInt(key) : 0;
}

int ChallengeReward(ChallengeMode mode) { return config::RewardAt(config::RulesOf(mode), ChallengeLevel(mode)); }

const char* ChallengeName(ChallengeMode mode) {
  switch (mode) {
    case ChallengeMode::Trail: return "TRIAL";
    case ChallengeMode::Counter: return "COUNTER";
    case ChallengeMode::Waves: return "WAVES";
    case ChallengeMode::Enemies: return "ENEMIES";
    // Leaving out a default label lets a compiler warn when a newly added mode has no case here.
    case ChallengeMode::None: break;
  }
  return "";
}

std::string ChallengeGoalText(ChallengeMode mode) {
  const int goal = ChallengeGoal(mode);
  switch (mode) {
    case ChallengeMode::Trail: return "Survive " + std::to_string(goal) + " s";
    // Red rockets leave red mines behind; a rocket flying into one blows it up.
    case ChallengeMode::Counter: return "Destroy " + Count(goal, "red mine", "red mines");
    // Each rocket that meets another counts, so one collision makes two.
    case ChallengeMode::Waves: return "Destroy " + Count(goal, "rocket", "rockets");
    case ChallengeMode::Enemies: return "Destroy " + Count(goal, "mothership", "motherships");
    case ChallengeMode::None: break;
  }
  return "";
}

const char* ChallengeHowText(ChallengeMode mode) {
  switch (mode) {
    // With a threat of its own, Trail sends more rockets as it runs.
    case ChallengeMode::Trail:
      return config::GameData::Instance().trailThreat.stepSeconds > 0.0f ? "Dodge every rocket: more come as the clock runs"
                                                                         : "Dodge every rocket";
    case ChallengeMode::Counter: return "A rocket hitting a red rocket lays a mine: lure rockets into mines, never touch one";
    case ChallengeMode::Waves: return "Make rockets collide";
    case ChallengeMode::Enemies: return "Fly close to make them launch, then lure their rockets back into them";
    case ChallengeMode::None: break;
  }
  return "";
}

}  // namespace session
