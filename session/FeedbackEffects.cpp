#include "session/FeedbackEffects.h"

#include <algorithm>
#include <cmath>

#include "config/GameData.h"
#include "engine/Camera.h"
#include "engine/Screen.h"
#include "engine/Text.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRect.h"
#include "session/ImpactShake.h"

namespace session {
namespace {

constexpr float pointsLife = 0.9f;
constexpr float edgeLife = 0.8f;
constexpr float coinLife = 0.55f;
constexpr float pointsRise = 110.0f;  // logical pixels over its life
constexpr float fadeLife = 0.6f;      // the calm crash's dimming, under reduced motion
constexpr float fadeDepth = 0.45f;    // how dark it starts

bool Calm() { return config::GameData::Instance().reducedMotion; }

const engine::Color gold{1.0f, 0.8f, 0.15f, 1.0f};
const engine::Color shade{0.42f, 0.16f, 0.0f, 0.85f};  // a warm, deep shadow, readable on a pale sky

float EaseOut(float t) { return 1.0f - (1.0f - t) * (1.0f - t); }

// A pop swells past its size and settles, the cartoon way.
float Swell(float t) {
  if (t < 0.12f) return 0.6f + (1.25f - 0.6f) * t / 0.12f;
  if (t < 0.24f) return 1.25f - 0.25f * (t - 0.12f) / 0.12f;
  return 1.0f;
}

// A kill's points in the pops' gold, with their warm shadow.
void PointsText(engine::GameObject& holder, int points, int fontSize) {
  auto& text = holder.AddComponent<engine::Text>();
  text.text = "+" + std::to_string(points);
  text.fontSize = fontSize;
  text.bold = true;
  text.shadow = true;
  text.shadowColor = shade;
  text.shadowOffset = {2.0f, -4.0f};
  text.color = gold;
  text.raycastTarget = false;
}

}  // namespace

FeedbackEffects* FeedbackEffects::Find(engine::World& world) { return world.FindComponent<FeedbackEffects>(); }

engine::GameObject& FeedbackEffects::Make(const char* name, glm::vec2 at, glm::vec2 size) {
  engine::GameObject& object = world().CreateObject(name, &transform());
  auto& rect = object.AddComponent<engine::ui::UiRect>();
  rect.anchorMin = {0.0f, 0.0f};
  rect.anchorMax = {0.0f, 0.0f};
  rect.sizeDelta = size;
  rect.anchoredPosition = at;
  return object;
}

void FeedbackEffects::Place(Pop& pop, glm::vec2 at) {
  if (auto* rect = pop.object->GetComponent<engine::ui::UiRect>()) rect->anchoredPosition = at;
}

void FeedbackEffects::KillPop(const glm::vec3& worldPosition, int points) {
  engine::Camera* camera = engine::Camera::main();
  if (!camera) return;
  glm::vec2 screen(camera->WorldToScreenPoint(worldPosition));
  const glm::vec2 centre(engine::Screen::width * 0.5f, engine::Screen::height * 0.5f);
  glm::vec2 d = screen - centre;
  bool inView = std::abs(d.x) <= centre.x && std::abs(d.y) <= centre.y;

  // Both rockets of a pair report their kill in the same frame at nearly
  // the same spot: one "+2" says it better than two "+1" on top of each other.
  long long frame = world().time().frameCount;
  for (Pop& pop : pops)
    if (pop.object && pop.kind != Kind::Coin && pop.frame == frame && glm::distance(pop.where, screen) < 160.0f) {
      pop.points += points;
      if (auto* text = pop.object->GetComponentInChildren<engine::Text>()) text->text = "+" + std::to_string(pop.points);
      return;
    }

  glm::vec2 at = screen;
  if (!inView) {
    // Where the line from the centre to the kill leaves the inset frame.
    glm::vec2 half = centre - glm::vec2(inset);
    float t = std::min(std::abs(d.x) > 1e-3f ? half.x / std::abs(d.x) : 1e9f,
                       std::abs(d.y) > 1e-3f ? half.y / std::abs(d.y) : 1e9f);
    at = centre + d * t;
    engine::GameObject& flash = Make("KillFlash", at, {92.0f, 92.0f});
    auto& image = flash.AddComponent<engine::ui::Image>();
    image.sprite = {"art/explosion.svg"};
    image.preserveAspect = true;
    image.raycastTarget = false;
    // Its points sit on the inner side of the marker.
    glm::vec2 inward = glm::length(d) > 0.0f ? -glm::normalize(d) : glm::vec2(0.0f);
    engine::GameObject& label = world().CreateObject("Points", &flash.transform());
    auto& labelRect = label.AddComponent<engine::ui::UiRect>();
    labelRect.sizeDelta = {120.0f, 60.0f};
    labelRect.anchoredPosition = inward * 70.0f;
    PointsText(label, points, 40);
    pops.push_back({&flash, Kind::Edge, 0.0f, edgeLife, screen, at, at, points, frame});
    return;
  }
  // Kept whole on screen and clear of the score at the top: a kill at the
  // very edge still shows its points.
  at = glm::clamp(at, glm::vec2(80.0f, 60.0f), glm::vec2(engine::Screen::width - 80.0f, engine::Screen::height - 300.0f));
  engine::GameObject& pop = Make("KillPoints", at, {160.0f, 80.0f});
  PointsText(pop, points, 58);
  pops.push_back({&pop, Kind::Points, 0.0f, pointsLife, screen, at, at + glm::vec2(0.0f, pointsRise), points, frame});
}

void FeedbackEffects::CoinPicked(const glm::vec3& worldPosition, int worth) {
  if (coinBurst) world().Instantiate(coinBurst, worldPosition);
  engine::Camera* camera = engine::Camera::main();
  if (!camera) return;
  glm::vec2 from(camera->WorldToScreenPoint(worldPosition));
  glm::vec2 to(engine::Screen::width - 80.0f, engine::Screen::height - 84.0f);
  if (auto* target = coinTarget.get()) to = target->ScreenRect().center();
  engine::GameObject& coin = Make("FlyingCoin", from, {58.0f, 58.0f});
  auto& image = coin.AddComponent<engine::ui::Image>();
  image.sprite = {"art/icon_coin.svg"};
  image.preserveAspect = true;
  image.raycastTarget = false;
  if (worth > 1) {
    // A coin that pays more than one says so on its way to the counter, so
    // the player sees what a long, busy flight is worth.
    engine::GameObject& label = world().CreateObject("CoinWorth", &coin.transform());
    auto& labelRect = label.AddComponent<engine::ui::UiRect>();
    labelRect.sizeDelta = {110.0f, 56.0f};
    labelRect.anchoredPosition = {-72.0f, 0.0f};
    PointsText(label, worth, 44);
    // White, so it does not read as a kill's gold points nearby.
    if (auto* text = label.GetComponent<engine::Text>()) text->color = {1.0f, 1.0f, 1.0f, 1.0f};
  }
  pops.push_back({&coin, Kind::Coin, 0.0f, coinLife, from, from, to, worth, world().time().frameCount});
}

void FeedbackEffects::Crash(const glm::vec3& worldPosition) {
  if (crashBlast) world().Instantiate(crashBlast, worldPosition);
  if (planePieces) world().Instantiate(planePieces, worldPosition);
  if (Calm()) {
    // Reduced motion: the view stays still and dims for a moment instead.
    const glm::vec2 screen(engine::Screen::width, engine::Screen::height);
    engine::GameObject& fade = Make("CrashFade", screen * 0.5f, screen);
    auto& image = fade.AddComponent<engine::ui::Image>();
    image.color = {0.02f, 0.03f, 0.08f, fadeDepth};
    image.raycastTarget = false;
    fade.transform().SetAsFirstSibling();
    pops.push_back({&fade, Kind::Fade, 0.0f, fadeLife, screen, screen, screen, 0, world().time().frameCount});
    return;
  }
  if (engine::Camera* camera = engine::Camera::main())
    if (auto* shake = camera->gameObject().GetComponent<ImpactShake>()) shake->Kick(0.45f, 0.7f);
}

void FeedbackEffects::OnLateFrame() {
  float dt = world().time().deltaTime;
  for (Pop& pop : pops) {
    if (!pop.object) continue;
    pop.age += dt;
    float t = std::clamp(pop.age / pop.life, 0.0f, 1.0f);
    if (t >= 1.0f) {
      world().Destroy(*pop.object);
      pop.object.reset();
      continue;
    }
    // Under reduced motion nothing swells or blinks: pops sit still and fade.
    const bool calm = Calm();
    float swell = calm ? 1.0f : Swell(t);
    switch (pop.kind) {
      case Kind::Points: {
        Place(pop, pop.from + (pop.to - pop.from) * EaseOut(t));
        pop.object->transform().localScale = {swell, swell, 1.0f};
        if (auto* text = pop.object->GetComponent<engine::Text>()) text->color.a = t < 0.45f ? 1.0f : 1.0f - (t - 0.45f) / 0.55f;
        break;
      }
      case Kind::Edge: {
        // Two quick flashes, then it fades.
        float flash = calm ? 1.0f : 0.55f + 0.45f * std::cos(t * 4.0f * 3.14159265f);
        float alpha = (t < 0.6f ? 1.0f : 1.0f - (t - 0.6f) / 0.4f) * flash;
        pop.object->transform().localScale = {swell, swell, 1.0f};
        if (auto* image = pop.object->GetComponent<engine::ui::Image>()) image->color.a = alpha;
        if (auto* text = pop.object->GetComponentInChildren<engine::Text>()) text->color.a = std::min(1.0f, alpha + 0.3f);
        break;
      }
      case Kind::Coin: {
        // Up and over to the counter, shrinking as it lands.
        float k = t * t;
        glm::vec2 at = pop.from + (pop.to - pop.from) * k + glm::vec2(0.0f, 120.0f * std::sin(t * 3.14159265f));
        Place(pop, at);
        float size = swell * (1.0f - 0.4f * k);
        pop.object->transform().localScale = {size, size, 1.0f};
        break;
      }
      case Kind::Fade: {
        if (auto* image = pop.object->GetComponent<engine::ui::Image>()) image->color.a = fadeDepth * (1.0f - t);
        break;
      }
    }
  }
  std::erase_if(pops, [](const Pop& pop) { return !pop.object; });
}

void FeedbackEffects::OnHidden() {
  for (Pop& pop : pops)
    if (pop.object) world().Destroy(*pop.object);
  pops.clear();
}

int FeedbackEffects::Showing(const std::string& kind) const {
  Kind wanted = kind == "points" ? Kind::Points
                : kind == "edge"   ? Kind::Edge
                : kind == "fade"   ? Kind::Fade
                                   : Kind::Coin;
  return static_cast<int>(std::count_if(pops.begin(), pops.end(), [&](const Pop& p) { return p.object && p.kind == wanted; }));
}

std::string FeedbackEffects::LastCoinWorth() const {
  for (auto it = pops.rbegin(); it != pops.rend(); ++it)
    if (it->object && it->kind == Kind::Coin) {
      const auto* text = it->object->GetComponentInChildren<engine::Text>();
      return text ? text->text : std::string();
    }
  return {};
}

std::string FeedbackEffects::LastPoints() const {
  for (auto it = pops.rbegin(); it != pops.rend(); ++it)
    if (it->object && it->kind != Kind::Coin)
      if (auto* text = it->object->GetComponentInChildren<engine::Text>()) return text->text;
  return {};
}

}  // namespace session
