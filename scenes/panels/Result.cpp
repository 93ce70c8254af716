// The result screen: the outcome, the challenge and its level or the score
// and the best, the balance, and the buttons on.

#include "engine/ui/LayoutGroup.h"
#include "framework/ColorTween2.h"
#include "menus/GameOverAndCompleteManager.h"
#include "menus/GameOverAndCompleteZone.h"
#include "menus/WatchController.h"
#include "scenes/UiKit.h"
#include "scenes/panels/Panels.h"
#include "session/Celebration.h"

namespace scenes::panels {

using engine::GameObject;
using engine::World;
using glm::vec2;
using namespace kit;

void BuildResult(World& world, GameObject& canvas, MenuObjects& out, menus::GameOverAndCompleteZone*& zoneOut) {
  GameObject& screen = Screen(world, "Result", canvas);
  auto& manager = screen.AddComponent<menus::GameOverAndCompleteManager>();
  auto& zone = screen.AddComponent<menus::GameOverAndCompleteZone>();
  out.result = &manager;
  zoneOut = &zone;
  zone.trialSprite = {"art/challenge_trail.svg"};
  zone.counterSprite = {"art/challenge_counter.svg"};
  zone.waveSprite = {"art/challenge_waves.svg"};
  zone.enemiesSprite = {"art/challenge_enemies.svg"};

  // The panel stacks its groups top to bottom and fits them: the groups a
  // session does not show take no room, so free play gets a shorter panel.
  Veil(world, screen, {0.03f, 0.05f, 0.14f, 0.55f});
  GameObject& panel = Panel(world, "Panel", screen, middle, {0.0f, -20.0f}, {660.0f, 900.0f}).gameObject();
  auto& stack = panel.AddComponent<engine::ui::LayoutGroup>();
  stack.kind = engine::ui::LayoutGroup::Kind::Vertical;
  stack.padding = {30.0f, 34.0f, 30.0f, 40.0f};
  stack.spacing = {0.0f, 26.0f};
  stack.childAlignment = {0.5f, 1.0f};
  stack.fitContent = true;

  const LabelStyle status{.size = 76, .color = colors::gold};
  zone.gameStatus = &Label(world, "Status", panel, "FAILED", top, {0.0f, 0.0f}, {580.0f, 90.0f}, status);
  // The outcome fades in each time the result screen opens.
  auto& fade = zone.gameStatus->gameObject().AddComponent<framework::ColorTween2>();
  fade.target = zone.gameStatus.get();
  fade.alphaOnly = true;
  fade.gradient.SetKeys({{engine::Color::White(), 0.0f}}, {{0.0f, 0.0f}, {1.0f, 1.0f}});
  fade.initialDleay = 0.1f;
  fade.duration = 0.4f;

  // A flight flown at a gentler speed is marked as assisted.
  auto& assisted = Pill(world, "Assisted", panel, top, {0.0f, 0.0f}, {560.0f, 58.0f});
  const LabelStyle assistedLabel{.size = 28, .color = colors::good};
  zone.assistedText = &Label(world, "Label", assisted.gameObject(), "ASSISTED FLIGHT", middle, {0.0f, 0.0f},
                             {520.0f, 44.0f}, assistedLabel);
  zone.assistedObj = &assisted.gameObject();
  zone.assistedObj->SetActive(false);
  // The daily sky's date and streak.
  auto& daily = Pill(world, "Daily", panel, top, {0.0f, 0.0f}, {560.0f, 58.0f});
  const LabelStyle dailyLabel{.size = 28, .color = colors::gold};
  zone.dailyText =
      &Label(world, "Label", daily.gameObject(), "", middle, {0.0f, 0.0f}, {520.0f, 44.0f}, dailyLabel);
  zone.dailyObj = &daily.gameObject();
  zone.dailyObj->SetActive(false);

  // A challenge: its picture and name, with its level under them.
  GameObject& challenge = Element(world, "Challenge", panel);
  Rect(challenge).At(top, {0.0f, 0.0f}, {580.0f, 340.0f});
  zone.challangeObj = &challenge;
  zone.challangeIMG = &Picture(world, "Picture", challenge, "art/challenge_trail.svg", top, {0.0f, 0.0f}, {210.0f, 210.0f});
  const LabelStyle name{.size = 52};
  zone.challangeText = &Label(world, "Name", challenge, "", top, {0.0f, -214.0f}, {520.0f, 64.0f}, name);
  auto& level = Pill(world, "Level", challenge, bottom, {0.0f, 0.0f}, {240.0f, 64.0f});
  zone.challangeCounterObj = &level.gameObject();
  const LabelStyle levelLabel{.size = 28, .color = colors::muted, .align = engine::Text::Align::Left};
  Label(world, "LevelLabel", level.gameObject(), "LEVEL", {0.0f, 0.5f}, {28.0f, 0.0f}, {110.0f, 44.0f}, levelLabel);
  const LabelStyle levelValue{.size = 38, .color = colors::gold, .align = engine::Text::Align::Right};
  zone.challangeCounterText =
      &Label(world, "LevelValue", level.gameObject(), "1", {1.0f, 0.5f}, {-28.0f, 0.0f}, {90.0f, 50.0f}, levelValue);

  // Free play: the score, big, and the best under it.
  GameObject& best = Element(world, "Score", panel);
  Rect(best).At(top, {0.0f, 0.0f}, {580.0f, 310.0f});
  zone.bestScoreObj = &best;
  const LabelStyle caption{.size = 32, .color = colors::muted};
  Label(world, "ScoreLabel", best, "SCORE", top, {0.0f, -10.0f}, {400.0f, 46.0f}, caption);
  const LabelStyle score{.size = 150};
  zone.scoreText = &Label(world, "ScoreValue", best, "0", top, {0.0f, -56.0f}, {560.0f, 170.0f}, score);
  auto& bestPill = Pill(world, "Best", best, bottom, {0.0f, 0.0f}, {320.0f, 76.0f});
  Picture(world, "Star", bestPill.gameObject(), "art/icon_star.svg", {0.0f, 0.5f}, {14.0f, 0.0f}, {52.0f, 52.0f})
      .color = colors::gold;
  const LabelStyle bestLabel{.size = 30, .color = colors::muted, .align = engine::Text::Align::Left};
  Label(world, "BestLabel", bestPill.gameObject(), "BEST", {0.0f, 0.5f}, {76.0f, 0.0f}, {100.0f, 44.0f}, bestLabel);
  const LabelStyle bestValue{.size = 42, .color = colors::gold, .align = engine::Text::Align::Right};
  zone.bestScoreText =
      &Label(world, "BestValue", bestPill.gameObject(), "0", {1.0f, 0.5f}, {-26.0f, 0.0f}, {130.0f, 56.0f}, bestValue);
  // A new record: a badge on the caption's line, to its right, shown with a
  // flourish. It stays above the figure, which a two- or three-digit record
  // fills out to the sides.
  auto& newBest = Pill(world, "NewBest", best, topRight, {8.0f, -8.0f}, {220.0f, 48.0f});
  Picture(world, "Star", newBest.gameObject(), "art/icon_star.svg", {0.0f, 0.5f}, {8.0f, 0.0f}, {36.0f, 36.0f})
      .color = colors::gold;
  const LabelStyle newBestLabel{.size = 28, .color = colors::gold};
  Label(world, "Label", newBest.gameObject(), "NEW BEST", {0.5f, 0.5f}, {22.0f, 0.0f}, {160.0f, 40.0f}, newBestLabel);
  zone.newBestObj = &newBest.gameObject();
  zone.newBestObj->SetActive(false);

  // A record that reached a plane's unlock score: the plane and its name.
  auto& unlock = Pill(world, "Unlock", panel, top, {0.0f, 0.0f}, {580.0f, 96.0f});
  zone.unlockObj = &unlock.gameObject();
  zone.unlockIMG =
      &Picture(world, "Plane", unlock.gameObject(), "art/plane_0_game.svg", {0.0f, 0.5f}, {20.0f, 0.0f}, {72.0f, 72.0f});
  Rect(zone.unlockIMG->gameObject()).Pivot({0.0f, 0.5f});
  const LabelStyle unlockWords{.size = 30, .color = colors::gold, .align = engine::Text::Align::Left};
  zone.unlockText =
      &Label(world, "Words", unlock.gameObject(), "", {0.0f, 0.5f}, {108.0f, 0.0f}, {456.0f, 60.0f}, unlockWords);
  Rect(zone.unlockText->gameObject()).Pivot({0.0f, 0.5f});
  zone.unlockObj->SetActive(false);

  // The balance, and what a completed challenge pays into it.
  GameObject& coins = Element(world, "Coins", panel);
  Rect(coins).At(top, {0.0f, 0.0f}, {580.0f, 84.0f});
  zone.coinObj = &coins;
  zone.totalCoinText = &CoinFigure(world, coins, "Total", middle, {-50.0f, 0.0f}, {250.0f, 84.0f}, 46);
  const LabelStyle earned{.size = 48, .color = colors::good, .align = engine::Text::Align::Left};
  zone.earnedCoinText = &Label(world, "Earned", coins, "+0", {0.5f, 0.5f}, {90.0f, 0.0f}, {150.0f, 70.0f}, earned);
  Rect(zone.earnedCoinText->gameObject()).Pivot({0.0f, 0.5f});

  // The next level of a completed challenge is the same mode played again.
  auto& next = MainButton(world, "NextButton", panel, "NEXT LEVEL", "art/icon_play.svg", top, {0.0f, 0.0f},
                          {440.0f, 124.0f});
  Bind(next, manager, &menus::GameOverAndCompleteManager::OnReplayBtnClicked, "OnReplayBtnClicked");
  zone.nextButtonObj = &next.gameObject();

  GameObject& buttons = Element(world, "Buttons", panel);
  Rect(buttons).At(top, {0.0f, 0.0f}, {680.0f, 136.0f});
  auto& row = buttons.AddComponent<engine::ui::LayoutGroup>();
  row.spacing = {8.0f, 0.0f};
  row.childAlignment = {0.5f, 1.0f};  // captions hang under the buttons
  zone.buttonsObj = &buttons;
  struct RoundAction {
    const char* name;
    const char* icon;
    const char* caption;
    void (menus::GameOverAndCompleteManager::*handler)();
    const char* handlerName;
  };
  const RoundAction actions[] = {
      {"HomeButton", "art/icon_home.svg", "HOME", &menus::GameOverAndCompleteManager::OnHomeBtnClicked,
       "OnHomeBtnClicked"},
      {"HangarButton", "art/icon_hangar.svg", "HANGAR", &menus::GameOverAndCompleteManager::OnPlaneBtnClicked,
       "OnPlaneBtnClicked"},
      {"ReplayButton", "art/icon_replay.svg", "REPLAY", &menus::GameOverAndCompleteManager::OnReplayBtnClicked,
       "OnReplayBtnClicked"},
      {"ShareButton", "art/icon_share.svg", "SHARE", &menus::GameOverAndCompleteManager::OnShareBtnClicked,
       "OnShareBtnClicked"},
      {"SettingsButton", "art/icon_settings.svg", "SETTINGS", &menus::GameOverAndCompleteManager::OnSettingBtnClicked,
       "OnSettingBtnClicked"},
  };
  menus::WatchController& watch = BuildWatch(world, canvas);
  for (const RoundAction& action : actions) {
    auto& button = RoundButton(world, action.name, buttons, action.icon, middle, {0.0f, 0.0f}, 104.0f, action.caption);
    Bind(button, manager, action.handler, action.handlerName);
    if (action.handler == &menus::GameOverAndCompleteManager::OnPlaneBtnClicked)
      zone.planeNotificationObj = &Badge(world, button.gameObject());
    // The flight just flown, flown again, beside REPLAY (another flight).
    if (action.handler == &menus::GameOverAndCompleteManager::OnReplayBtnClicked)
      Bind(RoundButton(world, "WatchButton", buttons, "art/icon_play.svg", middle, {0.0f, 0.0f}, 104.0f, "WATCH"),
           watch, &menus::WatchController::OnWatchBtnClicked, "OnWatchBtnClicked");
  }

  // Over everything on the screen: the confetti of a record or a completion.
  zone.celebration = &Element(world, "Celebration", screen).AddComponent<session::Celebration>();
}

}  // namespace scenes::panels
