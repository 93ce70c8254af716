// The challenge screen's cards: each challenge's goal and level beside its
// reward, read from the store each time the screen opens.

#include <string>

#include "app/DriverFixture.h"
#include "session/GamePlayManager.h"

namespace {

class ChallengeCardsTest : public DriverFixture {
 protected:
  std::string Text(const std::string& field) { return Dump()["texts"]["ChallangeZone." + field]; }
};

TEST_F(ChallengeCardsTest, EachCardShowsItsGoalAndLevelBesideItsReward) {
  struct Card {
    const char* goalField;
    const char* levelField;
    const char* pointsField;
    const char* fresh;
    const char* advanced;  // after the prefs below
  };
  const Card cards[] = {
      {"trialGoal", "trialLevel", "trialPoints", "Survive 10 s", "Survive 20 s"},
      {"counterGoal", "counterLevel", "counterPoints", "Destroy 1 red mine", "Destroy 3 red mines"},
      {"wavesGoal", "wavesLevel", "wavesPoints", "Destroy 5 rockets", "Destroy 15 rockets"},
      {"enamiesGoal", "enamiesLevel", "enamiesPoints", "Destroy 1 mothership", "Destroy 3 motherships"},
  };
  Run("press OnChallangeBtnClicked\nframes 1");
  for (const Card& card : cards) {
    EXPECT_EQ(Text(card.goalField), card.fresh);
    EXPECT_EQ(Text(card.levelField), "LEVEL 1");
    EXPECT_EQ(Text(card.pointsField), "+5");
  }

  // Two wins of each, as the store holds them afterwards.
  Run("press OnBackBtnClicked\nframes 1\n"
      "pref-set TRIAL_TIME_KEY 20\npref-set COUNTER_KEY 3\npref-set WAVES_KEY 15\npref-set ENEMIES_KEY 3\n"
      "pref-set TRIAL_COIN_COUNTER_KEY 3\npref-set COUNTER_COIN_COUNTER_KEY 3\n"
      "pref-set WAVES_COIN_COUNTER_KEY 3\npref-set ENEMIES_COIN_COUNTER_KEY 3\n"
      "press OnChallangeBtnClicked\nframes 1");
  for (const Card& card : cards) {
    EXPECT_EQ(Text(card.goalField), card.advanced);
    EXPECT_EQ(Text(card.levelField), "LEVEL 3");
    EXPECT_EQ(Text(card.pointsField), "+15");
  }
}

// A hand-edited level far up pays the top of the range on the card and on
// the result screen alike, never a wrapped-round negative.
TEST_F(ChallengeCardsTest, AHugeLevelOffersAndPaysTheSameSaturatedReward) {
  Run("pref-set COUNTER_COIN_COUNTER_KEY 500000000\npref-set WAVES_COIN_COUNTER_KEY 429496729\n"
      "press OnChallangeBtnClicked\nframes 1");
  EXPECT_EQ(Text("counterPoints"), "+2147483647");
  EXPECT_EQ(Text("wavesPoints"), "+2147483645");
  Run("press OnCounterBtnClicked\nadvance 0.5");
  session::GamePlayManager::Instance()->SetAndCheckCounterScore();
  Run("advance 3.2");
  nlohmann::json d = Dump();
  ASSERT_EQ(d["texts"]["GameOverAndCompleteZone.gameStatus"], "COMPLETED");
  EXPECT_EQ(d["texts"]["GameOverAndCompleteZone.earnedCoinText"], "+2147483647");
  EXPECT_EQ(d["prefs"]["COIN_KEY"], 2147483647);
}

}  // namespace
