// Where the canvas's anchors, pivots and layout groups put rectangles on the
// 720x1280 screen, and when the per-frame layout leaves a position alone.

#include <gtest/gtest.h>

#include <string>

#include "WorldFixture.h"
#include "engine/World.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/Slider.h"

namespace {

using engine::GameObject;
using engine::ui::LayoutGroup;
using engine::ui::Rect;
using engine::ui::UiRect;

// Each test builds a small tree of rectangles under a root, runs a layout pass from a chosen
// object, and compares the resulting screen rectangles or positions with numbers worked out by
// hand. The origin is the bottom-left corner and y grows upward, so "top" means the larger y. A
// field written on a rectangle, group or slider shows in the results after the next pass, so the
// tests change fields first, then lay out, then read. RebuildLayout places things outright, while
// UpdateLayout can leave a moved object where it is.
class LayoutTest : public WorldFixture {
 protected:
  // A null parent makes the object a root. The object gets a UiRect with default anchors and
  // pivot, so callers set whatever their numbers depend on.
  UiRect& Node(const std::string& name, GameObject* parent) {
    GameObject& o = world.CreateObject(name, parent ? &parent->transform() : nullptr);
    return o.AddComponent<UiRect>();
  }
};

// Checks the four numbers separately, so a failure shows which of them is off. The tolerance of
// 0.001 pixel absorbs float rounding from the anchor arithmetic.
void ExpectRect(const Rect& actual, const Rect& expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
  EXPECT_NEAR(actual.width, expected.width, 1e-3) << what;
  EXPECT_NEAR(actual.height, expected.height, 1e-3) << what;
}

// Anchors are fractions of the parent, sizeDelta is added to the span between them, and the pivot
// is the point of the child that lands on the anchor plus the position. In the first case the
// anchor is (360, 1140), the position lowers it to 1100, and a 200x100 child hanging from its top
// centre starts at (260, 1000).
TEST_F(LayoutTest, AnchorsAndPivotsPlaceRectanglesOnTheScreen) {
  struct Case {
    const char* what;
    glm::vec2 anchorMin, anchorMax, pivot, position, size;
    Rect screen;  // inside a 600x1000 panel whose bottom-left is at (60, 140)
  };
  // Where the two anchors differ, the size is relative: -20 on a 600x1000 span gives 580x980.
  // Where they coincide, the size is the child's own.
  const Case cases[] = {
      {"pinned to the top centre, pivot on top", {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -40}, {200, 100},
       {260, 1000, 200, 100}},
      {"pinned bottom-left, centre pivot", {0, 0}, {0, 0}, {0.5f, 0.5f}, {100, 50}, {40, 20}, {140, 180, 40, 20}},
      {"stretched with a 10-pixel margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {70, 150, 580, 980}},
      {"stretched across the bottom half", {0, 0}, {1, 0.5f}, {0.5f, 0}, {0, 0}, {0, 0}, {60, 140, 600, 500}},
      {"pinned right-middle, pivot left", {1, 0.5f}, {1, 0.5f}, {0, 0.5f}, {5, 0}, {50, 50}, {665, 615, 50, 50}},
  };
  UiRect& canvas = Node("canvas", nullptr);
  canvas.Stretch();
  UiRect& panel = Node("panel", &canvas.gameObject());
  panel.At({0.5f, 0.5f}, {0, 0}, {600, 1000});
  for (const Case& c : cases) {
    UiRect& child = Node(c.what, &panel.gameObject());
    child.anchorMin = c.anchorMin;
    child.anchorMax = c.anchorMax;
    child.pivot = c.pivot;
    child.anchoredPosition = c.position;
    child.sizeDelta = c.size;
  }
  engine::ui::RebuildLayout(canvas.gameObject());
  ExpectRect(canvas.ScreenRect(), {0, 0, 720, 1280}, "canvas");
  ExpectRect(panel.ScreenRect(), {60, 140, 600, 1000}, "panel");
  // Child i belongs to case i because the children were created in table order. The "inset" child
  // is added after this loop, so it does not shift the indexes.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    auto* child = panel.transform().GetChild(static_cast<int>(i))->gameObject().GetComponent<UiRect>();
    ExpectRect(child->ScreenRect(), cases[i].screen, cases[i].what);
  }
  // Stretch keeps its margin whatever the pivot.
  UiRect& corner = Node("inset", &panel.gameObject());
  // A margin of 12 on both sides takes 24 off each dimension: 600x1000 becomes 576x976, starting
  // at (60 + 12, 140 + 12).
  corner.Pivot({0, 0}).Stretch({0, 0}, {1, 1}, 12);
  // The pass can start at the new child because the panel above it was laid out already.
  engine::ui::RebuildLayout(corner.gameObject());
  ExpectRect(corner.ScreenRect(), {72, 152, 576, 976}, "inset with a corner pivot");
}

// One row object goes through three arrangements in turn. Settings not written again carry over
// from one stage to the next, so the order of the stages matters to the expected numbers.
TEST_F(LayoutTest, GroupsArrangeActiveChildrenInSiblingOrder) {
  UiRect& canvas = Node("canvas", nullptr);
  canvas.Stretch();
  UiRect& row = Node("row", &canvas.gameObject());
  row.At({0.5f, 0.5f}, {0, 0}, {400, 100});
  auto& group = row.gameObject().AddComponent<LayoutGroup>();
  group.spacing = {10, 0};
  // Heights are 40, 60 and 80, so centring across the row gives each item a different y: 640 - 20
  // = 620 for the first and 640 - 40 = 600 for the third.
  for (int i = 0; i < 3; ++i) Node("item" + std::to_string(i), &row.gameObject()).sizeDelta = {80, 40 + 20.0f * i};
  row.transform().GetChild(1)->gameObject().SetActive(false);  // takes no room
  engine::ui::RebuildLayout(canvas.gameObject());
  auto item = [&](int i) { return row.transform().GetChild(i)->gameObject().GetComponent<UiRect>()->ScreenRect(); };
  // Two items of 80 and a gap of 10, centred in 400 around x = 360.
  ExpectRect(item(0), {275, 620, 80, 40}, "first, centred across the row");
  ExpectRect(item(2), {365, 600, 80, 80}, "third, after the hidden second");

  group.kind = LayoutGroup::Kind::Grid;
  group.cellSize = {100, 50};
  group.spacing = {20, 10};
  group.columns = 2;
  // Left and top. The row covers x 160..560 and y 590..690, so the first cell is at y 690 - 50 =
  // 640 and the second row is 50 + 10 lower, at 580.
  group.childAlignment = {0, 1};
  row.transform().GetChild(1)->gameObject().SetActive(true);
  engine::ui::RebuildLayout(canvas.gameObject());
  ExpectRect(item(0), {160, 640, 100, 50}, "grid: top-left cell");
  ExpectRect(item(1), {280, 640, 100, 50}, "grid: top-right cell");
  ExpectRect(item(2), {160, 580, 100, 50}, "grid: second row");

  group.kind = LayoutGroup::Kind::Vertical;
  // The row now takes its size from its children: 100 + 5 + 5 = 110 wide and 150 + 8 + 10 = 168
  // high. It stays centred on (360, 640), which puts its corner at (305, 556).
  group.fitContent = true;
  group.padding = {5, 5, 5, 5};
  group.spacing = {0, 4};
  engine::ui::RebuildLayout(canvas.gameObject());
  // Three cells of 50 with two gaps of 4 and the padding: the column fits them.
  ExpectRect(row.ScreenRect(), {305, 556, 110, 168}, "the column grew to its children");
  // The column's top is 556 + 168 = 724. Less the padding of 5 and the height of 50, the first
  // item starts at 669.
  ExpectRect(item(0), {310, 669, 100, 50}, "column: first on top");
}

// The per-frame pass must not undo a tween, so it moves an object when the computed place differs
// from the one computed before, not when the object has merely left it.
TEST_F(LayoutTest, APositionSetByHandStaysUntilTheLayoutAnswerChanges) {
  UiRect& canvas = Node("canvas", nullptr);
  canvas.Stretch();
  UiRect& badge = Node("badge", &canvas.gameObject());
  badge.At({0, 0}, {100, 100}, {10, 10});
  auto x = [&] { return badge.transform().position().x; };
  engine::ui::UpdateLayout(canvas.gameObject());
  EXPECT_FLOAT_EQ(x(), 100);
  // A tween moves it: the next frame's pass keeps the tween's place...
  badge.transform().localPosition.x += 30;
  engine::ui::UpdateLayout(canvas.gameObject());
  EXPECT_FLOAT_EQ(x(), 130);
  // ...a changed layout places it anew, and a rebuild always does.
  badge.anchoredPosition.x = 110;
  engine::ui::UpdateLayout(canvas.gameObject());
  EXPECT_FLOAT_EQ(x(), 110);
  // The object stands at 140 while the layout's answer is still 110. A rebuild puts it back
  // although no field changed.
  badge.transform().localPosition.x += 30;
  engine::ui::RebuildLayout(canvas.gameObject());
  EXPECT_FLOAT_EQ(x(), 110);
}

// The fill's width is the value's share of the range times the bar's width: 120 / 250 of 400 is
// 192. Values outside the range are clamped (300 fills all 400, 5 in 10..20 fills nothing), and an
// empty range 0..0 gives width 0 instead of a division by zero.
TEST_F(LayoutTest, ASliderFillsToItsValue) {
  UiRect& bar = Node("bar", nullptr);
  bar.At({0, 0}, {0, 0}, {400, 20});
  auto& slider = bar.gameObject().AddComponent<engine::ui::Slider>();
  UiRect& fill = Node("fill", &bar.gameObject());
  // The left pivot keeps the fill's left edge in place while its width changes, which the x check
  // in the loop relies on.
  fill.Pivot({0, 0.5f}).Stretch();
  slider.fillRect = &fill;
  struct Case {
    float min, max, value, width;
  };
  for (const Case& c : {Case{0, 250, 120, 192}, Case{0, 250, 300, 400}, Case{0, 0, 0, 0}, Case{10, 20, 5, 0}}) {
    slider.minValue = c.min;
    slider.maxValue = c.max;
    slider.value = c.value;
    engine::ui::RebuildLayout(bar.gameObject());
    EXPECT_NEAR(fill.ScreenRect().width, c.width, 1e-3) << c.min << ".." << c.max << " at " << c.value;
    EXPECT_NEAR(fill.ScreenRect().x, 0, 1e-3);
  }
}

}  // namespace
