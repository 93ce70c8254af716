#pragma once
// A rectangle on the user-interface canvas, placed by anchors and a pivot
// the way phone layouts are: anchorMin and anchorMax pick a box inside the
// parent's rectangle (as fractions of it), sizeDelta is how much bigger than
// that box this rectangle is, and anchoredPosition moves the pivot away from
// its anchored place. Equal anchors give a fixed-size element pinned to a
// point of its parent; anchors (0,0)-(1,1) stretch it with the parent.
//
// All figures are logical screen pixels (720x1280, origin bottom-left, y up).
// The layout (engine/ui/Layout.h) computes the rectangle and places the
// object's transform at the pivot, so transform().position() is the pivot on
// the screen and the transform's scale and rotation apply to what is drawn.

#include <array>

#include <glm/glm.hpp>

#include "engine/Object.h"

namespace engine::ui {

struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool Contains(glm::vec2 p) const { return p.x >= x && p.x <= xMax() && p.y >= y && p.y <= yMax(); }
  bool operator==(const Rect&) const = default;
};

class UiRect final : public Component {
 public:
  glm::vec2 anchorMin{0.5f, 0.5f};
  glm::vec2 anchorMax{0.5f, 0.5f};
  glm::vec2 pivot{0.5f, 0.5f};
  glm::vec2 anchoredPosition{0.0f, 0.0f};
  glm::vec2 sizeDelta{100.0f, 100.0f};

  // Scene-data shorthands; each returns the rectangle for chaining.
  // Pinned to one point of the parent (0,0 bottom-left, 1,1 top-right), with
  // the pivot on that same point unless Pivot() says otherwise.
  UiRect& At(glm::vec2 anchor, glm::vec2 position, glm::vec2 size);
  // Stretched over the parent's box from `min` to `max`, inset by `inset`
  // pixels on every side (set a pivot other than the centre first).
  UiRect& Stretch(glm::vec2 min = {0, 0}, glm::vec2 max = {1, 1}, float inset = 0.0f);
  UiRect& Pivot(glm::vec2 value);

  // The rectangle as the last layout found it, in the object's own space
  // (the pivot at the origin).
  const Rect& rect() const { return laidOut; }
  // Its corners on the screen through the full transform: bottom-left,
  // top-left, top-right, bottom-right.
  std::array<glm::vec2, 4> ScreenCorners() const;
  // The smallest upright screen rectangle holding the corners.
  Rect ScreenRect() const;
  // Whether a screen point falls inside, the transform's scale and rotation
  // included.
  bool Contains(glm::vec2 screenPoint) const;

 private:
  friend struct LayoutAccess;
  Rect laidOut;
  glm::vec2 placed{0.0f};
  bool hasPlaced = false;
};

}  // namespace engine::ui
