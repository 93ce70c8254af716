/*
 * Builds the camera, background, plane and spawn points in the given world and hands back
 * references to the ones the session needs. The camera comes first because the background and the
 * spawn points are made as its children and ride with it, while the plane stands free of it.
 */
#include "engine/SpriteRenderer.h"
#include "scenes/SceneParts.h"
#include "session/PlayerController.h"
#include "session/RotationHandler.h"

namespace scenes {

FlightObjects BuildFlight(engine::World& world) {
  FlightObjects out;
  engine::GameObject& camera = world.CreateObject("Main Camera");
  camera.transform().localPosition = {0, -1, -10};
  auto& cam = camera.AddComponent<engine::Camera>();
  cam.isMain = true;
  out.mainCamera = &cam;

  // With the camera at z -10, the local 108 puts the background at world z 98, three units beyond
  // the plane at 95.
  engine::GameObject& background = world.CreateObject("Background", &camera.transform());
  background.transform().localPosition = {0, 0, 108};
  out.background = &background.AddComponent<session::RotationHandler>();

  engine::GameObject& plane = world.CreateObject("Player");
  plane.tag = "player";
  plane.transform().localPosition = {0, 0, 95};
  engine::GameObject& body = world.CreateObject("PlaneBody", &plane.transform());
  auto& sprite = body.AddComponent<engine::SpriteRenderer>();
  sprite.sprite = {"art/plane_0_game.svg"};
  sprite.size = {0.96f, 0.96f};
  out.player = &plane.AddComponent<session::PlayerController>();

  // Rocket spawn points sit just outside the view, around the plane's start.
  const glm::vec3 spawns[] = {{-5.5f, 8.0f, 0}, {5.5f, 8.0f, 0}, {0.0f, -9.0f, 0}, {-5.5f, -6.0f, 0}, {5.5f, -6.0f, 0}};
  for (const auto& at : spawns) {
    engine::GameObject& point = world.CreateObject("RocketSpawn", &camera.transform());
    // This sets a world position under a moving parent: with the camera at y -1, a point at y 8
    // sits 9 above it from then on.
    point.transform().SetPosition(at + glm::vec3(0, 0, 0));
    out.rocketSpawnPoints.emplace_back(&point.transform());
  }
  const glm::vec3 corners[] = {{-4.0f, 7.0f, 0}, {4.0f, 7.0f, 0}};
  for (const auto& at : corners) {
    engine::GameObject& point = world.CreateObject("BigEnemyCorner", &camera.transform());
    point.transform().SetPosition(at);
    out.bigEnemyCorners.emplace_back(&point.transform());
  }
  return out;
}

}  // namespace scenes
