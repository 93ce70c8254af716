// A session's life through the headless driver: start, countdown, game over
// and the result step.

#include <algorithm>

#include "app/DriverFixture.h"
#include "config/GameObjTags.h"
#include "config/PrefsKey.h"
#include "session/GamePlayManager.h"

namespace {

using nlohmann::json;

class SessionTest : public DriverFixture {
 protected:
  // Keeps rockets away so a test decides when the plane is lost.
  void ClearSky() {
    // Three tags are cleared in all: the two here and the red rockets below.
    for (std::string_view tag : {config::GameObjTags::ROCKET_ENEMY, config::GameObjTags::BIG_ENEMY})
      for (auto* o : world.FindGameObjectsWithTag(tag)) world.Destroy(*o);
    for (auto* o : world.FindGameObjectsWithTag(config::GameObjTags::RED_ROCKET_ENEMY)) world.Destroy(*o);
  }
  // Runs one frame at a time, noting the score text whenever it changes.
  std::vector<std::pair<long long, std::string>> Follow(int frames) {
    // Holds one entry per change, not per frame: the frame number at which a text was first seen,
    // and that text. The first frame's text is always recorded.
    std::vector<std::pair<long long, std::string>> seen;
    for (int i = 0; i < frames; ++i) {
      // Clearing comes before each frame, so a rocket spawned in one frame is gone before the next
      // can move it into the plane.
      ClearSky();
      Run("frames 1");
      json d = Dump();
      std::string score = d["texts"]["GamePlayZone.scoreText"];
      if (seen.empty() || seen.back().second != score) seen.emplace_back(d["frame"].get<long long>(), score);
    }
    return seen;
  }
};

TEST_F(SessionTest, SceneStartShowsTheMenuOnlyWithTheRunFlagsDown) {
  json d = Dump();
  EXPECT_TRUE(d["screens"]["mainMenu"]);
  EXPECT_FALSE(d["screens"]["hangar"]);
  EXPECT_FALSE(d["screens"]["result"]);
  EXPECT_FALSE(d["screens"]["challenge"]);
  EXPECT_FALSE(d["isRotate"]);
  EXPECT_FALSE(d["isMovement"]);
  EXPECT_EQ(d["texts"]["GamePlayZone.coinText"], "0");
  EXPECT_TRUE(d["device"]["screenAwake"]);
  // Showing the balance stores it: the first write of a fresh install.
  EXPECT_EQ(d["prefs"]["COIN_KEY"], 0);
}

TEST_F(SessionTest, ThePlaneAppearsOneFramePlusTwoTenthsAfterTheTap) {
  Run("press OnPlayBtnClicked");
  long long tap = Dump()["frame"];
  int frameAppeared = -1;
  // Stops at the first frame that shows the plane. If 30 frames pass without it, frameAppeared
  // stays -1 and the check below fails.
  for (int i = 1; i <= 30 && frameAppeared < 0; ++i) {
    Run("frames 1");
    json d = Dump();
    // Frame 8 lies between the tap and the plane's appearance at frame 13, so steering is seen
    // live while the plane is still hidden.
    if (i == 8) {
      EXPECT_TRUE(d["isRotate"]) << "steering and spawning are live before the plane shows";
    }
    if (d["player"]["active"]) frameAppeared = static_cast<int>(d["frame"].get<long long>() - tap);
  }
  // One frame, then two waits of 0.1 s at 60 frames a second.
  EXPECT_EQ(frameAppeared, 1 + 6 + 6);
  json d = Dump();
  EXPECT_FALSE(d["screens"]["mainMenu"]);
  EXPECT_FLOAT_EQ(d["speeds"]["player"].get<float>(), config::GameData::Instance().planeData[0].playerSpeed);
}

TEST_F(SessionTest, TrailCountsDownCompletesAndRaisesTheGoal) {
  Run("pref-set TRIAL_TIME_KEY 10\nmode Trail\npress OnPlayBtnClicked");
  // Sixteen seconds cover the ten of the countdown and leave enough for the result screen and the
  // level rise after it.
  auto seen = Follow(60 * 16);
  // Starts with the previous countdown's leftover over the goal, then counts.
  ASSERT_GE(seen.size(), 12u);
  EXPECT_EQ(seen[0].second, "0/10");
  // Entry 0 is the leftover text, so the number n sits at index 11 - n: 10 at 1 and 0 at 11, which
  // is why at least 12 entries are needed.
  for (int n = 10; n >= 0; --n) {
    const auto& step = seen[static_cast<std::size_t>(1 + 10 - n)];
    EXPECT_EQ(step.second, std::to_string(n));
    // The entry before 10 is the leftover "0/10", which is not a countdown step, so its spacing is
    // not checked.
    if (n < 10) {
      const auto& before = seen[static_cast<std::size_t>(10 - n)];
      EXPECT_EQ(step.first - before.first, 60) << "one second apart";
    }
  }
  json d = Dump();
  EXPECT_EQ(d["prefs"]["TRIAL_TIME_KEY"], 15);
  EXPECT_EQ(d["prefs"]["TRIAL_COIN_COUNTER_KEY"], 2) << "the level rises after the result screen";
  EXPECT_TRUE(d["screens"]["result"]);
  EXPECT_FALSE(d["isMovement"]);
  EXPECT_TRUE(d["player"]["active"]) << "a completed goal leaves the plane shown";
}

TEST_F(SessionTest, ACrashStopsTheCountdownAndTheResultFollowsThreeSecondsLater) {
  Run("mode Trail\npress OnPlayBtnClicked\nadvance 3");
  ClearSky();
  // Reports the loss directly instead of waiting for a rocket to hit; false marks it as a crash
  // and not a completed goal.
  session::GamePlayManager::Instance()->OnPlayerDestroyed(false);
  json d = Dump();
  EXPECT_FALSE(d["isRotate"]);
  EXPECT_TRUE(d["isMovement"]) << "the scene glides on in slow motion";
  EXPECT_FLOAT_EQ(d["speeds"]["player"].get<float>(), 0.3f);
  EXPECT_FALSE(d["player"]["active"]) << "a crash hides the plane at once";
  std::string timerAtCrash = d["texts"]["GamePlayZone.scoreText"];
  auto log = d["log"];
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const json& l) {
    return l["level"] == "error" && l["text"] == "Game Over|False<False";
  }));
  EXPECT_EQ(d["device"]["vibrations"], 1);

  // The checks bracket the three seconds: no result at 2.9, the result at 3.1.
  Run("advance 2.9");
  EXPECT_FALSE(Dump()["screens"]["result"]);
  EXPECT_EQ(Dump()["device"]["vibrations"], 2) << "the sweep 2 s after game over vibrates too";
  Run("advance 0.2");
  d = Dump();
  EXPECT_TRUE(d["screens"]["result"]);
  EXPECT_FALSE(d["isMovement"]);
  // Ten more seconds would change the text if the countdown were still running.
  Run("advance 10");
  d = Dump();
  EXPECT_EQ(d["texts"]["GamePlayZone.scoreText"], timerAtCrash);
  // Null means the key was never stored, so a crash must not write the goal, even with its old
  // value.
  EXPECT_TRUE(d["prefs"]["TRIAL_TIME_KEY"].is_null()) << "the goal stays at its default of 10";
  EXPECT_TRUE(d["prefs"]["TRIAL_COIN_COUNTER_KEY"].is_null());
}

