// The sideways-scrolling strip: a drag moves its row and stops at the row's
// ends, a drag is never a tap, a short press still is, and a panel over the
// strip keeps its presses.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WorldFixture.h"
#include "engine/Button.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/ScrollStrip.h"

namespace {

using engine::GameObject;
using engine::ui::UiRect;

// Notes whether a game handler was shown the pointer at all.
class Probe final : public engine::Component {
 public:
  void OnFrame() override {
    const engine::Input& in = world().input();
    if (in.PointerDown() || in.PointerHeld() || in.PointerUp()) ++seen;
  }
  int seen = 0;
};

class ScrollRectTest : public WorldFixture {
 protected:
  // A 400-pixel strip at x 100..500, y 500..700, holding a row of five
  // 200-pixel entries: 1000 pixels, so it scrolls by up to 600.
  void SetUp() override {
    WorldFixture::SetUp();
    probe = &world.CreateObject("steering").AddComponent<Probe>();
    canvas = &world.CreateObject("canvas");
    canvas->AddComponent<UiRect>().At({0, 0}, {0, 0}, {720, 1280});
    canvas->AddComponent<engine::ui::Canvas>();
    GameObject& strip = world.CreateObject("strip", &canvas->transform());
    strip.AddComponent<UiRect>().At({0, 0}, {100, 500}, {400, 200});
    scroll = &strip.AddComponent<engine::ui::ScrollStrip>();
    GameObject& row = world.CreateObject("row", &strip.transform());
    auto& rowRect = row.AddComponent<UiRect>();
    rowRect.anchorMin = {0, 0};
    rowRect.anchorMax = {0, 1};
    rowRect.pivot = {0, 0.5f};
    rowRect.sizeDelta = {0, 0};
    auto& group = row.AddComponent<engine::ui::LayoutGroup>();
    group.fitContent = true;
    scroll->content = &rowRect;
    for (int i = 0; i < 5; ++i) {
      GameObject& entry = world.CreateObject("e" + std::to_string(i), &row.transform());
      entry.AddComponent<UiRect>().sizeDelta = {200, 200};
      entry.AddComponent<engine::ui::Image>();
      auto& button = entry.AddComponent<engine::Button>();
      button.AddListener([this, i] { taps.push_back(i); });
      entries.push_back(&button);
    }
    world.Frame(dt);
  }

  void Press(glm::vec2 at) { Pointer(true, at); }
  void Move(glm::vec2 at) { Pointer(true, at); }
  void Release(glm::vec2 at) { Pointer(false, at); }
  void Pointer(bool down, glm::vec2 at) {
    world.input().SetPointer(down, at);
    world.Frame(dt);
  }
  // The left edge of entry i on the screen.
  float Left(int i) { return entries[static_cast<std::size_t>(i)]->gameObject().GetComponent<UiRect>()->ScreenRect().x; }

  static constexpr float dt = 1.0f / 60.0f;
  Probe* probe = nullptr;
  GameObject* canvas = nullptr;
  engine::ui::ScrollStrip* scroll = nullptr;
  std::vector<engine::Button*> entries;
  std::vector<int> taps;
};

TEST_F(ScrollRectTest, AShortPressTapsTheEntryUnderItAndTheGameDoesNotSeeIt) {
  EXPECT_FLOAT_EQ(Left(0), 100.0f);
  Press({350, 600});  // entry 1 spans 300..500
  EXPECT_TRUE(entries[1]->isPressed());
  Move({360, 610});  // a wobble within the threshold
  EXPECT_TRUE(entries[1]->isPressed());
  Release({360, 610});
  EXPECT_EQ(taps, std::vector<int>{1});
  EXPECT_FALSE(entries[1]->isPressed());
  EXPECT_FLOAT_EQ(scroll->scrollOffset(), 0.0f);
  EXPECT_EQ(probe->seen, 0);
}

TEST_F(ScrollRectTest, ADragMovesTheRowStopsAtItsEndsAndTapsNothing) {
  Press({450, 600});
  Move({300, 600});
  EXPECT_TRUE(scroll->isDragging());
  EXPECT_FALSE(entries[1]->isPressed()) << "a drag lets go of the entry it began on";
  EXPECT_FLOAT_EQ(scroll->scrollOffset(), -150.0f);
  EXPECT_FLOAT_EQ(Left(0), -50.0f);
  // Far past the end: the row's right edge stops at the strip's.
  Move({-900, 600});
  EXPECT_FLOAT_EQ(scroll->scrollOffset(), -600.0f);
  EXPECT_FLOAT_EQ(Left(4), 300.0f);
  // Back over an entry before letting go still taps nothing.
  Move({450, 600});
  Release({450, 600});
  EXPECT_TRUE(taps.empty());
  EXPECT_FALSE(scroll->isDragging());
  EXPECT_FLOAT_EQ(scroll->scrollOffset(), 0.0f);

  // A second drag starts from where the first left the row, and the start
  // of the row is an end too.
  Press({200, 600});
  Move({100, 600});
  Release({100, 600});
  EXPECT_FLOAT_EQ(scroll->scrollOffset(), -100.0f);
  Press({200, 600});
  Move({600, 600});
  Release({600, 600});
  EXPECT_FLOAT_EQ(scroll->scrollOffset(), 0.0f);
  EXPECT_TRUE(taps.empty());
  EXPECT_EQ(probe->seen, 0);
}

TEST_F(ScrollRectTest, ARowThatShrinksStaysInBoundsAndOneThatFitsSitsCentred) {
  Press({450, 600});
  Move({-900, 600});
  Release({-900, 600});
  ASSERT_FLOAT_EQ(scroll->scrollOffset(), -600.0f);
  // Three entries go: the row is 400 wide now, as wide as the strip.
  for (int i = 2; i < 5; ++i) world.Destroy(entries[static_cast<std::size_t>(i)]->gameObject());
  world.Frame(dt);
  world.Frame(dt);
  EXPECT_FLOAT_EQ(scroll->scrollOffset(), 0.0f);
  EXPECT_FLOAT_EQ(Left(0), 100.0f);
  // One more: 200 wide, centred, and a drag does not move it.
  world.Destroy(entries[1]->gameObject());
  world.Frame(dt);
  world.Frame(dt);
  EXPECT_FLOAT_EQ(Left(0), 200.0f);
  Press({300, 600});
  Move({100, 600});
  Release({100, 600});
  EXPECT_FLOAT_EQ(Left(0), 200.0f);
  EXPECT_TRUE(taps.empty());
}

TEST_F(ScrollRectTest, APanelOverTheStripKeepsItsPresses) {
  GameObject& panel = world.CreateObject("panel", &canvas->transform());
  panel.AddComponent<UiRect>().At({0, 0}, {0, 0}, {720, 1280});
  panel.AddComponent<engine::ui::Image>();
  world.Frame(dt);
  Press({350, 600});
  EXPECT_FALSE(entries[1]->isPressed());
  Move({100, 600});
  Release({100, 600});
  EXPECT_FLOAT_EQ(scroll->scrollOffset(), 0.0f);
  EXPECT_TRUE(taps.empty());

  panel.SetActive(false);
  Press({350, 600});
  Release({350, 600});
  EXPECT_EQ(taps, std::vector<int>{1});
}

}  // namespace
