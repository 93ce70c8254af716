// The flights panel and the flights that play from the main menu: a code
// typed or pasted flies its sky (a bad one says why and flies nothing), the
// kept best flights play from their rows (an older version's is refused),
// a dropped record plays and then offers its sky, and attract mode plays
// the best free flight behind the idle menu until the first input. None of
// it changes a saved value.

#include <filesystem>
#include <fstream>

#include "../app/DriverFixture.h"
#include "engine/audio/Audio.h"
#include "menus/AttractMode.h"
#include "menus/FlightsManager.h"
#include "menus/WatchController.h"
#include "session/FlightCode.h"
#include "session/FlightRecorder.h"

namespace {

namespace fs = std::filesystem;
using session::FlightRecorder;

class FlightsTest : public DriverFixture {
 protected:
  // Free play flown by no one (the plane flies straight into the rockets):
  // a flight of the player's own, so it is kept as the best.
  void FlyAloneToMenu() {
    Run("mode None\npress OnPlayBtnClicked");
    for (int i = 0; i < 400 && !Dump()["screens"]["result"].get<bool>(); ++i) Run("advance 0.5");
    ASSERT_TRUE(Dump()["screens"]["result"].get<bool>());
    Run("press OnHomeBtnClicked\nframes 2");
  }
  menus::FlightsManager& Panel() { return *world.FindComponent<menus::FlightsManager>(true); }
  menus::WatchController& Watch() { return *world.FindComponent<menus::WatchController>(); }
  fs::path Kept(config::GameConstants::GameMode mode) { return menus::KeptFlightFile(mode); }
  void PlayOut() {
    for (int i = 0; i < 20000 && Watch().Watching(); ++i) Run("frames 5");
    Run("frames 2");
  }
};

TEST_F(FlightsTest, ACodeTypedOrPastedFliesItsSkyAndABadOneSaysWhy) {
  session::FlightSetup sky;
  sky.seed = 123456789;
  sky.mode = config::GameConstants::GameMode::Waves;
  sky.spawnPoint = 3;
  const std::string code = session::EncodeFlightCode(sky);
  Run("press OnFlightsBtnClicked\nframes 1");
  ASSERT_TRUE(Dump()["flightsPanel"]);
  EXPECT_TRUE(world.input().TextWanted());

  // Letters type rather than act: R would replay, P pause, D turn.
  struct Case {
    const char* typed;
    int erased;
    const char* entry;
    const char* says;
  } cases[] = {
      {"1g000  -0", 0, "1G000 0", nullptr},
      {"1g0#0", 0, "1G0", nullptr},  // the driver ends the line at '#'
      {"rpd?!", 1, "RP", nullptr},
      {"ab", 0, "AB", "14 characters"},
  };
  for (const Case& c : cases) {
    Run("press OnClearCodeBtnClicked\ntype " + std::string(c.typed) + "\nframes 1");
    if (c.erased > 0) Run("erase " + std::to_string(c.erased) + "\nframes 1");
    EXPECT_EQ(Panel().Entry(), c.entry) << c.typed;
    if (c.says) {
      Run("press OnFlyCodeBtnClicked\nframes 1");
      EXPECT_NE(Panel().Message().find(c.says), std::string::npos) << Panel().Message();
      EXPECT_FALSE(FlightRecorder::Get().Recording());
    }
  }
  // One character mistyped: the check character catches it.
  std::string mistyped = code;
  mistyped[2] = mistyped[2] == '7' ? '8' : '7';
  Run("press OnClearCodeBtnClicked\ntype " + mistyped + "\nframes 1\nkey enter\nframes 2");
  EXPECT_NE(Panel().Message().find("mistyped"), std::string::npos) << Panel().Message();
  EXPECT_FALSE(FlightRecorder::Get().Recording());

  // A paste brings the share's words around the code; the code flies.
  auto& device = dynamic_cast<engine::QuietDevice&>(engine::Device::Get());
  device.clipboard = "Sky Dart: 12 \xE2\x80\x94 fly my sky: " + code + "\n";
  Run("press OnPasteCodeBtnClicked\nframes 1");
  std::string error;
  auto pasted = session::DecodeFlightCode(Panel().Entry(), error);
  ASSERT_TRUE(pasted) << Panel().Entry() << ": " << error;
  EXPECT_EQ(pasted->setup.seed, sky.seed);
  const nlohmann::json prefs = Dump()["prefs"];
  Run("press OnFlyCodeBtnClicked\nframes 2");
  EXPECT_FALSE(Dump()["flightsPanel"]);
  EXPECT_FALSE(world.input().TextWanted());
  ASSERT_TRUE(FlightRecorder::Get().Recording());
  EXPECT_EQ(FlightRecorder::Get().CurrentSetup().seed, sky.seed);
  EXPECT_EQ(FlightRecorder::Get().CurrentSetup().mode, sky.mode);
  EXPECT_EQ(FlightRecorder::Get().CurrentSetup().spawnPoint, sky.spawnPoint);
}

TEST_F(FlightsTest, AKeptBestPlaysFromItsRowAndAnOlderVersionsIsRefused) {
  FlyAloneToMenu();
  const fs::path best = Kept(config::GameConstants::GameMode::None);
  ASSERT_TRUE(fs::exists(best));
  const session::FlightRecord flown = *FlightRecorder::Get().LastRecord();
  // A Trail flight kept by an older game.
  session::FlightRecord old = flown;
  old.simulationVersion = session::SimulationVersion - 1;
  old.setup.mode = config::GameConstants::GameMode::Trail;
  const auto bytes = session::EncodeRecord(old);
  std::ofstream(Kept(old.setup.mode), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

  Run("press OnFlightsBtnClicked\nframes 1");
  EXPECT_NE(Panel().keptTexts[0]->text.find("WATCH"), std::string::npos) << Panel().keptTexts[0]->text;
  EXPECT_NE(Panel().keptTexts[1]->text.find("made with an older version"), std::string::npos);
  EXPECT_NE(Panel().keptTexts[2]->text.find("no flight yet"), std::string::npos);
  Run("press OnWatchKeptBtnClicked 1\nframes 2");
  EXPECT_NE(Panel().Message().find("older version"), std::string::npos) << Panel().Message();
  EXPECT_FALSE(Watch().Watching());

  const nlohmann::json prefs = Dump()["prefs"];
  Run("press OnWatchKeptBtnClicked 0\nframes 2");
  ASSERT_TRUE(Watch().Watching());
  EXPECT_FALSE(Dump()["flightsPanel"]);
  PlayOut();
  ASSERT_TRUE(Watch().WatchedResult().has_value());
  EXPECT_EQ(*Watch().WatchedResult(), flown.result);
  nlohmann::json d = Dump();
  EXPECT_TRUE(d["screens"]["mainMenu"]);
  EXPECT_FALSE(d["screens"]["result"]);
  EXPECT_EQ(d["prefs"], prefs);
  EXPECT_EQ(FlightRecorder::Get().LastRecord()->frames.size(), flown.frames.size());
}

TEST_F(FlightsTest, ADroppedRecordPlaysThenOffersItsSkyAndADamagedOneSaysWhy) {
  FlyAloneToMenu();
  const fs::path good = prefsDir / "friend.skyflight";
  const fs::path bad = prefsDir / "cut.skyflight";
  Run("record save " + good.string());
  fs::copy_file(good, bad);
  fs::resize_file(bad, fs::file_size(bad) - 3);

  Run("drop " + bad.string() + "\nframes 2");
  EXPECT_TRUE(Dump()["flightsPanel"]);
  EXPECT_NE(Panel().Message().find("cut.skyflight is damaged"), std::string::npos) << Panel().Message();
  EXPECT_FALSE(Watch().Watching());
  Run("press OnBackBtnClicked\nframes 1");

  const std::string code = session::EncodeFlightCode(FlightRecorder::Get().LastRecord()->setup);
  Run("drop " + good.string() + "\nframes 2");
  ASSERT_TRUE(Watch().Watching());
  PlayOut();
  EXPECT_TRUE(Dump()["flightsPanel"]);
  std::string error;
  auto offered = session::DecodeFlightCode(Panel().Entry(), error);
  ASSERT_TRUE(offered) << Panel().Entry() << ": " << error;
  EXPECT_EQ(session::EncodeFlightCode(offered->setup), code);
}

// Only flights the player flew alone are kept: a daily sky at a gentler
// speed keeps no record, the same sky at full speed does.
TEST_F(FlightsTest, AnAssistedDailyFlightKeepsNoRecord) {
  const fs::path kept = prefsDir / "flights" / "daily-2026-12-25.skyflight";
  for (int pace : {80, 100}) {
    Run("pref-set GENTLE_SPEED_KEY " + std::to_string(pace) + "\ndaily 2026-12-25");
    for (int i = 0; i < 400 && !Dump()["screens"]["result"].get<bool>(); ++i) Run("advance 0.5");
    ASSERT_TRUE(Dump()["screens"]["result"].get<bool>());
    EXPECT_EQ(fs::exists(kept), pace == 100) << pace;
    Run("press OnHomeBtnClicked\nframes 2");
  }
}

// In a browser, Share carries a link that plays the flight; elsewhere the
// share is as it was.
TEST_F(FlightsTest, ABrowsersShareCarriesALinkToTheFlight) {
  auto& device = dynamic_cast<engine::QuietDevice&>(engine::Device::Get());
  Run("mode None\npress OnPlayBtnClicked");
  for (int i = 0; i < 400 && !Dump()["screens"]["result"].get<bool>(); ++i) Run("advance 0.5");
  Run("press OnShareBtnClicked");
  EXPECT_EQ(device.lastShareText.find("#flight="), std::string::npos) << device.lastShareText;
  device.pageAddress = "https://example.org/skydart/index.html";
  Run("press OnShareBtnClicked");
  const std::string fragment = session::RecordLinkFragment(*FlightRecorder::Get().LastRecord());
  EXPECT_NE(device.lastShareText.find("\nWatch it: https://example.org/skydart/index.html#flight=" + fragment),
            std::string::npos)
      << device.lastShareText.substr(0, 200);
}

TEST_F(FlightsTest, AttractPlaysTheBestBehindTheIdleMenuUntilAnyInput) {
  // With nothing kept there is nothing to show.
  Run("advance " + std::to_string(menus::AttractMode::idleSeconds + 2));
  EXPECT_FALSE(Watch().Attracting());

  FlyAloneToMenu();
  // Not behind the settings dialog.
  Run("press OnSettingBtnCLicked\nadvance " + std::to_string(menus::AttractMode::idleSeconds + 1));
  EXPECT_FALSE(Watch().Attracting());
  Run("press OnHideSettingsBtnClicked\nframes 1");
  const nlohmann::json prefs = Dump()["prefs"];
  const std::string keptBytes = [&] {
    std::ifstream in(Kept(config::GameConstants::GameMode::None), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  const bool soundWasOn = engine::audio::Audio::Get().soundOn();
  Run("advance " + std::to_string(menus::AttractMode::idleSeconds - 2));
  EXPECT_FALSE(Watch().Attracting());
  EXPECT_NE(world.Find("HUD"), nullptr);
  Run("advance 3\nframes 2");
  ASSERT_TRUE(Watch().Attracting());
  nlohmann::json d = Dump();
  EXPECT_TRUE(d["screens"]["mainMenu"]);
  EXPECT_TRUE(d["flight"]["attract"]);
  EXPECT_FALSE(engine::audio::Audio::Get().soundOn());
  // The flight's score and badges stay hidden behind the menu (Find sees
  // only what is shown).
  EXPECT_EQ(world.Find("HUD"), nullptr);
  Run("advance 5");
  ASSERT_TRUE(Watch().Attracting());

  // A tap on Play stops the show and starts nothing.
  Run("pointer down 360 950\nframes 1\npointer up\nframes 2");
  EXPECT_FALSE(Watch().Attracting());
  EXPECT_NE(world.Find("HUD"), nullptr);
  d = Dump();
  EXPECT_TRUE(d["screens"]["mainMenu"]);
  EXPECT_FALSE(FlightRecorder::Get().Recording());
  EXPECT_EQ(engine::audio::Audio::Get().soundOn(), soundWasOn);
  EXPECT_EQ(d["prefs"], prefs);
  std::ifstream in(Kept(config::GameConstants::GameMode::None), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), keptBytes);

  // It comes back after the next idle wait, and a press of Play by a tool
  // ends it before the flight starts.
  Run("advance " + std::to_string(menus::AttractMode::idleSeconds + 1));
  ASSERT_TRUE(Watch().Attracting());
  Run("press OnPlayBtnClicked\nframes 30");
  EXPECT_FALSE(Watch().Attracting());
  EXPECT_TRUE(FlightRecorder::Get().Recording());
  EXPECT_FALSE(FlightRecorder::Get().Replaying());
}

}  // namespace
