#include "engine/ui/UiRect.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

UiRect& UiRect::At(glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
  anchorMin = anchorMax = anchor;
  pivot = anchor;
  anchoredPosition = position;
  sizeDelta = size;
  return *this;
}

UiRect& UiRect::Stretch(glm::vec2 min, glm::vec2 max, float inset) {
  anchorMin = min;
  anchorMax = max;
  sizeDelta = {-2.0f * inset, -2.0f * inset};
  // The same inset on every side whatever the pivot: the pivot decides how
  // a size difference splits between the two sides.
  anchoredPosition = glm::vec2(inset) + sizeDelta * pivot;
  return *this;
}

UiRect& UiRect::Pivot(glm::vec2 value) {
  pivot = value;
  return *this;
}

std::array<glm::vec2, 4> UiRect::ScreenCorners() const {
  const Rect& r = laidOut;
  const glm::vec3 local[4] = {{r.x, r.y, 0}, {r.x, r.yMax(), 0}, {r.xMax(), r.yMax(), 0}, {r.xMax(), r.y, 0}};
  glm::mat4 m = transform().LocalToWorldMatrix();
  std::array<glm::vec2, 4> out;
  for (int i = 0; i < 4; ++i) out[static_cast<std::size_t>(i)] = glm::vec2(m * glm::vec4(local[i], 1.0f));
  return out;
}

Rect UiRect::ScreenRect() const {
  auto corners = ScreenCorners();
  glm::vec2 lo = corners[0];
  glm::vec2 hi = corners[0];
  for (const auto& c : corners) {
    lo = glm::min(lo, c);
    hi = glm::max(hi, c);
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool UiRect::Contains(glm::vec2 screenPoint) const {
  // Back into the object's own space, where the rectangle is upright. A
  // rectangle squashed to nothing (a scale tween at 0) holds no point.
  glm::mat4 m = transform().LocalToWorldMatrix();
  if (std::abs(glm::determinant(glm::mat2(m))) < 1e-8f) return false;
  glm::vec3 local = glm::inverse(m) * glm::vec4(screenPoint, 0.0f, 1.0f);
  return laidOut.Contains(glm::vec2(local));
}

}  // namespace engine::ui
