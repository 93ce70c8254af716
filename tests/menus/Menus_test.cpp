// The screens through the headless driver: the main menu on a fresh install,
// the result screen after free play and after a completed challenge (the
// reward, its count-up and the level), the settings switch, sharing, and
// taps that land on a covered button.

#include <algorithm>
#include <cmath>
#include <string>

#include "app/DriverFixture.h"
#include "config/GameObjTags.h"
#include "engine/Button.h"
#include "engine/ui/UiRect.h"
#include "menus/GameOverAndCompleteZone.h"
#include "menus/MainMenuZone.h"
#include "session/FlightCode.h"
#include "session/GamePlayManager.h"

namespace {

using nlohmann::json;

class MenusTest : public DriverFixture {
 protected:
  // Rockets are removed as they come, so only the test ends a session.
  void ClearSky() {
    for (std::string_view tag : {config::GameObjTags::ROCKET_ENEMY, config::GameObjTags::BIG_ENEMY,
                                  config::GameObjTags::RED_ROCKET_ENEMY})
      for (auto* o : world.FindGameObjectsWithTag(tag)) world.Destroy(*o);
  }
  void Advance(double seconds) {
    for (int i = 0; i < static_cast<int>(std::lround(seconds * 60)); ++i) {
      ClearSky();
      Run("frames 1");
    }
  }
  session::GamePlayManager& Manager() { return *session::GamePlayManager::Instance(); }
  // Rocket kills as the rockets report them, far from the plane so their
  // coins are never picked up.
  void Kills(int count) {
    if (!far) {
      far = &world.CreateObject("FarAway");
      far->transform().localPosition = {80, 80, 0};
    }
    for (int i = 0; i < count; ++i) Manager().OnRocketEnemyDestroyed(far->transform(), true, false);
  }
  void Crash() { Manager().OnPlayerDestroyed(false); }
  // From a session's end to the frame its result screen appears.
  json ToResult() {
    Advance(2.9);
    for (int i = 0; i < 30 && !Dump()["screens"]["result"]; ++i) Advance(1.0 / 60);
    json d = Dump();
    EXPECT_TRUE(d["screens"]["result"]);
    return d;
  }
  // A real tap (press and release) at the middle of the active button bound
  // to `handler`, wherever the screens put it.
  void TapOver(const std::string& handler) {
    for (auto* button : world.FindComponents<engine::Button>())
      if (button->IsBoundTo(handler)) {
        glm::vec2 c = button->gameObject().GetComponent<engine::ui::UiRect>()->ScreenRect().center();
        Run("pointer down " + std::to_string(c.x) + " " + std::to_string(1280.0f - c.y) +
            "\nframes 1\npointer up\nframes 1");
        return;
      }
    FAIL() << "no active button bound to " << handler;
  }
  static std::string Text(const json& d, const std::string& field) { return d["texts"][field]; }
  static bool Shown(const json& d, const std::string& field) { return d["objects"][field]; }
  static int Pref(const json& d, const std::string& key) { return d["prefs"][key]; }
  menus::GameOverAndCompleteZone& ResultZone() { return *world.FindComponent<menus::GameOverAndCompleteZone>(true); }

