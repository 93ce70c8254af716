/*
 * Registers two scene builders with the world: the loader, which holds a single launcher object,
 * and the game. The game's builder makes the flying world, the menus and the actor templates
 * first, then copies their references into one zone component, through which the session gets at
 * them.
 */
#include "config/GameData.h"
#include "engine/SceneOrder.h"
#include "engine/audio/AudioListener.h"
#include "scenes/SceneParts.h"
#include "session/FlybySounds.h"
#include "session/GamePlayManager.h"

namespace scenes {

void RegisterScenes(engine::World& world) {
  engine::SceneOrder::Set({LoaderSceneName, config::GameData::Instance().GAME_SCENE_NAME});
  world.RegisterScene(LoaderSceneName, [](engine::World& w) {
    w.CreateObject("Launcher").AddComponent<session::LaunchManager>();
  });
  // The same configuration field names the scene here and in the order above, so the two agree.
  world.RegisterScene(config::GameData::Instance().GAME_SCENE_NAME, [](engine::World& w) {
    FlightObjects flight = BuildFlight(w);
    MenuObjects menus = BuildMenus(w);
    SessionTemplates templates = MakeSessionTemplates();

    engine::GameObject& controller = w.CreateObject("GamePlayManager");
    controller.AddComponent<session::GamePlayManager>();
    controller.AddComponent<engine::audio::AudioListener>();
    controller.AddComponent<session::FlybySounds>();
    // The zone sits on the same object as the manager. It can be filled only now, since each value
    // comes from the three results built above.
    auto& zone = controller.AddComponent<session::GamePlayZone>();
    zone.player = flight.player;
    zone.backgroundHandler = flight.background;
    zone.smallEnemySpwan = flight.rocketSpawnPoints;
    zone.bigEnemirsTransform = flight.bigEnemyCorners;
    zone.rocketEnemyTemplate = templates.rocket;
    zone.redRocketEnemyTemplate = templates.redRocket;
    zone.bigEnemyTemplate = templates.bigEnemy;
    zone.coinTemplate = templates.coin;
    zone.mainMenuManager = menus.mainMenu;
    zone.challangeManager = menus.challenge;
    zone.planeManager = menus.hangar;
    zone.gameOverAndCompleteManager = menus.result;
    zone.scoreText = menus.scoreText;
    zone.coinText = menus.coinText;
  });
}

}  // namespace scenes