// The countdown's end says what happened: "SURVIVED" in the middle of the
// screen, gone before the result screen comes; a crash says nothing.
TEST_F(SessionTest, ACompletedCountdownSaysSurvivedBeforeTheResult) {
  // Gives the text only while its object is active, so leftover text in a hidden object counts as
  // nothing shown.
  auto moment = [this] {
    json d = Dump();
    return d["objects"]["MomentText.momentObj"] ? d["texts"]["MomentText.momentText"].get<std::string>() : "";
  };
  // The plane appears 13 frames after the tap, so at 14 the countdown has only just begun.
  Run("pref-set TRIAL_TIME_KEY 2\nmode Trail\npress OnPlayBtnClicked\nframes 14");
  EXPECT_EQ(moment(), "");
  // Two steps of 60 frames take the goal from 2 to 0, with two frames to spare.
  Follow(60 * 2 + 2);
  EXPECT_EQ(moment(), "SURVIVED");
  Run("advance 2.8");
  EXPECT_EQ(moment(), "") << "gone before the result";
  Run("advance 0.3");
  EXPECT_TRUE(Dump()["screens"]["result"]);

  // Completing raised the stored goal from 2 to 7, so this countdown is still running when the
  // crash comes a second or so in.
  Run("press OnReplayBtnClicked\nadvance 1");
  ClearSky();
  session::GamePlayManager::Instance()->OnPlayerDestroyed(false);
  Run("advance 1");
  EXPECT_EQ(moment(), "") << "a crash is no survival";
}

