// What the player hears, through the headless driver: each event of a
// flight and of the menus with the effect it starts (the dump's
// audio.played), and the Sound and Music switches: stored, acting at once,
// and still set after a restart.

#include <algorithm>
#include <cstdio>
#include <functional>
#include <fstream>

#include "app/DriverFixture.h"
#include "app/ProgramRun.h"
#include "config/GameObjTags.h"
#include "engine/Button.h"
#include "engine/MathUtil.h"
#include "engine/audio/Audio.h"
#include "scenes/SessionTemplates.h"
#include "session/BigEnemyController.h"
#include "session/GamePlayManager.h"
#include "session/PlayerController.h"
#include "session/RocketEnemyController.h"

namespace {

using config::GameObjTags;
using nlohmann::json;
using session::GamePlayManager;

// Drives the game through text commands and checks which sound effects each event starts, using a
// silent audio front in place of a real device. A table of cases feeds one parameterized test: the
// case's function plays out an event, then the effect names in the dump are counted against the
// case's expectation. Reading the dump also empties the list of played effects, so every look
// covers just what happened since the one before, and setup ends with a look that is thrown away.
// Two further tests cover the switches, first inside one game and then across two runs of the
// program that share a prefs directory.
class SoundTest : public DriverFixture {
 public:
  // The table's events drive the game through these.
  using DriverFixture::Run;
  using DriverFixture::world;
  using DriverFixture::StartQuietFlight;
  using DriverFixture::ClearRockets;

 protected:
  // Audio goes in before the base fixture sets up and comes out after the base has torn down, so
  // the base never works without a front. The closing look discards whatever setup itself started;
  // otherwise it would count towards the first event.
  void SetUp() override {
    // The front is one for the process: each test starts it afresh.
    engine::audio::Audio::Install(std::make_unique<engine::audio::SilentAudio>());
    // The front outlives a test: a window test before this one may have left
    // it unfocused (and so silent).
    engine::audio::Audio::Get().SetFocused(true);
    DriverFixture::SetUp();
    Played();
  }
  void TearDown() override {
    DriverFixture::TearDown();
    engine::audio::Audio::Shutdown();
  }


 public:
  GamePlayManager& Manager() { return *GamePlayManager::Instance(); }
  session::GamePlayZone& Zone() { return *Manager().mZone(); }
  glm::vec3 PlaneAt() { return Zone().player->transform().position(); }

  // The effects started since the last look.
  std::vector<std::string> Played() {
    // Each call takes a whole dump and so uses up the list. A caller that needs two checks on the
    // same event must keep the returned names, as a second call would miss them.
    std::vector<std::string> names;
    json d = Dump();
    for (const auto& name : d["audio"]["played"]) names.push_back(name);
    return names;
  }

