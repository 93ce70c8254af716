// Singleton managers, data assets and zone lookup.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "LogFixture.h"
#include "WorldFixture.h"
#include "config/GameData.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "framework/BData.h"
#include "framework/BManager.h"
#include "framework/BZone.h"

namespace {

namespace fs = std::filesystem;

// Passing itself as the template argument makes Radar::Instance() give a Radar, so a test can
// compare it directly with the component it created.
class Radar final : public framework::BManager<Radar> {};

// A zone with no fields: VisitFields leaves the visitor untouched, so the lookup tests turn purely
// on whether the component is present on the object.
class RadarZone final : public framework::BZone {
 public:
  const char* ZoneName() const override { return "RadarZone"; }
  void VisitFields(framework::ZoneFieldVisitor&) override {}
};

// Naming the zone type as the second argument gives this manager an mZone() of its own, tested
// below beside the separate ZoneCache that Screen holds.
class Sonar final : public framework::BManagerWithZone<Sonar, RadarZone> {};

// A component that is no manager but still needs its object's zone. It passes itself to the cache,
// so the lookup starts from the object it sits on.
class Screen final : public engine::Component {
 public:
  RadarZone* mZone() { return zone.Get(*this); }
  framework::ZoneCache<RadarZone> zone;
};

// A minimal data asset whose state shows where it came from: range tells whether a file was
// applied, and created counts the instances made.
class Beacon final : public framework::BData<Beacon> {
 public:
  static constexpr const char* TypeName = "Beacon";
  // The default doubles as the sign of a fresh object, since the files written by the tests say 9.
  int range = 3;
  // Static, so the count spans instances and goes on after an Unload. SetUp must therefore zero it
  // for each test.
  inline static int created = 0;
  std::string getResrcPath() const override { return "ArchitectureScripts/Data"; }
  void onInstanceCreated() override { ++created; }
  // A file without a range key keeps the present value, here the default 3, because that value is
  // passed as the fallback.
  void FromJson(const nlohmann::json& json) { range = json.value("range", range); }
};

// Gives each test an empty resource folder of its own and drops the assets loaded from it
// afterwards. Tests write the files they need before the first Instance() call, because a loaded
// asset is kept until Unload.
class StoreFixture : public LogFixture {
 protected:
  void SetUp() override {
    LogFixture::SetUp();
    // The old root has to be read before SetRoot replaces it, or TearDown would have nothing to go
    // back to.
    saved = engine::Resources::Root();
    // The process id and the test name keep test runs going on at the same time out of each
    // other's folder.
    dir = fs::temp_directory_path() / ("skydart-store-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted run with the same process id may have left; a folder that does
    // not exist is no error here.
    fs::remove_all(dir);
    fs::create_directories(dir);
    engine::Resources::SetRoot(dir);
    // Drops a Beacon loaded by an earlier test, so that the next Instance() call looks in the new
    // root.
    Beacon::Unload();
    Beacon::created = 0;
  }
  // Puts the root back and unloads both asset types, so that later tests such as PackagedCatalogue
  // do not read values that came from this folder.
  void TearDown() override {
    engine::Resources::SetRoot(saved);
    Beacon::Unload();
    config::GameData::Unload();
    fs::remove_all(dir);
  }
  // Replaces the file if it exists. The stream is a temporary that closes at the end of its
  // statement, so the text is on disk before the caller goes on to load it.
  void Write(const fs::path& rel, const std::string& text) {
    fs::create_directories((dir / rel).parent_path());
    std::ofstream(dir / rel) << text;
  }
  fs::path saved;
  fs::path dir;
};

class BManager : public WorldFixture {};

TEST_F(BManager, TheLastCreatedInstanceWinsAndAStaleOneStays) {
  auto& first = world.CreateObject("first").AddComponent<Radar>();
  auto& second = world.CreateObject("second").AddComponent<Radar>();
  EXPECT_EQ(Radar::Instance(), &second);
  EXPECT_TRUE(first.isActiveAndEnabled()) << "the earlier one is neither destroyed nor disabled";
  world.DestroyNow(second.gameObject());
  // Just the pointer is compared with null. The component behind it has been destroyed, so it must
  // not be dereferenced.
  EXPECT_NE(Radar::Instance(), nullptr) << "a destroyed manager stays registered until another registers";
}

class ZoneLookup : public WorldFixture {};

TEST_F(ZoneLookup, ARemovedZoneCountsAsAbsentAndALateOneIsFound) {
  engine::GameObject& object = world.CreateObject("menu");
  auto& screen = object.AddComponent<Screen>();
  // This read finds nothing on purpose: the cache must not remember the miss once a zone is added.
  EXPECT_EQ(screen.mZone(), nullptr);
  auto& zone = object.AddComponent<RadarZone>();
  EXPECT_EQ(screen.mZone(), &zone) << "a zone added after a read that found none is found next time";
  object.RemoveComponentNow(zone);
  EXPECT_EQ(screen.mZone(), nullptr);
  auto& again = object.AddComponent<RadarZone>();
  EXPECT_EQ(screen.mZone(), &again);
  // A zone of the right type now exists in the same world, so the null below shows that the search
  // stays on the component's own object.
  world.CreateObject("elsewhere").AddComponent<RadarZone>();
  engine::GameObject& lonely = world.CreateObject("lonely");
  EXPECT_EQ(lonely.AddComponent<Screen>().mZone(), nullptr) << "a zone on another object is never found";
}

// The two-argument manager's cached zone used to be a raw pointer that
// handed back the freed zone after its removal.
TEST_F(ZoneLookup, AManagerWithAZoneNeverHandsBackARemovedOne) {
  engine::GameObject& object = world.CreateObject("sonar");
  auto& manager = object.AddComponent<Sonar>();
  auto& zone = object.AddComponent<RadarZone>();
  // This read fills the cache before the removal; without it the null check below would not
  // exercise a remembered zone.
  EXPECT_EQ(manager.mZone(), &zone);
  object.RemoveComponentNow(zone);
  EXPECT_EQ(manager.mZone(), nullptr);
  auto& again = object.AddComponent<RadarZone>();
  EXPECT_EQ(manager.mZone(), &again);
  world.DestroyNow(object);
}

TEST_F(StoreFixture, ANegativePriceReadsAsFreeWithAWarning) {
  Write("GameData.json", R"({"$type": "GameData", "bgData": [{"name": "Dusk", "points": -40}, {"name": "Dawn", "points": 25}],
                             "particleData": [{"name": "Ember", "points": -1}]})");
  config::GameData::Unload();
  config::GameData& data = config::GameData::Instance();
  EXPECT_EQ(data.bgData.at(0).points, 0);
  EXPECT_EQ(data.bgData.at(1).points, 25);
  EXPECT_EQ(data.particleData.at(0).points, 0);
  // Two entries are negative, -40 and -1, and each must be reported once; the price of 25 adds no
  // warning.
  int warnings = 0;
  for (const auto& line : engine::Log::TakeLines())
    if (line.level == engine::LogLevel::Warning && line.text.find("cannot be negative") != std::string::npos) ++warnings;
  EXPECT_EQ(warnings, 2);
}

// With just the nested file present the default 3 is kept, and that fresh object counts as the
// first creation. After the Unload the top-level file gives 9, the second creation, and the
// repeated read adds none.
TEST_F(StoreFixture, DataAssetsLoadOnceByClassNameAtTheTopLevel) {
  Write("ArchitectureScripts/Data/Beacon.json", R"({"$type": "Beacon", "range": 9})");
  EXPECT_EQ(Beacon::Instance().range, 3) << "the editor folder is not part of the lookup";
  EXPECT_EQ(Beacon::created, 1);
  Beacon::Unload();
  Write("Beacon.json", R"({"$type": "Beacon", "range": 9})");
  EXPECT_EQ(Beacon::Instance().range, 9);
  EXPECT_EQ(Beacon::Instance().range, 9);
  EXPECT_EQ(Beacon::created, 2) << "once per load, not per read";
}

// The $type in the file decides: it does not match Beacon, so its range of 9 is ignored and the
// default 3 remains.
TEST_F(StoreFixture, AnAssetOfAnotherTypeGivesAFreshOne) {
  Write("Beacon.json", R"({"$type": "GameData", "range": 9})");
  EXPECT_EQ(Beacon::Instance().range, 3);
}

TEST_F(StoreFixture, AMalformedAssetNamesFileLineAndColumn) {
  Write("GameData.json", "{\n  \"logEnabled\": true,\n  \"planeData\": [ oops ]\n}\n");
  try {
    config::GameData::Instance();
    // FAIL returns from the test rather than throwing, so the handler below sees nothing but a
    // real load error.
    FAIL() << "a broken asset must not load silently";
  } catch (const framework::DataAssetError& error) {
    // Searching backwards from position 0 makes this a prefix test. On the third line two spaces,
    // the quoted key, the colon, a space, the bracket and another space fill 17 columns, so the
    // bad word starts at column 18.
    EXPECT_EQ(std::string(error.what()).rfind("GameData.json:3:18:", 0), 0u) << error.what();
  }
}

TEST_F(StoreFixture, AMissingGameDataHasTheFreshDefaultsAndNoCatalogue) {
  config::GameData& data = config::GameData::Instance();
  EXPECT_EQ(data.GAME_SCENE_NAME, "Game");
  EXPECT_TRUE(data.logEnabled);
  EXPECT_FLOAT_EQ(data.playerMoveSpeed, 0.1f);
  EXPECT_FLOAT_EQ(data.playerRotationSpeed, 5.0f);
  EXPECT_EQ(data.currentGameMode, config::GameConstants::GameMode::None);
  EXPECT_TRUE(data.planeData.empty());
  EXPECT_EQ(data.MissingCatalogue(), "no planes in planeData");
}

// Uses no fixture, so it reads the catalogue under the process's normal resource root. The Unload
// makes sure that it is loaded from there.
TEST(PackagedCatalogue, IsPlayable) {
  config::GameData::Unload();
  config::GameData& data = config::GameData::Instance();
  // These stop the test when they fail, because the checks below index the first plane.
  ASSERT_GE(data.planeData.size(), 4u);
  ASSERT_GE(data.bgData.size(), 4u);
  ASSERT_GE(data.particleData.size(), 4u);
  EXPECT_EQ(data.planeData[0].points, 0);
  // Starts at 1 because each plane is compared with the one before it. Both comparisons are
  // strict, so two planes with equal speed or price fail.
  for (std::size_t i = 1; i < data.planeData.size(); ++i) {
    EXPECT_GT(data.planeData[i].playerSpeed, data.planeData[i - 1].playerSpeed);
    EXPECT_GT(data.planeData[i].points, data.planeData[i - 1].points);
    // Ordinary rockets are slower than the plane: with skill it outturns them.
    EXPECT_LT(data.planeData[i].enemySpeed, data.planeData[i].playerSpeed);
  }
  for (const auto& plane : data.planeData) {
    EXPECT_TRUE(engine::Resources::Find(plane.gamePaneSprite.path)) << plane.gamePaneSprite.path;
    EXPECT_TRUE(engine::Resources::Find(plane.selectPaneSprite.path)) << plane.selectPaneSprite.path;
  }
  for (const auto& bg : data.bgData) EXPECT_TRUE(engine::Resources::Find(bg.gameTexture.path)) << bg.gameTexture.path;
}

}  // namespace