TEST_F(SessionTest, AGoalOfZeroOrLessCompletesAtTheFirstStep) {
  // The stored goal stands as it is, however odd, and moves up by 5.
  for (const auto& [goal, raised] : {std::pair{0, 5}, std::pair{-3, 2}, std::pair{-2147483647 - 1, -2147483643}}) {
    // The lowest int is written as -2147483647 - 1 because 2147483648 does not fit an int; raised
    // by 5 it gives -2147483643.
    Run("pref-set TRIAL_TIME_KEY " + std::to_string(goal) + "\nmode Trail\npress OnPlayBtnClicked\nframes 14");
    json d = Dump();
    EXPECT_FALSE(d["isRotate"]) << goal;
    EXPECT_EQ(d["texts"]["GamePlayZone.scoreText"], std::to_string(goal)) << goal;
    EXPECT_EQ(d["prefs"]["TRIAL_TIME_KEY"], raised) << goal;
    Run("advance 3.2");
    EXPECT_EQ(Dump()["texts"]["GameOverAndCompleteZone.gameStatus"], "COMPLETED") << goal;
    // Returns to the menu so the next goal starts from the same place.
    Run("press OnHomeBtnClicked");
  }
}

TEST_F(SessionTest, EnemiesModeStartsNoRocketsAndPlacesTheGoalsBigEnemies) {
  // At 0.4 s, or 24 frames, the plane has been out for 11 frames, and the big enemies must match
  // the goal of 2.
  Run("pref-set ENEMIES_KEY 2\nmode Enemies\npress OnPlayBtnClicked\nadvance 0.4");
  json d = Dump();
  EXPECT_EQ(d["tags"]["rocket_enemy"], 0);
  EXPECT_EQ(d["tags"]["big_enemy"], 2);
  EXPECT_EQ(d["texts"]["GamePlayZone.scoreText"], "0/2");
}

TEST_F(SessionTest, ReplayZeroesTheCountersButKeepsTheSpawnPoint) {
  Run("press OnPlayBtnClicked\nadvance 2.5");
  // Taken before the crash and compared after the replay, which shows that the spawn point carries
  // over while score and kills return to 0.
  int spawnIndex = Dump()["session"]["enemyPrefebCounter"];
  EXPECT_GE(spawnIndex, 2) << "the opening wave's first rocket, then a skipped point";
  session::GamePlayManager::Instance()->OnPlayerDestroyed(false);
  // Half a second past the three that the result screen takes, so the replay starts from a
  // finished flight.
  Run("advance 3.5");
  // Called directly with no frame run afterwards, so the dump shows what the call itself reset,
  // before any new spawn can move the index.
  session::GamePlayManager::Instance()->OnPlayBtnClicked();
  json d = Dump();
  EXPECT_EQ(d["session"]["sessionScore"], 0);
  EXPECT_EQ(d["session"]["enemyKillCounter"], 0);
  EXPECT_EQ(d["session"]["enemyPrefebCounter"], spawnIndex);
}

}  // namespace
