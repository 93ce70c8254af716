#include "engine/ui/Layout.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/Screen.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/Slider.h"

namespace engine::ui {

struct LayoutAccess {
  static void Place(UiRect& rt, const Rect& rect, glm::vec2 position, bool force) {
    rt.laidOut = rect;
    if (force || !rt.hasPlaced || rt.placed != position) {
      rt.transform().localPosition.x = position.x;
      rt.transform().localPosition.y = position.y;
      rt.placed = position;
      rt.hasPlaced = true;
    }
  }
};

namespace {

constexpr Rect screenRect{0.0f, 0.0f, static_cast<float>(Screen::width), static_cast<float>(Screen::height)};

// The rectangle an object's children are laid out in: its parent's, or the
// whole screen for a canvas at the top.
Rect ParentRect(const GameObject& object) {
  if (Transform* parent = object.transform().parent())
    if (auto* rt = parent->gameObject().GetComponent<UiRect>()) return rt->rect();
  return screenRect;
}

// The group's children and their block are worked out in storage kept from
// pass to pass: the canvas lays out twice a frame, on the main thread, and
// each group is measured and arranged before the walk goes on to its
// children, so nothing is allocated for it once the storage is big enough.
const std::vector<UiRect*>& GroupChildren(const GameObject& object) {
  static std::vector<UiRect*> out;
  out.clear();
  for (Transform* child : object.transform().Children())
    if (child->gameObject().activeSelf() && !child->gameObject().IsRemoving())
      if (auto* rt = child->gameObject().GetComponent<UiRect>()) out.push_back(rt);
  return out;
}

// The children's block: its size, and each child's bottom-left corner in
// it with the block's top-left at (0, height).
struct Block {
  glm::vec2 size{0.0f};
  std::vector<glm::vec2> corners;
};

const Block& MeasureBlock(const LayoutGroup& group, const std::vector<UiRect*>& children) {
  static Block block;
  block.size = glm::vec2(0.0f);
  block.corners.clear();
  std::size_t n = children.size();
  if (n == 0) return block;
  switch (group.kind) {
    case LayoutGroup::Kind::Horizontal: {
      float x = 0.0f;
      for (auto* c : children) {
        block.corners.push_back({x, 0.0f});
        x += c->sizeDelta.x + group.spacing.x;
        block.size.y = std::max(block.size.y, c->sizeDelta.y);
      }
      block.size.x = x - group.spacing.x;
      // Each child is centred across the row by the alignment (below).
      break;
    }
    case LayoutGroup::Kind::Vertical: {
      float y = 0.0f;
      for (auto* c : children) {
        y += c->sizeDelta.y;
        block.corners.push_back({0.0f, -y});
        y += group.spacing.y;
        block.size.x = std::max(block.size.x, c->sizeDelta.x);
      }
      block.size.y = y - group.spacing.y;
      for (auto& corner : block.corners) corner.y += block.size.y;
      break;
    }
    case LayoutGroup::Kind::Grid: {
      std::size_t columns = static_cast<std::size_t>(std::max(1, group.columns));
      std::size_t used = std::min(n, columns);
      std::size_t rows = (n + columns - 1) / columns;
      block.size = {used * group.cellSize.x + (used - 1) * group.spacing.x,
                    rows * group.cellSize.y + (rows - 1) * group.spacing.y};
      for (std::size_t i = 0; i < n; ++i) {
        float col = static_cast<float>(i % columns);
        float row = static_cast<float>(i / columns);
        block.corners.push_back({col * (group.cellSize.x + group.spacing.x),
                                 block.size.y - (row + 1.0f) * group.cellSize.y - row * group.spacing.y});
      }
      break;
    }
  }
  return block;
}

void FitGroup(const LayoutGroup& group, UiRect& rt) {
  const auto& children = GroupChildren(rt.gameObject());
  if (group.kind == LayoutGroup::Kind::Grid)
    for (auto* c : children) c->sizeDelta = group.cellSize;
  const Block& block = MeasureBlock(group, children);
  glm::vec2 size = block.size + glm::vec2(group.padding.x + group.padding.z, group.padding.y + group.padding.w);
  if (rt.anchorMin.x == rt.anchorMax.x) rt.sizeDelta.x = size.x;
  if (rt.anchorMin.y == rt.anchorMax.y) rt.sizeDelta.y = size.y;
}

void ArrangeGroup(const LayoutGroup& group, const GameObject& object, const Rect& own) {
  const auto& children = GroupChildren(object);
  if (group.kind == LayoutGroup::Kind::Grid)
    for (auto* c : children) c->sizeDelta = group.cellSize;
  const Block& block = MeasureBlock(group, children);
  glm::vec2 areaMin(group.padding.x, group.padding.y);
  glm::vec2 areaSize(own.width - group.padding.x - group.padding.z, own.height - group.padding.y - group.padding.w);
  glm::vec2 origin = areaMin + (areaSize - block.size) * group.childAlignment;
  for (std::size_t i = 0; i < children.size(); ++i) {
    UiRect& c = *children[i];
    glm::vec2 corner = origin + block.corners[i];
    // Across a row or a column each child finds its own place by the alignment.
    if (group.kind == LayoutGroup::Kind::Horizontal) corner.y = areaMin.y + (areaSize.y - c.sizeDelta.y) * group.childAlignment.y;
    if (group.kind == LayoutGroup::Kind::Vertical) corner.x = areaMin.x + (areaSize.x - c.sizeDelta.x) * group.childAlignment.x;
    c.anchorMin = c.anchorMax = {0.0f, 0.0f};
    c.anchoredPosition = corner + c.sizeDelta * c.pivot;
  }
}

void LayOut(GameObject& object, const Rect& parentRect, bool force) {
  // Hidden panels (the hangar's rows during a flight) wait until they are
  // shown: the canvas lays out again before it draws or hit-tests.
  if (!force && !object.activeSelf()) return;
  Rect own = parentRect;  // an object without a rectangle passes its parent's on
  // The three parts the layout reads, each the object's first of its kind,
  // found in one look over its components (all three classes are final:
  // the exact type decides).
  UiRect* rt = nullptr;
  LayoutGroup* group = nullptr;
  Slider* slider = nullptr;
  for (const auto& owned : object.Components()) {
    Component* component = owned.get();
    const std::type_info& type = typeid(*component);
    if (type == typeid(UiRect)) {
      if (!rt) rt = static_cast<UiRect*>(component);
    } else if (type == typeid(LayoutGroup)) {
      if (!group) group = static_cast<LayoutGroup*>(component);
    } else if (type == typeid(Slider)) {
      if (!slider) slider = static_cast<Slider*>(component);
    }
  }
  static_assert(std::is_final_v<UiRect> && std::is_final_v<LayoutGroup> && std::is_final_v<Slider>);
  if (rt) {
    if (group && group->fitContent) FitGroup(*group, *rt);
    glm::vec2 lo(parentRect.x + rt->anchorMin.x * parentRect.width, parentRect.y + rt->anchorMin.y * parentRect.height);
    glm::vec2 hi(parentRect.x + rt->anchorMax.x * parentRect.width, parentRect.y + rt->anchorMax.y * parentRect.height);
    glm::vec2 size = hi - lo + rt->sizeDelta;
    glm::vec2 position = lo + (hi - lo) * rt->pivot + rt->anchoredPosition;
    own = {-rt->pivot.x * size.x, -rt->pivot.y * size.y, size.x, size.y};
    LayoutAccess::Place(*rt, own, position, force);
  }
  if (slider)
    if (UiRect* fill = slider->fillRect.get()) {
      fill->anchorMin = {0.0f, 0.0f};
      fill->anchorMax = {slider->normalizedValue(), 1.0f};
    }
  if (group) ArrangeGroup(*group, object, own);
  for (Transform* child : object.transform().Children()) LayOut(child->gameObject(), own, force);
}

}  // namespace

void RebuildLayout(GameObject& root) { LayOut(root, ParentRect(root), true); }

void UpdateLayout(GameObject& root) { LayOut(root, ParentRect(root), false); }

}  // namespace engine::ui