  engine::GameObject* far = nullptr;
};

TEST_F(MenusTest, AFreshInstallShowsTheStarterPlaneOverTheFirstSkyWithNoBadge) {
  json d = Dump();
  EXPECT_TRUE(d["screens"]["mainMenu"]);
  EXPECT_EQ(Text(d, "MainMenuZone.coinsText"), "0");
  EXPECT_FALSE(Shown(d, "MainMenuZone.planeNotificationObj"));
  EXPECT_FALSE(d["screens"]["settings"]);
  auto& zone = *world.FindComponent<menus::MainMenuZone>();
  const config::GameData& data = config::GameData::Instance();
  EXPECT_EQ(zone.planeIMG->sprite, data.planeData[0].gamePaneSprite);
  EXPECT_EQ(zone.bgIMG->texture, data.bgData[0].gameTexture);

  Run("press OnChallangeBtnClicked");
  d = Dump();
  EXPECT_TRUE(d["screens"]["challenge"]);
  EXPECT_TRUE(d["screens"]["mainMenu"]) << "the challenges open over the menu";
  for (const char* label : {"trialPoints", "counterPoints", "wavesPoints", "enamiesPoints"})
    EXPECT_EQ(Text(d, std::string("ChallangeZone.") + label), "+5") << label;
  Run("press OnBackBtnClicked");


  Run("press OnPlaneBtnCLicked");
  EXPECT_TRUE(Dump()["screens"]["hangar"]);
  Run("press OnBackBtnClicked");
  d = Dump();
  EXPECT_FALSE(d["screens"]["hangar"]);
  EXPECT_TRUE(d["screens"]["mainMenu"]);
  EXPECT_FALSE(Shown(d, "MainMenuZone.planeNotificationObj"));
}

TEST_F(MenusTest, FreePlayEndsFailedAndKeepsTheBestScore) {
  struct Case {
    int storedBest;
    int score;
    int best;
  };
  const Case cases[] = {{-1, 3, 3}, {40, 40, 40}, {40, 41, 41}, {41, 7, 41}};
  bool first = true;
  for (const Case& c : cases) {
    if (c.storedBest >= 0) Run("pref-set BEST_SCORE " + std::to_string(c.storedBest));
    // The first session starts from the menu, the others by replay.
    Run(first ? "press OnPlayBtnClicked" : "press OnReplayBtnClicked");
    first = false;
    Advance(0.5);
    Kills(c.score);
    Crash();
    json d = ToResult();
    std::string what = "best " + std::to_string(c.storedBest) + ", score " + std::to_string(c.score);
    EXPECT_EQ(Text(d, "GameOverAndCompleteZone.gameStatus"), "FAILED") << what;
    EXPECT_TRUE(Shown(d, "GameOverAndCompleteZone.bestScoreObj")) << what;
    EXPECT_EQ(Text(d, "GameOverAndCompleteZone.scoreText"), std::to_string(c.score)) << what;
    EXPECT_EQ(Text(d, "GameOverAndCompleteZone.bestScoreText"), std::to_string(c.best)) << what;
    EXPECT_EQ(Pref(d, "BEST_SCORE"), c.best) << what;
    for (const char* hidden : {"challangeObj", "challangeCounterObj", "coinObj", "nextButtonObj"})
      EXPECT_FALSE(Shown(d, std::string("GameOverAndCompleteZone.") + hidden)) << what << ": " << hidden;
    EXPECT_TRUE(Shown(d, "GameOverAndCompleteZone.buttonsObj"));
  }
  // The hangar button lands on the main menu with the hangar over it.
  Run("press OnPlaneBtnClicked");
  json d = Dump();
  EXPECT_TRUE(d["screens"]["mainMenu"]);
  EXPECT_TRUE(d["screens"]["hangar"]);
  EXPECT_FALSE(d["screens"]["result"]);
  Run("press OnBackBtnClicked");
  EXPECT_TRUE(Dump()["screens"]["mainMenu"]);
}

TEST_F(MenusTest, ACompletedChallengePaysFiveTimesItsLevelAndRaisesIt) {
  for (int level : {1, 3}) {
    std::string what = "level " + std::to_string(level);
    if (level != 1) Run("pref-set WAVES_COIN_COUNTER_KEY " + std::to_string(level) + "\npress OnHomeBtnClicked");
    Run("press OnChallangeBtnClicked\npress OnWavesBtnClicked");
    EXPECT_FALSE(Dump()["screens"]["challenge"]) << "the challenge screen hides at once";
    Advance(0.5);
    int goal = Dump()["prefs"].value("WAVES_KEY", 5);
    Kills(goal);
    json d = ToResult();
    int reward = 5 * level;
    int shown = std::stoi(Text(d, "GameOverAndCompleteZone.totalCoinText"));
    EXPECT_EQ(Pref(d, "COIN_KEY"), shown + reward) << what << ": the reward is stored before it is shown";
    EXPECT_EQ(Text(d, "GameOverAndCompleteZone.gameStatus"), "COMPLETED") << what;
    EXPECT_EQ(Text(d, "GameOverAndCompleteZone.challangeText"), "WAVES") << what;
    EXPECT_EQ(Text(d, "GameOverAndCompleteZone.challangeCounterText"), std::to_string(level)) << what;
    EXPECT_EQ(Text(d, "GameOverAndCompleteZone.earnedCoinText"), "+" + std::to_string(reward)) << what;
    EXPECT_EQ(ResultZone().challangeIMG->sprite, ResultZone().waveSprite);
    for (const char* group : {"challangeObj", "challangeCounterObj", "coinObj", "nextButtonObj", "earnedCoinText"})
      EXPECT_TRUE(Shown(d, std::string("GameOverAndCompleteZone.") + group)) << what << ": " << group;
    EXPECT_FALSE(Shown(d, "GameOverAndCompleteZone.bestScoreObj"));
    EXPECT_EQ(Pref(d, "WAVES_COIN_COUNTER_KEY"), level + 1) << what << ": the level rises after the screen is filled";

    // 0.8 s, then one coin every 0.1 s: the label runs down as the
    // balance runs up, and one is left just before the end.
    Advance(0.8 + 0.05);
    d = Dump();
    EXPECT_EQ(Text(d, "GameOverAndCompleteZone.earnedCoinText"), "+" + std::to_string(reward - 1)) << what;
    EXPECT_EQ(Text(d, "GameOverAndCompleteZone.totalCoinText"), std::to_string(Pref(d, "COIN_KEY") - reward + 1))
        << what;
    Advance(0.1 * (reward - 2));
    d = Dump();
    EXPECT_EQ(Text(d, "GameOverAndCompleteZone.totalCoinText"), std::to_string(Pref(d, "COIN_KEY") - 1)) << what;
    EXPECT_EQ(Text(d, "GameOverAndCompleteZone.earnedCoinText"), "+1") << what;
    EXPECT_EQ(Text(d, "GamePlayZone.coinText"), std::to_string(Pref(d, "COIN_KEY") - 1))
        << what << ": the flight's coin counter above the panel counts along";
    Advance(0.1);
    d = Dump();
    EXPECT_EQ(Text(d, "GameOverAndCompleteZone.earnedCoinText"), "+0") << what;
    EXPECT_EQ(Text(d, "GameOverAndCompleteZone.totalCoinText"), std::to_string(Pref(d, "COIN_KEY"))) << what;
    EXPECT_EQ(Text(d, "GamePlayZone.coinText"), std::to_string(Pref(d, "COIN_KEY"))) << what;
  }
  Run("press OnHomeBtnClicked\npress OnChallangeBtnClicked");
  json d = Dump();
  EXPECT_EQ(Text(d, "ChallangeZone.wavesPoints"), "+20");
  EXPECT_EQ(Text(d, "ChallangeZone.trialPoints"), "+5");
}

TEST_F(MenusTest, GoingHomeStopsTheCountUpAndTheMenuShowsTheWholeBalance) {
  Run("press OnChallangeBtnClicked\npress OnWavesBtnClicked");
  Advance(0.5);
  Kills(5);
  ToResult();
  Advance(1.0);
  json d = Dump();
  std::string earned = Text(d, "GameOverAndCompleteZone.earnedCoinText");
  std::string total = Text(d, "GameOverAndCompleteZone.totalCoinText");
  const int toCount = Pref(d, "COIN_KEY") - std::stoi(total);
  EXPECT_LT(toCount, 5) << "counting has begun";
  EXPECT_GT(toCount, 0) << "and not finished";
  Run("press OnHomeBtnClicked");
  Advance(2.0);
  d = Dump();
  EXPECT_EQ(Text(d, "GameOverAndCompleteZone.earnedCoinText"), earned);
  EXPECT_EQ(Text(d, "GameOverAndCompleteZone.totalCoinText"), total);
  EXPECT_EQ(Text(d, "MainMenuZone.coinsText"), std::to_string(Pref(d, "COIN_KEY")));
  EXPECT_GE(Pref(d, "COIN_KEY"), 5);
}

TEST_F(MenusTest, TheVibrationSwitchStoresItsStateAndBuzzesOnlyWhenTurnedOn) {
  Run("press OnSettingBtnCLicked");
  json d = Dump();
  EXPECT_TRUE(d["screens"]["settings"]) << "opened from the main menu while the result screen is hidden";
  EXPECT_TRUE(Shown(d, "GameOverAndCompleteZone.vibrateIMG_ON"));
  EXPECT_FALSE(Shown(d, "GameOverAndCompleteZone.vibrateIMG_OFF"));
  EXPECT_EQ(Pref(d, "VIVBRATE_KEY"), 1) << "opening settings writes the switch as it stands";
  int buzzes = d["device"]["vibrations"];

  Run("press OnVibrateBtnClicked");
  d = Dump();
  EXPECT_EQ(Pref(d, "VIVBRATE_KEY"), 0);
  EXPECT_FALSE(Shown(d, "GameOverAndCompleteZone.vibrateIMG_ON"));
  EXPECT_TRUE(Shown(d, "GameOverAndCompleteZone.vibrateIMG_OFF"));
  EXPECT_EQ(d["device"]["vibrations"], buzzes) << "switching off is silent";

  Run("press OnVibrateBtnClicked");
  d = Dump();
  EXPECT_EQ(Pref(d, "VIVBRATE_KEY"), 1);
  EXPECT_TRUE(Shown(d, "GameOverAndCompleteZone.vibrateIMG_ON"));
  EXPECT_EQ(d["device"]["vibrations"], buzzes + 1) << "switching on buzzes once";

  Run("press OnHideSettingsBtnClicked");
  d = Dump();
  EXPECT_FALSE(d["screens"]["settings"]);
  EXPECT_TRUE(d["screens"]["mainMenu"]);
}

TEST_F(MenusTest, ShareHandsTheStoreLinkToTheShareSheet) {
  Run("press OnPlayBtnClicked");
  Advance(0.5);
  Crash();
  ToResult();
  Run("press OnShareBtnClicked");
  json d = Dump();
  EXPECT_EQ(d["device"]["lastShareTitle"], "Sky Dart ");
  EXPECT_EQ(d["device"]["lastShareText"], "Sky Dart Game Linkhttps://play.skydart.io/store?id=io.skydart.game");
  EXPECT_TRUE(d["screens"]["result"]) << "the screen does not change";
}

TEST_F(MenusTest, ATapOnACoveredButtonDoesNothing) {
  Run("press OnChallangeBtnClicked");
  TapOver("OnPlayBtnClicked");  // the main menu's Play, under the challenge screen
  Advance(0.5);
  json d = Dump();
  EXPECT_TRUE(d["screens"]["challenge"]);
  EXPECT_FALSE(d["isRotate"]) << "no session started";

  TapOver("OnBackBtnClicked");
  EXPECT_FALSE(Dump()["screens"]["challenge"]);

  Run("press OnSettingBtnCLicked");
  TapOver("OnPlayBtnClicked");  // under the settings dialog now
  Advance(0.5);
  EXPECT_FALSE(Dump()["isRotate"]);
  TapOver("OnHideSettingsBtnClicked");
  EXPECT_FALSE(Dump()["screens"]["settings"]);

  // Uncovered, the same tap plays.
  TapOver("OnPlayBtnClicked");
  Advance(0.3);
  d = Dump();
  EXPECT_TRUE(d["isRotate"]);
  EXPECT_FALSE(d["screens"]["mainMenu"]);
}

TEST_F(MenusTest, ASecondTapWhileTheSessionStartsIsIgnored) {
  // Play, then Play again before the menu has gone: one session, so the
  // plane appears one frame and 0.2 s after the first tap.
  Run("press OnPlayBtnClicked\nframes 6\npress OnPlayBtnClicked\nframes 7");
  EXPECT_TRUE(Dump()["player"]["active"]);
  Crash();
  ToResult();
  Run("press OnHomeBtnClicked");

  // A challenge, then Play on the menu that is still showing under it: one
  // opening wave, whose first rocket comes 1.5 s after steering starts.
  Run("press OnChallangeBtnClicked\npress OnWavesBtnClicked\nframes 3\npress OnPlayBtnClicked\nframes 104");
  json d = Dump();
  EXPECT_EQ(d["tags"]["rocket_enemy"], 1);
  EXPECT_EQ(d["mode"], "Waves");
}

// A round button's caption (HOME under its icon) is part of the button: a
// tap on the word, or between the word and the icon, takes the player home.
TEST_F(MenusTest, ARoundButtonTakesATapOnItsCaption) {
  for (bool onTheWord : {true, false}) {
    Run("press OnPlayBtnClicked");
    Advance(0.5);
    Crash();
    ToResult();
    engine::GameObject* home = world.Find("HomeButton");
    ASSERT_TRUE(home);
    engine::GameObject* caption = nullptr;
    for (engine::Transform* child : home->transform().Children())
      if (child->gameObject().name == "Caption") caption = &child->gameObject();
    ASSERT_TRUE(caption);
    const auto face = home->GetComponent<engine::ui::UiRect>()->ScreenRect();
    const auto word = caption->GetComponent<engine::ui::UiRect>()->ScreenRect();
    // The caption's middle, or a point in the gap above it.
    const float gap = (word.y + word.height + face.y) * 0.5f;
    const glm::vec2 at = onTheWord ? word.center() : glm::vec2(word.center().x, gap);
    ASSERT_LT(at.y, face.y) << "the point lies under the icon's face";
    Run("pointer down " + std::to_string(at.x) + " " + std::to_string(1280.0f - at.y) + "\nframes 1\npointer up\nframes 1");
    json d = Dump();
    EXPECT_FALSE(d["screens"]["result"]) << onTheWord;
    EXPECT_TRUE(d["screens"]["mainMenu"]) << onTheWord;
  }
}

}  // namespace

