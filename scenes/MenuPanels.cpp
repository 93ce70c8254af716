// The screens' scene data: the overlay camera and its canvas, the in-flight
// displays, and every screen as a panel of the canvas, hidden until the
// session controller shows the main menu. The canvas draws its children in
// order, so later panels cover earlier ones: the hangar and the challenges
// open over the main menu, and the settings dialog over everything (it opens
// from the main menu while the result screen is hidden, and from the pause
// panel under it).

#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"
#include "menus/AttractMode.h"
#include "menus/BackKey.h"
#include "menus/GameOverAndCompleteManager.h"
#include "menus/MenuKeys.h"
#include "menus/SettingsManager.h"
#include "scenes/SceneParts.h"
#include "scenes/panels/Panels.h"
#include "session/CameraOnTop.h"

namespace scenes {

using engine::GameObject;
using engine::World;

MenuObjects BuildMenus(World& world) {
  MenuObjects out;
  // The overlay camera draws after the world's, without clearing it.
  GameObject& overlay = world.CreateObject("UI Camera");
  auto& camera = overlay.AddComponent<engine::Camera>();
  camera.depth = 1;
  camera.clearFlags = engine::Camera::ClearMode::DepthOnly;
  // The overlay camera draws the user interface only, over the world camera's picture.
  camera.cullingMask = engine::Camera::LayerMask(engine::Camera::UiLayer);
  overlay.AddComponent<session::CameraOnTop>().uiCam = &camera;

  GameObject& canvas = world.CreateObject("Canvas");
  canvas.AddComponent<engine::ui::UiRect>().Stretch();
  // Before the canvas takes its taps: while the best flight plays behind
  // the main menu, the first input stops it and does nothing else.
  canvas.AddComponent<menus::AttractMode>();
  auto& ui = canvas.AddComponent<engine::ui::Canvas>();
  ui.overlayCamera = &camera;
  // Ahead of the back and menu keys: a key being chosen in the controls
  // dialog does nothing else.
  auto& settings = canvas.AddComponent<menus::SettingsManager>();
  canvas.AddComponent<menus::BackKey>();
  canvas.AddComponent<menus::MenuKeys>();

  panels::BuildHud(world, canvas, out);
  panels::BuildMainMenu(world, canvas, out);
  panels::BuildHangar(world, canvas, out);
  panels::BuildChallenges(world, canvas, out);
  panels::BuildFlights(world, canvas, out);
  menus::GameOverAndCompleteZone* resultZone = nullptr;
  panels::BuildResult(world, canvas, out, resultZone);
  panels::BuildPause(world, canvas, *out.result);
  panels::BuildSettings(world, canvas, *out.result, *resultZone, settings);
  panels::BuildSaveNotice(world, canvas);
  return out;
}

}  // namespace scenes
