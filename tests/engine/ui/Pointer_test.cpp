// The canvas's pointer handling: what counts as a tap, which of two
// overlapping panels takes it, and which presses the game still sees.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WorldFixture.h"
#include "engine/Button.h"
#include "engine/Log.h"
#include "engine/Text.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRect.h"

namespace {

using engine::GameObject;
using engine::ui::UiRect;

// Notes every pointer state a game handler is shown, in fixed steps and in
// per-frame handlers (steering reads one or the other).
class Probe final : public engine::Component {
 public:
  void OnFixedStep() override { Note(); }
  void OnFrame() override { Note(); }
  void Note() {
    const engine::Input& in = world().input();
    if (in.PointerDown() || in.PointerHeld() || in.PointerUp()) ++seen;
  }
  int seen = 0;
};

class PointerTest : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    // Made before the canvas: the canvas still sees the pointer first.
    probe = &world.CreateObject("steering").AddComponent<Probe>();
    canvas = &Element("canvas", nullptr, {0, 0}, {720, 1280});
    canvas->AddComponent<engine::ui::Canvas>();
    play = &MakeButton("play", *canvas, {100, 100}, {200, 100});
    GameObject& hud = Element("score", canvas, {0, 900}, {720, 380});
    auto& score = hud.AddComponent<engine::Text>();
    score.text = "12";
    score.raycastTarget = false;
    panel = &Element("panel", canvas, {0, 0}, {720, 1280});
    panel->AddComponent<engine::ui::Image>();
    back = &MakeButton("back", *panel, {500, 1100}, {100, 100});
    panel->SetActive(false);
    world.Frame(dt);
  }

  GameObject& Element(const std::string& name, GameObject* parent, glm::vec2 corner, glm::vec2 size) {
    GameObject& o = world.CreateObject(name, parent ? &parent->transform() : nullptr);
    o.AddComponent<UiRect>().At({0, 0}, corner, size);
    return o;
  }
  engine::Button& MakeButton(const std::string& name, GameObject& parent, glm::vec2 corner, glm::vec2 size) {
    GameObject& o = Element(name, &parent, corner, size);
    o.AddComponent<engine::ui::Image>();
    auto& button = o.AddComponent<engine::Button>();
    button.AddListener([this, name] { taps.push_back(name); }, "On" + name);
    return button;
  }

  void Down(glm::vec2 at) {
    world.input().SetPointer(true, at);
    world.Frame(dt);
  }
  void Move(glm::vec2 at) {
    world.input().SetPointer(true, at);
    world.Frame(dt);
  }
  void Up(glm::vec2 at) {
    world.input().SetPointer(false, at);
    world.Frame(dt);
  }
  void TapAt(glm::vec2 at) {
    Down(at);
    Up(at);
  }

  static constexpr float dt = 1.0f / 60.0f;
  static constexpr glm::vec2 onPlay{200, 150};
  static constexpr glm::vec2 onBack{550, 1150};
  static constexpr glm::vec2 nowhere{600, 500};
  Probe* probe = nullptr;
  GameObject* canvas = nullptr;
  GameObject* panel = nullptr;
  engine::Button* play = nullptr;
  engine::Button* back = nullptr;
  std::vector<std::string> taps;
};

TEST_F(PointerTest, ATapIsAPressAndAReleaseOverTheSameButton) {
  struct Case {
    const char* what;
    glm::vec2 down;
    std::vector<glm::vec2> moves;
    glm::vec2 up;
    int taps;
  };
  const Case cases[] = {
      {"press and release on it", onPlay, {}, onPlay, 1},
      {"released elsewhere", onPlay, {}, nowhere, 0},
      {"pressed elsewhere, released on it", nowhere, {}, onPlay, 0},
      {"slid off and back before the release", onPlay, {nowhere, {150, 120}}, {150, 120}, 1},
  };
  for (const Case& c : cases) {
    taps.clear();
    Down(c.down);
    for (glm::vec2 at : c.moves) Move(at);
    Up(c.up);
    world.Frame(dt);
    EXPECT_EQ(static_cast<int>(taps.size()), c.taps) << c.what;
  }
  // Down and up between two frames is still a tap.
  taps.clear();
  world.input().SetPointer(true, onPlay);
  world.input().SetPointer(false, onPlay);
  world.Frame(dt);
  EXPECT_EQ(taps, std::vector<std::string>{"play"});
}

TEST_F(PointerTest, AButtonShowsItselfPressedOnlyWhileTheFingerIsOnIt) {
  Down(onPlay);
  EXPECT_TRUE(play->isPressed());
  Move(nowhere);
  EXPECT_FALSE(play->isPressed());
  Move(onPlay);
  EXPECT_TRUE(play->isPressed());
  Up(onPlay);
  EXPECT_FALSE(play->isPressed());
}

TEST_F(PointerTest, OnlyTheTopmostPanelTakesATap) {
  panel->SetActive(true);
  TapAt(onPlay);  // covered by the panel, which has no button there
  EXPECT_TRUE(taps.empty());
  TapAt(onBack);
  EXPECT_EQ(taps, std::vector<std::string>{"back"});

  // A button that cannot be tapped still covers what is under it.
  panel->SetActive(false);
  back->interactable = false;
  back->transform().SetParent(&canvas->transform(), true);
  taps.clear();
  TapAt(onBack);
  EXPECT_TRUE(taps.empty());
  back->interactable = true;
  TapAt(onBack);
  EXPECT_EQ(taps, std::vector<std::string>{"back"});
}

TEST_F(PointerTest, PressesOnButtonsAreConsumedAndTheRestReachTheGame) {
  Down(onPlay);
  Move(onPlay);
  Move(onPlay);
  Up(onPlay);
  EXPECT_EQ(probe->seen, 0) << "steering saw a press that tapped a button";
  EXPECT_EQ(taps.size(), 1u);

  // The in-flight score catches no presses: a drag over it steers.
  Down({360, 1000});
  EXPECT_GT(probe->seen, 0);
  int before = probe->seen;
  Move({300, 1000});
  Up({300, 1000});
  EXPECT_GT(probe->seen, before);

  // A panel with nothing to tap hides the button but does not take the press.
  panel->SetActive(true);
  before = probe->seen;
  TapAt(onPlay);
  EXPECT_GT(probe->seen, before);
  EXPECT_EQ(taps.size(), 1u);
}

TEST_F(PointerTest, ListenersAddedAtRunTimeCanBeRemoved) {
  int extra = 0;
  int id = play->AddListener([&extra] { ++extra; });
  TapAt(onPlay);
  play->RemoveListener(id);
  TapAt(onPlay);
  EXPECT_EQ(extra, 1);
  EXPECT_EQ(taps.size(), 2u);
  EXPECT_TRUE(play->IsBoundTo("Onplay"));
}

}  // namespace
