#include "session/ThreatMarkers.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <glm/gtc/constants.hpp>

#include "engine/PortableMath.h"
#include "config/GameData.h"
#include "config/GameObjTags.h"
#include "engine/Camera.h"
#include "engine/MathUtil.h"
#include "engine/Screen.h"
#include "engine/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRect.h"

namespace session {

namespace {

std::string_view TagOf(ThreatMarkers::Kind kind) {
  static constexpr std::string_view tags[] = {config::GameObjTags::ROCKET_ENEMY, config::GameObjTags::RED_ROCKET_ENEMY,
                                              config::GameObjTags::BIG_ENEMY};
  return tags[static_cast<std::size_t>(kind)];
}

// SDL's software renderer (the headless screenshots) draws a picture turned
// by an exact quarter or half turn as if it were not turned at all; a hair
// off the exact angle draws right everywhere.
float Turn(float degrees) {
  const float off = std::remainder(degrees, 90.0f);
  const bool upright = std::abs(std::remainder(degrees, 360.0f)) < 1e-3f;
  return std::abs(off) < 1e-3f && !upright ? degrees + 0.05f : degrees;
}

engine::ui::Image& Layer(engine::World& world, const char* name, engine::GameObject& parent, float size) {
  engine::GameObject& object = world.CreateObject(name, &parent.transform());
  auto& rect = object.AddComponent<engine::ui::UiRect>();
  rect.anchorMin = rect.anchorMax = {0.5f, 0.5f};
  rect.sizeDelta = {size, size};
  auto& image = object.AddComponent<engine::ui::Image>();
  image.preserveAspect = true;
  image.raycastTarget = false;
  return image;
}

}  // namespace

ThreatMarkers::Marker& ThreatMarkers::MarkerOf(Kind kind, std::size_t index) {
  auto& pool = markers[static_cast<std::size_t>(kind)];
  if (pool.size() <= index) pool.resize(index + 1);
  Marker& marker = pool[index];
  if (!marker.root || !marker.badge || !marker.icon) {
    if (auto* old = marker.root.get()) world().Destroy(*old);
    const Look& look = looks[static_cast<std::size_t>(kind)];
    engine::GameObject& root = world().CreateObject("ThreatMarker", &transform());
    auto& rect = root.AddComponent<engine::ui::UiRect>();
    rect.anchorMin = rect.anchorMax = {0.0f, 0.0f};
    rect.sizeDelta = {look.size, look.size};
    // The badge's picture is twice its disc: the tip reaches out of it.
    marker.badge = &Layer(world(), "Badge", root, look.size * 2.0f);
    marker.badge->sprite = badgeSprites[static_cast<std::size_t>(kind)];
    marker.badge->color = look.tint;
    marker.icon = &Layer(world(), "Icon", root, look.size * 0.72f);
    marker.icon->sprite = look.icon;
    marker.root = &root;
    marker.phase = 0.0f;
  }
  return marker;
}

void ThreatMarkers::OnLateFrame() {
  std::array<std::size_t, kindCount> used{};
  shown.clear();
  engine::Camera* camera = engine::Camera::main();
  const float dt = world().time().deltaTime;
  if (camera && config::GameData::Instance().isRotate) {
    const glm::vec2 screen(engine::Screen::width, engine::Screen::height);
    const glm::vec2 centre = screen * 0.5f;
    const glm::mat4 toScreen = camera->WorldToScreenMatrix();  // the same for every threat
    for (std::size_t k = 0; k < kindCount; ++k) {
      const Kind kind = static_cast<Kind>(k);
      world().FindGameObjectsWithTag(TagOf(kind), threats);
      for (engine::GameObject* threat : threats) {
        if (!threat->activeInHierarchy()) continue;
        glm::vec2 at(toScreen * glm::vec4(threat->transform().position(), 1.0f));
        glm::vec2 d = at - centre;
        // In view once less than half of its picture is outside.
        const float showing = looks[k].reach * 0.5f;
        if (std::abs(d.x) <= centre.x + showing && std::abs(d.y) <= centre.y + showing) continue;
        // How far beyond the view's edge the threat is, and so how close it
        // is to coming into view.
        const float toEdge = std::min(std::abs(d.x) > 1e-3f ? centre.x / std::abs(d.x) : 1e9f,
                                      std::abs(d.y) > 1e-3f ? centre.y / std::abs(d.y) : 1e9f);
        const float beyond = glm::length(d) * (1.0f - toEdge);
        const float close = 1.0f - std::clamp(beyond / nearPixels, 0.0f, 1.0f);

        Marker& marker = MarkerOf(kind, used[k]++);
        // Bigger as it closes in, and a heartbeat that quickens.
        marker.phase = engine::portable::Fmod(marker.phase + dt * (0.8f + 2.6f * close), 1.0f);
        // (Under reduced motion it grows, but does not beat.)
        const float beat = config::GameData::Instance().reducedMotion
                               ? 0.0f
                               : 0.12f * close * engine::portable::Sin(marker.phase * 2.0f * glm::pi<float>());
        const float grown = 0.85f + 0.45f * close;
        const float scale = grown * (1.0f + beat);
        // The badge sits where the line from the centre to the threat crosses
        // a frame inset far enough for the whole badge, tip included (at the
        // top of its beat, so the beat does not shake it about).
        const float reach = tipReach * looks[k].size * grown * 1.12f;
        const float reachX = centre.x - sideInset - reach;
        const float reachY = centre.y - (d.y >= 0.0f ? topInset : bottomInset) - reach;
        const float t = std::min(std::abs(d.x) > 1e-3f ? reachX / std::abs(d.x) : 1e9f,
                                 std::abs(d.y) > 1e-3f ? reachY / std::abs(d.y) : 1e9f);

        const glm::vec2 low(sideInset + reach, bottomInset + reach);
        const glm::vec2 high(screen.x - sideInset - reach, screen.y - topInset - reach);

        engine::GameObject& root = *marker.root;
        root.SetActive(true);
        root.GetComponent<engine::ui::UiRect>()->anchoredPosition = KeptClear(centre + d * t, reach, low, high);
        root.transform().localScale = {scale, scale, 1.0f};
        // The tip points at the threat; the icon flies as the threat does.
        marker.badge->transform().SetLocalEulerAngles({0.0f, 0.0f, Turn(engine::portable::Atan2(d.y, d.x) * engine::Rad2Deg)});
        const glm::vec3 flying = threat->transform().up();
        marker.icon->transform().SetLocalEulerAngles(
            {0.0f, 0.0f, Turn(engine::portable::Atan2(flying.y, flying.x) * engine::Rad2Deg - 90.0f)});
        marker.badge->color.a = 0.72f + 0.28f * close;
        marker.icon->color.a = 0.85f + 0.15f * close;
        shown.emplace_back(close, &root.transform());
      }
    }
  }
  // Where markers overlap, the closest threat's is drawn on top.
  // (A stable insertion sort: a handful of markers, and nothing allocated.)
  for (std::size_t i = 1; i < shown.size(); ++i)
    for (std::size_t j = i; j > 0 && shown[j].first < shown[j - 1].first; --j) std::swap(shown[j], shown[j - 1]);
  for (auto& [close, marker] : shown) marker->SetAsLastSibling();
  for (std::size_t k = 0; k < kindCount; ++k)
    for (std::size_t i = used[k]; i < markers[k].size(); ++i)
      if (auto* root = markers[k][i].root.get()) root->SetActive(false);
}

glm::vec2 ThreatMarkers::KeptClear(glm::vec2 at, float reach, glm::vec2 low, glm::vec2 high) const {
  // A badge on a side of the screen slides up or down, one on the top or the
  // bottom slides across, to whichever end of the rectangle is nearer and
  // still inside the frame. (The rectangles are few and far apart: one pass
  // over them is enough.)
  const bool onSide = std::abs(at.x - low.x) < 0.5f || std::abs(at.x - high.x) < 0.5f;
  const int axis = onSide ? 1 : 0;
  for (const auto& ref : keepClear) {
    const engine::ui::UiRect* rect = ref.get();
    if (!rect || !rect->gameObject().activeInHierarchy()) continue;
    const engine::ui::Rect r = rect->ScreenRect();
    const glm::vec2 lo(r.x - reach, r.y - reach);
    const glm::vec2 hi(r.xMax() + reach, r.yMax() + reach);
    if (at.x <= lo.x || at.x >= hi.x || at.y <= lo.y || at.y >= hi.y) continue;
    const float before = lo[axis];
    const float after = hi[axis];
    const bool beforeFits = before >= low[axis];
    const bool afterFits = after <= high[axis];
    if (beforeFits && (!afterFits || at[axis] - before <= after - at[axis]))
      at[axis] = before;
    else if (afterFits)
      at[axis] = after;
  }
  return at;
}

int ThreatMarkers::shownCount(Kind kind) const {
  const auto& pool = markers[static_cast<std::size_t>(kind)];
  return static_cast<int>(std::count_if(pool.begin(), pool.end(), [](const Marker& m) {
    return m.root && m.root->activeSelf();
  }));
}

int ThreatMarkers::shownCount() const {
  return shownCount(Kind::Rocket) + shownCount(Kind::RedRocket) + shownCount(Kind::BigEnemy);
}

}  // namespace session