namespace {

// A free-play record that reaches planes' unlock scores (80, 130, 180, 220)
// names them on the result screen with the first one's picture; a score
// that reaches none, or only planes already unlocked, shows no line.
TEST_F(MenusTest, ARecordThatReachesAnUnlockScoreNamesThePlaneOnTheResult) {
  struct Case {
    const char* setUp;
    int score;
    const char* words;  // null: no line
    std::size_t picture;
  };
  const Case cases[] = {
      {"pref-set BEST_SCORE 50", 85, "New plane unlocked: Otter", 1},
      {"pref-set BEST_SCORE 85", 190, "New planes unlocked: Swift, Comet", 2},
      {"pref-set BEST_SCORE 85", 100, nullptr, 0},
      {"pref-set BEST_SCORE 200", 100, nullptr, 0},
      {"pref-set BEST_SCORE 50\npref-set LOCKED_PLANE_KEY \"[false,false,true,true,true]\"", 140,
       "New plane unlocked: Swift", 2},
  };
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.setUp) + ", score " + std::to_string(c.score));
    Run(c.setUp);
    Run(first ? "press OnPlayBtnClicked" : "press OnReplayBtnClicked");
    first = false;
    Advance(0.5);
    Kills(c.score);
    Crash();
    json d = ToResult();
    EXPECT_EQ(Shown(d, "GameOverAndCompleteZone.unlockObj"), c.words != nullptr);
    if (c.words) {
      EXPECT_EQ(Text(d, "GameOverAndCompleteZone.unlockText"), c.words);
      EXPECT_EQ(ResultZone().unlockIMG->sprite, config::GameData::Instance().planeData[c.picture].gamePaneSprite);
    }
    EXPECT_FALSE(d["prefs"].contains("PLANE_NOTIFICATION_INDEX")) << "the hangar unlocks them when it opens";
  }
  // A challenge's result never shows the line.
  Run("press OnHomeBtnClicked\npref-set BEST_SCORE 0\npress OnChallangeBtnClicked\npress OnWavesBtnClicked");
  Advance(0.5);
  Kills(5);
  EXPECT_FALSE(Shown(ToResult(), "GameOverAndCompleteZone.unlockObj"));
}

