#include "app/Game.h"

#include <iostream>

#include "config/GameData.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "engine/Random.h"
#include "engine/World.h"
#include "engine/sdl/SdlWindow.h"
#include "scenes/SceneParts.h"

namespace app {

std::string StartGame(engine::World& world, const Options& options) {
  if (options.prefsDir) engine::PrefStore::Get().SetDirectory(*options.prefsDir);
  if (options.seed) engine::Random::Seed(*options.seed);
  try {
    config::GameData& data = config::GameData::Instance();
    if (std::string missing = data.MissingCatalogue(); !missing.empty()) {
      bool packaged = engine::Resources::Find("GameData.json").has_value();
      return std::string("the configuration asset GameData ") +
             (packaged ? "(" + (engine::Resources::Root() / "GameData.json").string() + ")" : "is missing from " +
                                                                                             engine::Resources::Root().string()) +
             (packaged ? " has " + missing : "; the game has no catalogue (" + missing + ")");
    }
  } catch (const std::exception& error) {
    return std::string("the configuration asset is broken: ") + error.what();
  }
  world.MakeCurrent();
  scenes::RegisterScenes(world);
  world.LoadScene(scenes::LoaderSceneName);
  return {};
}

int RunWindowGame(const Options& options) {
  engine::World world;
  if (std::string error = StartGame(world, options); !error.empty()) {
    std::cerr << "skydart: " << error << "\n";
    return 1;
  }
  engine::WindowOptions window;
  window.maxFrames = options.frames;
  return engine::RunWindow(world, window, [](bool quitting) {
    if (quitting)
      engine::PrefStore::Get().Close();
    else
      engine::PrefStore::Get().SyncNow();
  });
}

}  // namespace app