  // Builds a rocket from the zone's own template, turned by heading in degrees, tags it and sends
  // it after the plane. The world owns the rocket, so use the reference before running frames in
  // which it may blow up.
  engine::GameObject& Rocket(glm::vec3 at, float heading = 90.0f) {
    engine::GameObject& rocket = world.Instantiate(Zone().rocketEnemyTemplate, at, engine::RotationZ(heading));
    rocket.tag = GameObjTags::ROCKET_ENEMY;
    rocket.GetComponent<session::RocketEnemyController>()->StartMovement(Zone().player->transform(), &Manager(),
                                                                          false, false, false);
    return rocket;
  }
  // Reports the plane's loss straight to the manager, so no rocket has to be steered into it and
  // no contact sound joins in.
  void Crash() {
    Manager().OnPlayerDestroyed(false);
  }
};

// One row of the table. The name becomes part of the test's name, so it must be unique and made of
// letters and digits.
struct EventCase {
  const char* name;
  std::function<void(SoundTest&)> event;
  const char* sound;
  int times;                 // how often it sounds (0: at least once, -1: never)
  const char* notAlso = "";  // an effect that must not sound with it
};

// GoogleTest finds this by its name and argument type, and prints the row's name where it would
// otherwise dump the struct's raw bytes.
void PrintTo(const EventCase& c, std::ostream* out) { *out << c.name; }

// Two rockets meeting in free play: the explosion, and the coin it drops.
void RocketPairMeets(SoundTest& test) {
  test.StartQuietFlight("None");
  // Some 7 units from the plane (5 across, 5 up), so that the rockets, 0.2 apart and with opposite
  // headings, meet each other and not the player.
  glm::vec3 at = test.PlaneAt() + glm::vec3(5.0f, 5.0f, 0.0f);
  test.Rocket(at);
  test.Rocket(at + glm::vec3(0.2f, 0.0f, 0.0f), -90.0f);
  test.Run("frames 3");
}

class SoundEvents : public SoundTest, public ::testing::WithParamInterface<EventCase> {};

TEST_P(SoundEvents, EachEventMakesItsOwnSound) {
  const EventCase& c = GetParam();
  c.event(*this);
  // Taken once, because both checks below must read the same list.
  std::vector<std::string> played = Played();
  auto count = std::count(played.begin(), played.end(), c.sound);
  // A times of 1 wants exactly one; -1 is raised to 0 by max and so wants none; 0 takes the other
  // branch and wants one or more, for launches whose number is not fixed.
  if (c.times)
    EXPECT_EQ(count, std::max(c.times, 0)) << json(played).dump();
  else
    EXPECT_GE(count, 1) << json(played).dump();
  // The default is an empty string, whose first character is the terminator, so rows without a
  // forbidden effect skip this.
  if (*c.notAlso) {
    EXPECT_EQ(std::count(played.begin(), played.end(), c.notAlso), 0) << json(played).dump();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SoundEvents,
    ::testing::Values(
        EventCase{"ButtonTap", [](SoundTest& test) { test.Run("press OnSettingBtnCLicked"); }, "tap", 1},
        // Opening the hangar builds its rows, choosing the stored selections
        // on the player's behalf: only the button the player tapped sounds.
        EventCase{"HangarButtonTapsOnce", [](SoundTest& test) { test.Run("press OnPlaneBtnCLicked"); }, "tap", 1},
        EventCase{"Play", [](SoundTest& test) { test.Run("press OnPlayBtnClicked"); }, "play", 1, "tap"},
        EventCase{"RocketLaunched", [](SoundTest& test) { test.Run("press OnPlayBtnClicked\nadvance 2"); }, "launch", 0},
        EventCase{"BigEnemyLaunches",
                  [](SoundTest& test) {
                    test.StartQuietFlight("Enemies");
                    auto* enemy = test.world.FindComponent<session::BigEnemyController>();
                    // A failed ASSERT leaves just this lambda; the test body still goes on to
                    // count the effects.
                    ASSERT_NE(enemy, nullptr);
                    // Its first bay held just in front of the plane.
                    for (int i = 0; i < 90; ++i) {
                      // The bay's offset from the enemy's centre is subtracted from the wanted
                      // spot, so the bay itself lands 2 units above the plane. With an offset of
                      // (1, 0), the enemy goes to (-1, 2) from the plane. It is worked out anew
                      // each frame because both may have moved.
                      glm::vec3 bay = enemy->enemyTransforms.at(0)->position() - enemy->transform().position();
                      enemy->transform().SetPosition(test.PlaneAt() + glm::vec3(0.0f, 2.0f, 0.0f) - bay);
                      test.Run("frames 1");
                    }
                  },
                  "launch", 0},
        EventCase{"RocketPassesClose",
                  [](SoundTest& test) {
                    test.StartQuietFlight("None");
                    engine::GameObject& rocket = test.Rocket(test.PlaneAt() + glm::vec3(3.5f, 0.0f, 0.0f));
                    config::GameData::Instance().isMovement = false;  // the test moves it
                    // With the fixed 1 unit of height, the distance falls from about 3.6 to 1.6 at
                    // x = 1.2 and grows again: one approach and one departure, which must give a
                    // single whoosh.
                    for (float x : {3.5f, 2.4f, 1.6f, 1.2f, 1.4f, 2.0f, 3.5f}) {
                      rocket.transform().SetPosition(test.PlaneAt() + glm::vec3(x, 1.0f, 0.0f));
                      test.Run("frames 1");
                    }
                  },
                  "whoosh", 1},
        EventCase{"RocketPairExplodesOnce",
                  RocketPairMeets,
                  "explode", 1},
        EventCase{"RocketAndRedRocketExplodeOnce",
                  [](SoundTest& test) {
                    test.StartQuietFlight("None");
                    glm::vec3 at = test.PlaneAt() + glm::vec3(5.0f, 5.0f, 0.0f);
                    test.Rocket(at);
                    // Rocket() has already set the ordinary tag, so the red one is written over it
                    // before any frame runs.
                    test.Rocket(at + glm::vec3(0.2f, 0.0f, 0.0f), -90.0f).tag = GameObjTags::RED_ROCKET_ENEMY;
                    test.Run("frames 3");
                  },
                  "explode", 1},
        EventCase{"KillDropsACoin",
                  RocketPairMeets,
                  "coindrop", 1},
        EventCase{"RocketHitsRedMine",
                  [](SoundTest& test) {
                    test.StartQuietFlight("Counter");
                    glm::vec3 at = test.PlaneAt() + glm::vec3(4.0f, 4.0f, 0.0f);
                    test.world.Instantiate(scenes::RedEnemyTemplate(), at);
                    test.Rocket(at + glm::vec3(0.3f, 0.0f, 0.0f));
                    test.Run("frames 3");
                  },
                  "mine", 1},
        EventCase{"BigEnemyDestroyed",
                  [](SoundTest& test) {
                    // Stored before the flight starts, so that the session begins with it.
                    test.Run("pref-set ENEMIES_KEY 2");
                    test.StartQuietFlight("Enemies");
                    auto* enemy = test.world.FindComponent<session::BigEnemyController>();
                    ASSERT_NE(enemy, nullptr);
                    test.Rocket(enemy->transform().position());
                    test.Run("frames 3");
                  },
                  "bigboom", 1},
        EventCase{"CoinPickedUp",
                  [](SoundTest& test) {
                    test.StartQuietFlight("None");
                    // Placed right on the plane, so the pickup needs no steering.
                    test.world.Instantiate(test.Zone().coinTemplate, test.PlaneAt());
                    test.Run("frames 3");
                  },
                  "coin", 1},
        EventCase{"PlaneCrashes",
                  [](SoundTest& test) {
                    test.StartQuietFlight("None");
                    // No frame runs after this, so the crash must sound within the call itself.
                    test.Crash();
                  },
                  "crash", 1},
        EventCase{"TrailCountdownLastThreeSeconds",
                  [](SoundTest& test) {
                    test.Run("pref-set TRIAL_TIME_KEY 6");
                    test.StartQuietFlight("Trail");
                    // Stops when the flight ends, or after 420 frames at the latest. Rockets are
                    // cleared before every frame so that none cuts the countdown short.
                    for (int i = 0; i < 7 * 60 && config::GameData::Instance().isRotate; ++i) {
                      test.ClearRockets();
                      test.Run("frames 1");
                    }
                  },
                  "tick", 3},
        EventCase{"ChallengeCompleted",
                  [](SoundTest& test) {
                    test.Run("pref-set TRIAL_TIME_KEY 1");
                    test.StartQuietFlight("Trail");
                    // Just past the one second stored above, so the trial runs out with the plane
                    // still flying.
                    test.Run("advance 1.1");
                  },
                  "complete", 1, "crash"},
        EventCase{"ChallengeFailed",
                  [](SoundTest& test) {
                    test.StartQuietFlight("Waves");
                    test.Crash();
                    test.ClearRockets();
                    test.Run("advance 3.1");
                  },
                  "fail", 1},
        EventCase{"NewBestScore",
                  [](SoundTest& test) {
                    test.StartQuietFlight("None");
                    // Credits a kill without staging one, giving the flight a score to set as a
                    // best.
                    test.Manager().OnRocketEnemyDestroyed(test.Zone().player->transform(), false, false);
                    test.ClearRockets();
                    test.Crash();
                    test.Run("advance 3.1");
                  },
                  "newbest", 1, "fail"},
        EventCase{"NoNewBestWithoutABetterScore",
                  [](SoundTest& test) {
                    test.Run("pref-set BEST_SCORE 5");
                    // The flight ends without a kill, so the stored 5 stands.
                    test.StartQuietFlight("None");
                    test.Crash();
                    test.Run("advance 3.1");
                  },
                  "newbest", -1},
        EventCase{"PlaneUnlocked", [](SoundTest& test) { test.Run("pref-set BEST_SCORE 90\npress OnPlaneBtnCLicked"); },
                  "unlock", 1},
        EventCase{"Purchase",
                  [](SoundTest& test) {
                    test.Run("pref-set COIN_KEY 1000\npress OnPlaneBtnCLicked\nframes 1");
                    // Drops the tap made by opening the hangar, which would break the rule that no
                    // tap sounds with the purchase.
                    test.Played();
                    test.Run("press OnBGItenBtnClicked 1");
                  },
                  "buy", 1, "tap"},
        EventCase{"CannotAfford",
                  [](SoundTest& test) { test.Run("press OnPlaneBtnCLicked\nframes 1\npress OnBGItenBtnClicked 1"); }, "denied",
                  1}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(SoundTest, TheSwitchesAreStoredAndActAtOnce) {
  Run("press OnSettingBtnCLicked");
  // This look also uses up the tap from opening the panel; the empty list expected after switching
  // off depends on that.
  json d = Dump();
  EXPECT_TRUE(d["audio"]["sound"]);
  EXPECT_TRUE(d["audio"]["music"]);
  EXPECT_TRUE(d["objects"]["GameOverAndCompleteZone.soundIMG_ON"]);
  EXPECT_TRUE(d["prefs"]["SOUND_KEY"].is_null()) << "opening the panel writes nothing";

  Run("press OnSoundBtnClicked\npress OnMusicBtnClicked");
  d = Dump();
  EXPECT_FALSE(d["audio"]["sound"]);
  EXPECT_FALSE(d["audio"]["music"]);
  EXPECT_EQ(d["prefs"]["SOUND_KEY"], 0);
  EXPECT_EQ(d["prefs"]["MUSIC_KEY"], 0);
  EXPECT_TRUE(d["objects"]["GameOverAndCompleteZone.soundIMG_OFF"]);
  EXPECT_FALSE(d["objects"]["GameOverAndCompleteZone.musicIMG_ON"]);
  EXPECT_EQ(d["audio"]["played"], json::array()) << "switching sound off is silent";

  Run("press OnSoundBtnClicked");
  d = Dump();
  EXPECT_TRUE(d["audio"]["sound"]);
  EXPECT_EQ(d["prefs"]["SOUND_KEY"], 1);
  EXPECT_EQ(d["audio"]["played"], json({"tap"})) << "switching sound on taps back at once";

  // Sound was just switched on, so this press turns it off again, while music is still off from
  // before. The three seconds cover a launch, which the RocketLaunched row hears within two.
  Run("press OnSoundBtnClicked\npress OnHideSettingsBtnClicked\npress OnPlayBtnClicked\nadvance 3");
  EXPECT_TRUE(Played().empty()) << "sound off: not even Play or a launch starts an effect";
}

// Two runs of the real program over one save: the switches survive a
// restart, and a stored value the game cannot read counts as on.
TEST(SoundSwitchRestart, TheSwitchesAreStillSetAfterARestart) {
  // The process id keeps test programs running side by side out of each other's saves.
  auto dir = std::filesystem::temp_directory_path() / ("skydart-sound-restart-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  auto run = [&](const std::string& script) { return LastDump(dir, script); };
  // Leaves sound switched off through the button, and puts a word where the music switch keeps a
  // number.
  run("press OnSettingBtnCLicked\npress OnSoundBtnClicked\npref-set MUSIC_KEY \"loud\"\ndump\n");
  // The second run presses nothing, so what it reports can come only from the save or from
  // defaults.
  json d = run("dump\n");
  EXPECT_FALSE(d["audio"]["sound"]) << "sound stays off";
  EXPECT_TRUE(d["audio"]["music"]) << "an unreadable music switch reads as its default, on";
  EXPECT_EQ(d["audio"]["backend"], "sdl-mixer") << "the driver runs the real mixer on SDL's silent device";
  std::filesystem::remove_all(dir);
}

}  // namespace