// Play starts the current mode: after a challenge that is the challenge, and
// the line over Play names it with its level; free play shows no line.
TEST_F(MenusTest, TheLineOverPlayNamesTheChallengeItWillStart) {
  auto line = [this] {
    json d = Dump();
    return Shown(d, "MainMenuZone.playModeObj") ? Text(d, "MainMenuZone.playModeText") : std::string();
  };
  EXPECT_EQ(line(), "") << "a fresh install plays free";
  Run("press OnChallangeBtnClicked\npress OnCounterBtnClicked");
  Advance(0.5);
  Manager().SetAndCheckCounterScore();
  ToResult();
  Run("press OnHomeBtnClicked\nframes 1");
  EXPECT_EQ(line(), "Play starts COUNTER  \xC2\xB7  LEVEL 2");
  Run("press OnChallangeBtnClicked\npress OnBackBtnClicked\nframes 1");
  EXPECT_EQ(line(), "") << "Back on the challenges returns Play to free play";
  Run("pref-set WAVES_COIN_COUNTER_KEY 7\nmode Waves\nframes 1");
  EXPECT_EQ(line(), "Play starts WAVES  \xC2\xB7  LEVEL 7");
  Run("press OnPlayBtnClicked");
  Advance(0.5);
  EXPECT_EQ(Dump()["mode"], "Waves") << "and Play starts just that";
}

}  // namespace

