#include "session/ThreatMarkers.h"

#include <algorithm>
#include <cmath>

#include "config/GameData.h"
#include "config/GameObjTags.h"
#include "engine/Camera.h"
#include "engine/Screen.h"
#include "engine/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRect.h"

namespace session {

engine::ui::Image& ThreatMarkers::Marker(std::size_t index) {
  while (markers.size() <= index || !markers[index]) {
    engine::GameObject& object = world().CreateObject("ThreatMarker", &transform());
    auto& rect = object.AddComponent<engine::ui::UiRect>();
    rect.anchorMin = {0.0f, 0.0f};
    rect.anchorMax = {0.0f, 0.0f};
    rect.sizeDelta = {22.0f, 44.0f};
    auto& image = object.AddComponent<engine::ui::Image>();
    image.sprite = markerSprite;
    image.preserveAspect = true;
    image.raycastTarget = false;
    // Warmer than a real rocket, so a marker never reads as one.
    image.color = {1.0f, 0.6f, 0.5f, 1.0f};
    if (markers.size() <= index)
      markers.emplace_back(&image);
    else
      markers[index] = &image;
  }
  return *markers[index];
}

void ThreatMarkers::OnLateFrame() {
  std::size_t used = 0;
  engine::Camera* camera = engine::Camera::main();
  if (camera && config::GameData::Instance().isRotate) {
    const glm::vec2 centre(engine::Screen::width * 0.5f, engine::Screen::height * 0.5f);
    const glm::vec2 half = centre - glm::vec2(margin);
    for (engine::GameObject* rocket : world().FindGameObjectsWithTag(config::GameObjTags::ROCKET_ENEMY)) {
      glm::vec2 screen(camera->WorldToScreenPoint(rocket->transform().position()));
      glm::vec2 d = screen - centre;
      if (std::abs(d.x) <= centre.x && std::abs(d.y) <= centre.y) continue;  // in view
      // Where the line from the centre to the rocket leaves the inset frame.
      float t = std::min(std::abs(d.x) > 1e-3f ? half.x / std::abs(d.x) : 1e9f,
                         std::abs(d.y) > 1e-3f ? half.y / std::abs(d.y) : 1e9f);
      engine::ui::Image& marker = Marker(used++);
      marker.gameObject().SetActive(true);
      marker.gameObject().GetComponent<engine::ui::UiRect>()->anchoredPosition = centre + d * t;
      // Full strength at the edge of the view, fading over about a screen away.
      float beyond = glm::length(d) * (1.0f - t);
      marker.color.a = std::clamp(1.0f - beyond / 900.0f, 0.35f, 0.95f);
    }
  }
  for (std::size_t i = used; i < markers.size(); ++i)
    if (auto* marker = markers[i].get()) marker->gameObject().SetActive(false);
}

int ThreatMarkers::shownCount() const {
  return static_cast<int>(std::count_if(markers.begin(), markers.end(), [](const auto& m) {
    return m && m->gameObject().activeSelf();
  }));
}

}  // namespace session
