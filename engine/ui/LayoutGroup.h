#pragma once
// Lays out the active children of its object in a row, a column or a grid,
// in sibling order, so a list built from a template at run time (a hangar
// row) arranges itself. Children keep their own size (sizeDelta), except in
// a grid, where each takes cellSize. The layout overrides the children's
// anchors and positions; inactive children take no room.

#include <glm/glm.hpp>

#include "engine/Object.h"

namespace engine::ui {

class LayoutGroup final : public Component {
 public:
  enum class Kind { Horizontal, Vertical, Grid };

  Kind kind = Kind::Horizontal;
  glm::vec2 spacing{0.0f, 0.0f};         // between columns (x) and rows (y)
  glm::vec4 padding{0.0f};                // left, bottom, right, top
  glm::vec2 cellSize{100.0f, 100.0f};     // grid only
  int columns = 3;                        // grid only
  // Where the block of children sits in the padded box: 0 left or bottom,
  // 0.5 centred, 1 right or top.
  glm::vec2 childAlignment{0.5f, 0.5f};
  // Resize the group itself to its children, on each axis where its anchors
  // meet (a row that grows with its entries).
  bool fitContent = false;
};

}  // namespace engine::ui
