#pragma once
// A game run in-process under the headless driver, with its own fresh
// preference store, for tests that follow a session frame by frame.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/Game.h"
#include "app/HeadlessDriver.h"
#include "config/GameData.h"
#include "config/GameObjTags.h"
#include "engine/Device.h"
#include "engine/Log.h"
#include "engine/prefs/PrefStore.h"
#include "engine/World.h"
#include "session/GamePlayManager.h"

class DriverFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetEcho(false);
    engine::Log::SetEnabled(true);
    engine::Log::TakeLines();
    // A device of the test's own, so counts do not carry over between tests.
    engine::Device::Install(std::make_unique<engine::QuietDevice>());
    prefsDir = std::filesystem::temp_directory_path() /
               ("skydart-test-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(prefsDir);
    config::GameData::Unload();
    options.headless = true;
    options.prefsDir = prefsDir.string();
    options.seed = 1;
    world.MakeCurrent();
    ASSERT_EQ(app::StartGame(world, options), "");
    // The rockets' pace, the wider view, the bays' timing, Counter's rules
    // and free play's own threat as designed: the tests of those levers set
    // them themselves.
    config::GameData& data = config::GameData::Instance();
    data.rocketPace = {};
    data.cameraView = {};
    data.bigEnemyBays = {};
    data.counterRules = {};
    data.freePlayThreat = {};
    driver = std::make_unique<app::HeadlessDriver>(world, options, out, err);
    Run("frames 2");
  }
  void TearDown() override {
    driver.reset();
    engine::PrefStore::Get().Close();
    config::GameData::Unload();
    std::filesystem::remove_all(prefsDir);
  }
  // Runs script lines; a failing line fails the test.
  void Run(const std::string& script) {
    std::istringstream lines(script);
    std::string line;
    while (std::getline(lines, line)) ASSERT_TRUE(driver->Execute(line, 1)) << line << ": " << err.str();
  }
  nlohmann::json Dump() { return nlohmann::json::parse(driver->DumpJson()); }

  // A flight in the mode with the spawners quiet and the sky cleared, so the
  // test makes each event itself.
  void StartQuietFlight(const std::string& mode) {
    Run("mode " + mode + "\npress OnPlayBtnClicked");
    for (int i = 0; i < 30 && !config::GameData::Instance().isRotate; ++i) Run("frames 1");
    ASSERT_TRUE(config::GameData::Instance().isRotate);
    auto& zone = *session::GamePlayManager::Instance()->mZone();
    zone.rocketEnemyRoutine.Stop();
    zone.redEnemyRoutine.Stop();
    Run("frames 12");
    ClearRockets();
  }
  void ClearRockets() {
    for (std::string_view tag :
         {config::GameObjTags::ROCKET_ENEMY, config::GameObjTags::RED_ROCKET_ENEMY})
      for (auto* o : world.FindGameObjectsWithTag(tag)) world.DestroyNow(*o);
  }

  std::filesystem::path prefsDir;
  app::Options options;
  engine::World world;
  std::ostringstream out;
  std::ostringstream err;
  std::unique_ptr<app::HeadlessDriver> driver;
};
