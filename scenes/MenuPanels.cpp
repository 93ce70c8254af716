#include "engine/Button.h"
#include "engine/Text.h"
#include "menus/ChallangeManager.h"
#include "menus/GameOverAndCompleteManager.h"
#include "menus/MainMenuManager.h"
#include "menus/PlaneManager.h"
#include "scenes/SceneParts.h"

namespace scenes {

MenuObjects BuildMenus(engine::World& world) {
  MenuObjects out;
  engine::GameObject& overlay = world.CreateObject("UI Camera");
  auto& cam = overlay.AddComponent<engine::Camera>();
  cam.depth = 1;
  cam.clearFlags = engine::Camera::ClearMode::DepthOnly;

  engine::GameObject& canvas = world.CreateObject("Canvas");
  engine::GameObject& hud = world.CreateObject("HUD", &canvas.transform());
  auto& score = world.CreateObject("ScoreText", &hud.transform()).AddComponent<engine::Text>();
  score.gameObject().transform().localPosition = {360, 1180, 0};
  out.scoreText = &score;
  auto& coins = world.CreateObject("CoinText", &hud.transform()).AddComponent<engine::Text>();
  coins.gameObject().transform().localPosition = {620, 1180, 0};
  out.coinText = &coins;

  // Screens start hidden; the session controller shows the main menu once it
  // has registered itself.
  auto panel = [&](const char* name) -> engine::GameObject& {
    engine::GameObject& object = world.CreateObject(name, &canvas.transform());
    object.SetActive(false);
    return object;
  };
  engine::GameObject& mainMenu = panel("MainMenu");
  out.mainMenu = &mainMenu.AddComponent<menus::MainMenuManager>();
  auto* menu = out.mainMenu.get();
  world.CreateObject("PlayButton", &mainMenu.transform())
      .AddComponent<engine::Button>()
      .AddListener([menu] { menu->OnPlayBtnClicked(); }, "OnPlayBtnClicked");
  out.hangar = &panel("Hangar").AddComponent<menus::PlaneManager>();
  out.result = &panel("Result").AddComponent<menus::GameOverAndCompleteManager>();
  out.challenge = &panel("Challenge").AddComponent<menus::ChallangeManager>();
  return out;
}

}  // namespace scenes
