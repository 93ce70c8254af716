#pragma once
// The game's scene data, built in parts: the flying world (camera, plane,
// background, spawn points), the session's templates, and the screens. The
// game scene puts them together and wires the session controller's zone.

#include <vector>

#include "engine/Camera.h"
#include "engine/Text.h"
#include "engine/World.h"

namespace session {
class PlayerController;
class RotationHandler;
}  // namespace session

namespace menus {
class MainMenuManager;
class ChallangeManager;
class PlaneManager;
class GameOverAndCompleteManager;
}  // namespace menus

namespace scenes {

struct FlightObjects {
  engine::Ref<engine::Camera> mainCamera;
  engine::Ref<session::PlayerController> player;
  engine::Ref<session::RotationHandler> background;
  std::vector<engine::Ref<engine::Transform>> rocketSpawnPoints;   // at least three
  std::vector<engine::Ref<engine::Transform>> bigEnemyCorners;     // two
};

struct SessionTemplates {
  engine::Template rocket;
  engine::Template redRocket;
  engine::Template bigEnemy;
  engine::Template coin;
};

struct MenuObjects {
  engine::Ref<menus::MainMenuManager> mainMenu;
  engine::Ref<menus::ChallangeManager> challenge;
  engine::Ref<menus::PlaneManager> hangar;
  engine::Ref<menus::GameOverAndCompleteManager> result;
  engine::Ref<engine::Text> scoreText;  // in-flight displays
  engine::Ref<engine::Text> coinText;
};

// The world camera, the player's plane, the background and the spawn points.
FlightObjects BuildFlight(engine::World& world);
// The rocket, red rocket, big enemy and coin recipes.
SessionTemplates MakeSessionTemplates();
// The overlay camera, the canvas, the in-flight displays and every screen.
MenuObjects BuildMenus(engine::World& world);

// Registers the loader scene ("Loader") and the game scene (its name from the
// configuration asset) with the world.
void RegisterScenes(engine::World& world);
inline constexpr const char* LoaderSceneName = "Loader";

}  // namespace scenes
