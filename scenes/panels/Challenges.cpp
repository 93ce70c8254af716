// The challenge screen: a card for each of the four challenges, with what
// it asks and what it pays.

#include "engine/ui/LayoutGroup.h"
#include "menus/ChallangeManager.h"
#include "menus/ChallangeZone.h"
#include "scenes/UiKit.h"
#include "scenes/panels/Panels.h"

namespace scenes::panels {

using engine::GameObject;
using engine::World;
using glm::vec2;
using namespace kit;

void BuildChallenges(World& world, GameObject& canvas, MenuObjects& out) {
  GameObject& screen = Screen(world, "Challenge", canvas);
  auto& manager = screen.AddComponent<menus::ChallangeManager>();
  auto& zone = screen.AddComponent<menus::ChallangeZone>();
  out.challenge = &manager;

  zone.bgIMG = &Backdrop(world, screen);
  Veil(world, screen, {0.03f, 0.05f, 0.14f, 0.5f});
  Bind(RoundButton(world, "BackButton", screen, "art/icon_back.svg", topLeft, {28.0f, -36.0f}, 96.0f), manager,
       &menus::ChallangeManager::OnBackBtnClicked, "OnBackBtnClicked");
  const LabelStyle title{.size = 64, .color = colors::gold};
  Label(world, "Title", screen, "CHALLENGES", top, {0.0f, -48.0f}, {440.0f, 90.0f}, title);
  const LabelStyle subtitle{.size = 30, .bold = false, .color = {0.92f, 0.95f, 1.0f, 1.0f}};
  Label(world, "Subtitle", screen, "Every win raises the goal and the prize", top, {0.0f, -150.0f}, {660.0f, 48.0f},
        subtitle);

  GameObject& cards = Element(world, "Cards", screen);
  Rect(cards).At(bottom, {0.0f, 120.0f}, {660.0f, 920.0f});
  auto& grid = cards.AddComponent<engine::ui::LayoutGroup>();
  grid.kind = engine::ui::LayoutGroup::Kind::Grid;
  grid.cellSize = {320.0f, 450.0f};
  grid.spacing = {20.0f, 20.0f};
  grid.columns = 2;

  struct Card {
    const char* name;
    const char* picture;
    const char* caption;
    const char* goal;
    void (menus::ChallangeManager::*handler)();
    const char* handlerName;
    engine::Ref<engine::Text> menus::ChallangeZone::*points;
  };
  const Card list[] = {
      {"TRIAL", "art/challenge_trail.svg", "TRIAL", "Survive the\ncountdown", &menus::ChallangeManager::OnTrialBtnClicked,
       "OnTrialBtnClicked", &menus::ChallangeZone::trialPoints},
      {"COUNTER", "art/challenge_counter.svg", "COUNTER", "Blow up the\nred mines", &menus::ChallangeManager::OnCounterBtnClicked,
       "OnCounterBtnClicked", &menus::ChallangeZone::counterPoints},
      {"WAVES", "art/challenge_waves.svg", "WAVES", "Make rockets\ncollide", &menus::ChallangeManager::OnWavesBtnClicked,
       "OnWavesBtnClicked", &menus::ChallangeZone::wavesPoints},
      {"ENEMIES", "art/challenge_enemies.svg", "ENEMIES", "Bring down the\nmotherships",
       &menus::ChallangeManager::OnEnamiesBtnClicked, "OnEnamiesBtnClicked", &menus::ChallangeZone::enamiesPoints},
  };
  for (const Card& card : list) {
    auto& face = Panel(world, std::string(card.name) + "Card", cards, middle, {0.0f, 0.0f}, {320.0f, 450.0f}, true);
    face.sliceScale = 0.7f;
    GameObject& object = face.gameObject();
    auto& button = object.AddComponent<engine::Button>();
    button.targetGraphic = &face;
    Bind(button, manager, card.handler, card.handlerName);
    Picture(world, "Picture", object, card.picture, top, {0.0f, -18.0f}, {200.0f, 200.0f});
    const LabelStyle name{.size = 44};
    Label(world, "Name", object, card.caption, top, {0.0f, -222.0f}, {280.0f, 56.0f}, name);
    const LabelStyle goal{.size = 26, .bold = false, .color = colors::muted};
    Label(world, "Goal", object, card.goal, top, {0.0f, -280.0f}, {280.0f, 70.0f}, goal);
    zone.*card.points = &CoinFigure(world, object, "Reward", bottom, {0.0f, 24.0f}, {170.0f, 64.0f}, 36);
    (zone.*card.points)->color = colors::gold;
  }
}

}  // namespace scenes::panels