namespace {

// The daily sky: its own best of the day, beside the free-play best, and
// the streak of days flown; an assisted flight counts for neither.
class DailyTest : public MenusTest {
 protected:
  json FlyDaily(const std::string& date, int score) {
    Run("daily " + date);
    Advance(0.5);
    Kills(score);
    Crash();
    // At a gentler speed the result screen comes later.
    for (int i = 0; i < 300 && !Dump()["screens"]["result"]; ++i) Advance(1.0 / 60);
    json d = Dump();
    EXPECT_TRUE(d["screens"]["result"]) << date;
    Run("press OnHomeBtnClicked\nframes 2");
    return d;
  }
  static std::string PrefText(const json& d, const std::string& key) {
    return d["prefs"].contains(key) && d["prefs"][key].is_string() ? d["prefs"][key].get<std::string>() : "";
  }
};

TEST_F(DailyTest, TheStreakGrowsOnTheNextDayAndStartsAgainAfterAGap) {
  struct Case {
    const char* date;
    bool assisted;
    int streak;
    const char* what;
  };
  const Case cases[] = {
      {"2026-12-30", false, 1, "the first day flown"},
      {"2026-12-31", false, 2, "the next day, across a month's end"},
      {"2026-12-31", false, 2, "the same day twice"},
      {"2027-01-01", true, 2, "an assisted flight counts for nothing"},
      {"2027-01-01", false, 3, "the next day, across a year's end"},
      {"2027-01-03", false, 1, "a gap of a day"},
      {"2027-01-04", false, 2, "the next day again"},
  };
  for (const Case& c : cases) {
    Run(std::string("pref-set GENTLE_SPEED_KEY ") + (c.assisted ? "80" : "100"));
    json d = FlyDaily(c.date, 2);
    EXPECT_EQ(Pref(d, "DAILY_STREAK_KEY"), c.streak) << c.what;
    EXPECT_EQ(Text(d, "GameOverAndCompleteZone.gameStatus"), "DAILY SKY") << c.what;
    EXPECT_TRUE(Shown(d, "GameOverAndCompleteZone.dailyObj")) << c.what;
    const std::string line = Text(d, "GameOverAndCompleteZone.dailyText");
    EXPECT_EQ(line, std::string(c.date) + (c.assisted ? "  NOT COUNTED"
                                                     : "  STREAK " + std::to_string(c.streak) +
                                                           (c.streak == 1 ? " DAY" : " DAYS")))
        << c.what;
  }
  // A last day that does not read starts the streak again.
  Run("pref-set DAILY_LAST_KEY \"yesterday\"\npref-set DAILY_STREAK_KEY 9");
  EXPECT_EQ(Pref(FlyDaily("2027-01-05", 1), "DAILY_STREAK_KEY"), 1);
}

TEST_F(DailyTest, TheDaysBestIsKeptApartFromTheFreePlayBest) {
  Run("pref-set BEST_SCORE 5");
  json d = FlyDaily("2026-12-25", 9);
  EXPECT_EQ(Pref(d, "BEST_SCORE"), 5) << "a daily flight leaves the free-play best alone";
  EXPECT_EQ(Pref(d, "DAILY_BEST_KEY"), 9);
  EXPECT_EQ(PrefText(d, "DAILY_DATE_KEY"), "2026-12-25");
  EXPECT_EQ(Text(d, "GameOverAndCompleteZone.bestScoreText"), "9");
  EXPECT_TRUE(Shown(d, "GameOverAndCompleteZone.newBestObj"));

  d = FlyDaily("2026-12-25", 4);
  EXPECT_EQ(Pref(d, "DAILY_BEST_KEY"), 9) << "a lower score the same day keeps the day's best";
  EXPECT_EQ(Text(d, "GameOverAndCompleteZone.bestScoreText"), "9");
  EXPECT_FALSE(Shown(d, "GameOverAndCompleteZone.newBestObj"));

  d = FlyDaily("2026-12-26", 3);
  EXPECT_EQ(Pref(d, "DAILY_BEST_KEY"), 3) << "a new day starts its own best";
  EXPECT_EQ(PrefText(d, "DAILY_DATE_KEY"), "2026-12-26");

  Run("pref-set GENTLE_SPEED_KEY 80");
  d = FlyDaily("2026-12-26", 20);
  EXPECT_EQ(Pref(d, "DAILY_BEST_KEY"), 3) << "an assisted flight is not the day's best";
  EXPECT_FALSE(d["prefs"].contains("ASSISTED_BEST_SCORE")) << "nor the assisted free-play best";
  Run("pref-set GENTLE_SPEED_KEY 100");

  // Free play afterwards is free play again: its own best, its own words.
  Run("press OnPlayBtnClicked");
  Advance(0.5);
  Kills(7);
  Crash();
  d = ToResult();
  EXPECT_EQ(Pref(d, "BEST_SCORE"), 7);
  EXPECT_EQ(Pref(d, "DAILY_BEST_KEY"), 3);
  EXPECT_EQ(Text(d, "GameOverAndCompleteZone.gameStatus"), "FAILED");
  EXPECT_FALSE(Shown(d, "GameOverAndCompleteZone.dailyObj"));
}

TEST_F(DailyTest, ShareNamesTheDayTheScoreAndTheFlightCode) {
  Run("daily 2026-12-25");
  Advance(0.5);
  const std::string code = Dump()["flight"]["code"];
  Kills(6);
  Crash();
  ToResult();
  Run("press OnShareBtnClicked");
  EXPECT_EQ(Dump()["device"]["lastShareText"], "Sky Dart daily 2026-12-25: 6 " + code);
  // Again flies the same day's sky.
  Run("press OnReplayBtnClicked");
  Advance(0.5);
  EXPECT_EQ(Dump()["flight"]["code"], code);
}

TEST_F(DailyTest, TheMainMenuButtonFliesTodaysSkyInFreePlay) {
  Run("mode Waves\npress OnDailyBtnClicked");
  Advance(0.5);
  json d = Dump();
  EXPECT_EQ(d["mode"], "None");
  EXPECT_EQ(d["flight"]["seed"], *session::DailySeed(session::TodayUtc()));
}

}  // namespace
