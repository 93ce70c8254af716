// The main menu: the settings button, the balance, the logo, the selected
// plane and the ways on: play, today's daily sky, the challenges and the
// hangar.

#include "menus/MainMenuManager.h"
#include "menus/MainMenuZone.h"
#include "menus/QuitButton.h"
#include "menus/TouchControls.h"
#include "scenes/UiKit.h"
#include "scenes/panels/Panels.h"

namespace scenes::panels {

using engine::GameObject;
using engine::World;
using glm::vec2;
using namespace kit;

void BuildMainMenu(World& world, GameObject& canvas, MenuObjects& out) {
  GameObject& screen = Screen(world, "MainMenu", canvas);
  auto& manager = screen.AddComponent<menus::MainMenuManager>();
  auto& zone = screen.AddComponent<menus::MainMenuZone>();
  out.mainMenu = &manager;

  zone.bgIMG = &Backdrop(world, screen);
  Veil(world, screen, {0.03f, 0.05f, 0.14f, 0.18f}).raycastTarget = false;

  Bind(RoundButton(world, "SettingsButton", screen, "art/icon_settings.svg", topLeft, {28.0f, -36.0f}, 96.0f), manager,
       &menus::MainMenuManager::OnSettingBtnCLicked, "OnSettingBtnCLicked");
  zone.coinsText = &CoinFigure(world, screen, "Coins", topRight, {-28.0f, -48.0f}, {210.0f, 76.0f}, 42);

  Picture(world, "Logo", screen, "art/logo_mark.svg", top, {0.0f, -120.0f}, {220.0f, 220.0f});
  // The name and the lines under it sit on a dark banner, so they read on
  // every background (on a pale sky alone they read at about 2:1).
  Panel(world, "Banner", screen, top, {0.0f, -332.0f}, {690.0f, 212.0f}, true);
  const LabelStyle title{.size = 96, .color = colors::gold};
  Label(world, "Title", screen, "SKY DART", top, {0.0f, -340.0f}, {640.0f, 120.0f}, title);
  const LabelStyle tagline{.size = 30, .bold = false, .color = {0.92f, 0.95f, 1.0f, 1.0f}};
  Label(world, "Tagline", screen, "Lure the rockets into each other", top, {0.0f, -452.0f}, {640.0f, 50.0f}, tagline);

  zone.planeIMG = &Picture(world, "Plane", screen, "art/plane_0_game.svg", bottom, {0.0f, 500.0f}, {200.0f, 200.0f});

  Bind(MainButton(world, "PlayButton", screen, "PLAY", "art/icon_play.svg", bottom, {0.0f, 330.0f}, {500.0f, 140.0f}),
       manager, &menus::MainMenuManager::OnPlayBtnClicked, "OnPlayBtnClicked");
  // Beside the plane, today's sky: the same rockets for every player today.
  // Its name sits on a dark pill, to read on every background.
  Bind(RoundButton(world, "DailyButton", screen, "art/icon_star.svg", bottom, {265.0f, 580.0f}, 100.0f), manager,
       &menus::MainMenuManager::OnDailyBtnClicked, "OnDailyBtnClicked");
  auto& dailyName = Pill(world, "DailyName", screen, bottom, {265.0f, 540.0f}, {112.0f, 36.0f});
  dailyName.raycastTarget = false;
  const LabelStyle dailyWords{.size = 22, .color = colors::gold, .shadow = false};
  Label(world, "Words", dailyName.gameObject(), "DAILY", middle, {0.0f, 1.0f}, {104.0f, 32.0f}, dailyWords)
      .raycastTarget = false;
  // On the other side of the plane, the flights: a code to fly, the best
  // flights kept to watch.
  Bind(RoundButton(world, "FlightsButton", screen, "art/icon_replay.svg", bottom, {-265.0f, 580.0f}, 100.0f), manager,
       &menus::MainMenuManager::OnFlightsBtnClicked, "OnFlightsBtnClicked");
  auto& flightsName = Pill(world, "FlightsName", screen, bottom, {-265.0f, 540.0f}, {132.0f, 36.0f});
  flightsName.raycastTarget = false;
  Label(world, "Words", flightsName.gameObject(), "FLIGHTS", middle, {0.0f, 1.0f}, {124.0f, 32.0f}, dailyWords)
      .raycastTarget = false;
  // Just over Play, what it starts when that is a challenge.
  auto& playMode = Pill(world, "PlayMode", screen, bottom, {0.0f, 474.0f}, {440.0f, 38.0f});
  playMode.raycastTarget = false;
  zone.playModeObj = &playMode.gameObject();
  const LabelStyle playModeWords{.size = 24, .color = colors::gold, .shadow = false};
  zone.playModeText =
      &Label(world, "Words", playMode.gameObject(), "", middle, {0.0f, 1.0f}, {420.0f, 34.0f}, playModeWords);
  zone.playModeText->raycastTarget = false;
  zone.playModeObj->SetActive(false);
  Bind(SecondaryButton(world, "ChallengeButton", screen, "CHALLENGES", "art/icon_challenge.svg", bottom,
                       {0.0f, 196.0f}, {500.0f, 110.0f}),
       manager, &menus::MainMenuManager::OnChallangeBtnClicked, "OnChallangeBtnClicked");
  auto& hangar = SecondaryButton(world, "HangarButton", screen, "HANGAR", "art/icon_hangar.svg", bottom,
                                 {0.0f, 62.0f}, {500.0f, 110.0f});
  Bind(hangar, manager, &menus::MainMenuManager::OnPlaneBtnCLicked, "OnPlaneBtnCLicked");
  zone.planeNotificationObj = &Badge(world, hangar.gameObject());

  // A desktop's way out; on a phone it stays hidden.
  auto& quit = screen.AddComponent<menus::QuitButton>();
  auto& quitButton = RoundButton(world, "QuitButton", screen, "art/icon_close.svg", topLeft, {140.0f, -36.0f}, 96.0f);
  Bind(quitButton, quit, &menus::QuitButton::OnQuitBtnClicked, "OnQuitBtnClicked");
  quit.button = &quitButton.gameObject();

  const LabelStyle controls{.size = 20, .bold = false, .color = {0.92f, 0.95f, 1.0f, 1.0f}, .shadow = false};
  auto& keys = Label(world, "Controls", screen, "Steer: drag around the plane, Left/Right or A/D, or a pad's stick",
                     top, {0.0f, -500.0f}, {680.0f, 32.0f}, controls);
  zone.controlsText = &keys;
  auto& fingers = keys.gameObject().AddComponent<menus::TouchWords>();
  fingers.text = &keys;
  fingers.fingerWords = "Steer: drag a finger around the plane";
}

}  // namespace scenes::panels
