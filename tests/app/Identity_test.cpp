// The game's identity reaches every place the platform names it: the save
// folder, the resource store's override, the device's application id. The
// tests run as the game does, so this file also hands the identity over
// before any test starts.

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "app/Game.h"
#include "engine/Device.h"
#include "engine/prefs/PrefStore.h"
#include "engine/Resources.h"

namespace {

class GameIdentityEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override { app::InstallIdentity(); }
};

[[maybe_unused]] const auto* const installed = ::testing::AddGlobalTestEnvironment(new GameIdentityEnvironment);

TEST(Identity, TheGameNamesItselfOnceAndThePlatformUsesIt) {
  const engine::Identity& identity = engine::AppIdentity::Get();
  EXPECT_EQ(identity.title, "Sky Dart");
  EXPECT_EQ(identity.appId, "io.skydart.game");
  EXPECT_EQ(engine::QuietDevice().ApplicationIdentifier(), identity.appId);
  EXPECT_EQ(engine::PrefStore::DefaultDirectory().filename(), identity.dataFolder);
  ASSERT_FALSE(identity.iconAsset.empty());
  EXPECT_TRUE(engine::Resources::Find(identity.iconAsset)) << "the window icon is in the store";
  // The packaged desktop entry and metainfo carry the same id in their names.
  std::filesystem::path packaging = std::filesystem::path(SKYDART_TEST_DIR) / ".." / "packaging";
  EXPECT_TRUE(std::filesystem::exists(packaging / (identity.appId + ".desktop")));
  EXPECT_TRUE(std::filesystem::exists(packaging / (identity.appId + ".metainfo.xml")));
}

TEST(Identity, TheOverrideVariableMovesTheStoreAndAnEmptyRootSearchesAgain) {
  std::filesystem::path saved = engine::Resources::Root();
  ::setenv("SKYDART_ASSETS", "/tmp/skydart-identity-store", 1);
  engine::Resources::SetRoot({});
  EXPECT_EQ(engine::Resources::Root(), std::filesystem::path("/tmp/skydart-identity-store"));
  ::unsetenv("SKYDART_ASSETS");
  engine::Resources::SetRoot({});
  EXPECT_EQ(engine::Resources::Root(), saved) << "the build runs from its source tree's assets";
  engine::Resources::SetRoot(saved);
}

}  // namespace
