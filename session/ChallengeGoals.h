#pragma once
// What each challenge asks of the player, in words, for the goal banner at
// a flight's start and the cards of the challenge screen. Goals and levels
// are read from the store at each call, so the words always match the
// counter in flight ("0/5") and the reward on the card.

#include <string>

#include "config/GameConstants.h"

namespace session {

using ChallengeMode = config::GameConstants::GameMode;

// The stored goal of a challenge (seconds for Trail, a count for the others)
// and its level (1 plus its completions). Free play has neither: 0.
int ChallengeGoal(ChallengeMode mode);
int ChallengeLevel(ChallengeMode mode);
// The coins the next completion pays at the stored level (the card's "+15"
// and the result screen's count); 0 in free play.
int ChallengeReward(ChallengeMode mode);

// The challenge's name as its card and the result screen show it ("WAVES").
const char* ChallengeName(ChallengeMode mode);
// The goal as the player reads it: "Survive 10 s", "Destroy 5 rockets",
// "Destroy 1 red mine", "Destroy 2 motherships". Empty for free play.
std::string ChallengeGoalText(ChallengeMode mode);
// How it is done, in a few words ("Make rockets collide").
const char* ChallengeHowText(ChallengeMode mode);

}  // namespace session
