// The challenge screen: a card for each of the four challenges, with what
// it asks now, its level and what it pays.

#include <string>

#include "engine/ui/LayoutGroup.h"
#include "menus/ChallangeManager.h"
#include "menus/ChallangeZone.h"
#include "scenes/UiKit.h"
#include "scenes/panels/Panels.h"
#include "session/ChallengeGoals.h"

namespace scenes::panels {

using engine::GameObject;
using engine::World;
using glm::vec2;
using namespace kit;

namespace {

// The words of `text` in lines of at most `width` characters (a longer word
// has a line of its own).
std::string BrokenIntoLines(const std::string& text, std::size_t width) {
  std::string out;
  std::size_t lineLength = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::size_t word = end - start;
    if (lineLength > 0 && lineLength + 1 + word > width) {
      out += '\n';
      lineLength = 0;
    } else if (lineLength > 0) {
      out += ' ';
      ++lineLength;
    }
    out.append(text, start, word);
    lineLength += word;
    start = end + 1;
  }
  return out;
}

}  // namespace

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
  // On a dark pill: over the veiled background alone it read at under 4:1.
  Pill(world, "SubtitlePill", screen, top, {0.0f, -148.0f}, {640.0f, 52.0f}).color.a = 1.0f;
  Label(world, "Subtitle", screen, "Every win raises the goal and the prize", top, {0.0f, -150.0f}, {660.0f, 48.0f},
        subtitle);

  GameObject& cards = Element(world, "Cards", screen);
  Rect(cards).At(bottom, {0.0f, 120.0f}, {660.0f, 920.0f});
  auto& grid = cards.AddComponent<engine::ui::LayoutGroup>();
  grid.kind = engine::ui::LayoutGroup::Kind::Grid;
  grid.cellSize = {320.0f, 450.0f};
  grid.spacing = {20.0f, 20.0f};
  grid.columns = 2;

  // Each card: the challenge's picture and name, its goal now and how it is
  // done, and along the bottom its level beside what the next win pays.
  struct Card {
    session::ChallengeMode mode;
    const char* picture;
    void (menus::ChallangeManager::*handler)();
    const char* handlerName;
    engine::Ref<engine::Text> menus::ChallangeZone::*points;
    engine::Ref<engine::Text> menus::ChallangeZone::*goal;
    engine::Ref<engine::Text> menus::ChallangeZone::*level;
  };
  using Zone = menus::ChallangeZone;
  using Manager = menus::ChallangeManager;
  const Card list[] = {
      {session::ChallengeMode::Trail, "art/challenge_trail.svg", &Manager::OnTrialBtnClicked, "OnTrialBtnClicked",
       &Zone::trialPoints, &Zone::trialGoal, &Zone::trialLevel},
      {session::ChallengeMode::Counter, "art/challenge_counter.svg", &Manager::OnCounterBtnClicked,
       "OnCounterBtnClicked", &Zone::counterPoints, &Zone::counterGoal, &Zone::counterLevel},
      {session::ChallengeMode::Waves, "art/challenge_waves.svg", &Manager::OnWavesBtnClicked, "OnWavesBtnClicked",
       &Zone::wavesPoints, &Zone::wavesGoal, &Zone::wavesLevel},
      {session::ChallengeMode::Enemies, "art/challenge_enemies.svg", &Manager::OnEnamiesBtnClicked,
       "OnEnamiesBtnClicked", &Zone::enamiesPoints, &Zone::enamiesGoal, &Zone::enamiesLevel},
  };
  for (const Card& card : list) {
    const std::string name = session::ChallengeName(card.mode);
    auto& face = Panel(world, name + "Card", cards, middle, {0.0f, 0.0f}, {320.0f, 450.0f}, true);
    face.sliceScale = 0.7f;
    GameObject& object = face.gameObject();
    auto& button = object.AddComponent<engine::Button>();
    button.targetGraphic = &face;
    Bind(button, manager, card.handler, card.handlerName);
    Picture(world, "Picture", object, card.picture, top, {0.0f, -16.0f}, {168.0f, 168.0f});
    const LabelStyle caption{.size = 42};
    Label(world, "Name", object, name, top, {0.0f, -190.0f}, {280.0f, 52.0f}, caption);
    const LabelStyle goal{.size = 28};
    zone.*card.goal = &Label(world, "Goal", object, "", top, {0.0f, -246.0f}, {292.0f, 40.0f}, goal);
    const LabelStyle how{.size = 19, .bold = false, .color = colors::muted, .shadow = false};
    // Broken into short lines, so that a long hint keeps a readable size on
    // a card a third of the banner's width.
    Label(world, "How", object, BrokenIntoLines(session::ChallengeHowText(card.mode), 32), top, {0.0f, -302.0f},
          {292.0f, 66.0f}, how);

    auto& level = Pill(world, "Level", object, bottom, {-74.0f, 24.0f}, {132.0f, 60.0f});
    const LabelStyle levelStyle{.size = 24, .color = colors::muted};
    zone.*card.level = &Label(world, "LevelValue", level.gameObject(), "LEVEL 1", middle, {0.0f, 1.0f},
                              {116.0f, 40.0f}, levelStyle);
    zone.*card.points = &CoinFigure(world, object, "Reward", bottom, {70.0f, 24.0f}, {140.0f, 60.0f}, 34);
    (zone.*card.points)->color = colors::gold;
  }
}

}  // namespace scenes::panels
