// WATCH on the result screen: the flight just flown, flown again in the
// same game from its record, ends as the flight ended, leaves every saved
// value and kept flight as they were, and Leave ends it early.

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../app/DriverFixture.h"
#include "menus/WatchController.h"
#include "session/FlightRecorder.h"

namespace {


class WatchTest : public DriverFixture {
 protected:
  // A free flight under the autopilot, flown until its result screen is up.
  void FlyToResult() {
    Run("mode None\npress OnPlayBtnClicked\nautopilot on");
    for (int i = 0; i < 600 && !Dump()["screens"]["result"].get<bool>(); ++i) Run("advance 0.5");
    ASSERT_TRUE(Dump()["screens"]["result"].get<bool>());
    Run("autopilot off");
  }
  menus::WatchController& Watch() { return *world.FindComponent<menus::WatchController>(); }
  // Runs frames while the replay plays, a stray finger dragging all the
  // while: the replay steers with the record's input, never the player's.
  void PlayOut(int maxFrames) {
    Run("pointer down 600 300");
    for (int i = 0; i < maxFrames && Watch().Watching(); ++i)
      Run("pointer move " + std::to_string(100 + i % 500) + " 900\nframes 1");
    Run("pointer up\nframes 1");
  }
};

TEST_F(WatchTest, AReplayWatchedEndsAsTheFlightDidAndSavesNothing) {
  FlyToResult();
  const session::FlightRecord flown = *session::FlightRecorder::Get().LastRecord();
  ASSERT_GT(flown.result.coins, 0) << "the flight must have banked coins for the replay to bank them again";
  const auto kept = std::filesystem::path(prefsDir) / "flights" / "best-None.skyflight";
  // The autopilot flew it: it is no one's best, so nothing is kept.
  ASSERT_FALSE(std::filesystem::exists(kept));
  const nlohmann::json before = Dump()["prefs"];
  const nlohmann::json balanceShown = Dump()["texts"]["GamePlayZone.coinText"];
  ASSERT_TRUE(balanceShown.is_string());

  Run("press OnWatchBtnClicked\nframes 2");
  nlohmann::json d = Dump();
  EXPECT_TRUE(d["flight"]["watching"]);
  EXPECT_EQ(d["flight"]["watchSpeed"], 1);
  EXPECT_FALSE(d["screens"]["result"]);
  PlayOut(static_cast<int>(flown.frames.size()) + 600);

  ASSERT_FALSE(Watch().Watching());
  ASSERT_TRUE(Watch().WatchedResult().has_value());
  EXPECT_EQ(Watch().WatchedResult()->stateHash, flown.result.stateHash);
  EXPECT_EQ(*Watch().WatchedResult(), flown.result);
  d = Dump();
  EXPECT_TRUE(d["screens"]["result"]);
  EXPECT_FALSE(d["screens"]["mainMenu"]);
  EXPECT_FALSE(d["flight"]["watching"]);
  EXPECT_EQ(d["prefs"], before);
  EXPECT_EQ(d["texts"]["GamePlayZone.coinText"], balanceShown);
  EXPECT_FALSE(std::filesystem::exists(kept));
  // The last flight is still the one flown: saving it saves that record.
  EXPECT_EQ(session::FlightRecorder::Get().LastRecord()->result, flown.result);
  EXPECT_EQ(session::FlightRecorder::Get().LastRecord()->frames.size(), flown.frames.size());
}

TEST_F(WatchTest, PauseDoubleSpeedAndLeave) {
  FlyToResult();
  const nlohmann::json before = Dump()["prefs"];
  const nlohmann::json session = Dump()["session"];
  const nlohmann::json scoreShown = Dump()["texts"]["GamePlayZone.scoreText"];
  const int flownFrames = static_cast<int>(session::FlightRecorder::Get().LastRecord()->frames.size());
  Run("press OnWatchBtnClicked\nframes 60");
  const auto replayed = [] { return session::FlightRecorder::Get().ReplayedFrames(); };

  Run("press OnWatchPauseBtnClicked\nframes 1");
  const std::size_t paused = replayed();
  Run("frames 30");
  EXPECT_EQ(replayed(), paused);
  EXPECT_EQ(Dump()["flight"]["watchSpeed"], 0);
  Run("press OnWatchPauseBtnClicked\nframes 10");
  EXPECT_EQ(replayed(), paused + 10);

  Run("press OnWatchSpeedBtnClicked\nframes 1");
  const std::size_t fast = replayed();
  Run("frames 10");
  EXPECT_EQ(replayed(), fast + 20);
  EXPECT_EQ(Dump()["flight"]["watchSpeed"], 2);
  ASSERT_LT(static_cast<int>(replayed()), flownFrames);

  Run("press OnWatchLeaveBtnClicked\nframes 2");
  const nlohmann::json d = Dump();
  EXPECT_FALSE(d["flight"]["watching"]);
  EXPECT_TRUE(d["screens"]["result"]);
  EXPECT_FALSE(d["flight"]["recording"]);
  EXPECT_FALSE(Watch().WatchedResult().has_value());
  // Left early, the replay leaves the flight's score and counters shown.
  EXPECT_EQ(d["session"], session);
  EXPECT_EQ(d["texts"]["GamePlayZone.scoreText"], scoreShown);
  EXPECT_EQ(d["prefs"], before);
  EXPECT_EQ(static_cast<int>(session::FlightRecorder::Get().LastRecord()->frames.size()), flownFrames);
}

}  // namespace
