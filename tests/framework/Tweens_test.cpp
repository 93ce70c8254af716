// The colour and curve tweens: what each frame applies, the delays of first
// and later passes, looping, and stopping on hide.

#include <gtest/gtest.h>

#include "WorldFixture.h"

#include <vector>

#include "engine/Log.h"
#include "engine/Text.h"
#include "engine/World.h"
#include "engine/ui/Image.h"
#include "framework/ColorTween2.h"
#include "framework/CurveTween2.h"

namespace {

using engine::Color;
using engine::GameObject;

// A quarter second is exact in binary, so sums of frames carry no rounding error and the tests can
// compare times and fractions exactly.
constexpr float frame = 0.25f;

// Shared by the colour and curve tests. Most of them build the object inactive, set the tween up
// and then show it, because with startOnShow the pass begins inside SetActive.
class Tweens : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    // The tweens read the frame time; let one steady frame go by before the
    // object under test appears, as in a running game.
    world.Frame(frame);
  }
};

// A gradient from black to white whose red channel reads back the fraction.
engine::Gradient Ramp() {
  // The alpha keys rise from 0 to 1 as well, so alpha follows the same fraction as the red
  // channel.
  return engine::Gradient({{Color{0, 0, 0, 1}, 0.0f}, {Color{1, 1, 1, 1}, 1.0f}}, {{0.0f, 0.0f}, {1.0f, 1.0f}});
}

TEST_F(Tweens, ColourTweenAppliesEachFractionThenExactlyOneThenEnds) {
  GameObject& object = world.CreateObject("panel");
  object.SetActive(false);
  auto& image = object.AddComponent<engine::ui::Image>();
  auto& tween = object.AddComponent<framework::ColorTween2>();
  tween.gradient = Ramp();
  int ends = 0;
  tween.onEnd.AddListener([&] { ++ends; });

  object.SetActive(true);  // startOnShow
  // The first value is read before any frame has run: showing the object already applies fraction
  // 0. Four frames of 0.25 then complete the default duration of 1 s.
  std::vector<float> applied{image.color.r};
  for (int i = 0; i < 4; ++i) {
    world.Frame(frame);
    applied.push_back(image.color.r);
  }
  EXPECT_EQ(applied, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f, 1.0f}));
  EXPECT_EQ(ends, 1);
  // Another full pass length goes by, enough for an unwanted second pass to end and be counted.
  for (int i = 0; i < 4; ++i) world.Frame(frame);
  EXPECT_EQ(ends, 1) << "no loop: one pass only";
}

TEST_F(Tweens, ColourTweenWaitsItsDelayOnEveryLoopAndAlphaOnlyKeepsHues) {
  GameObject& object = world.CreateObject("badge");
  object.SetActive(false);
  auto& image = object.AddComponent<engine::ui::Image>();
  // Pure red here and pure blue on the label are hues that the gradient's grey of 0.3 would
  // visibly change if more than alpha were written.
  image.color = {1, 0, 0, 1};
  auto& text = world.CreateObject("label").AddComponent<engine::Text>();
  text.color = {0, 0, 1, 1};
  auto& tween = object.AddComponent<framework::ColorTween2>();
  tween.gradient = engine::Gradient({{Color{0.3f, 0.3f, 0.3f, 1}, 0.0f}}, {{1.0f, 0.0f}, {0.0f, 1.0f}});
  tween.alphaOnly = true;
  // The label sits on another object, so it is reached through this list and not through the
  // tween's own object.
  tween.additionalTargets = {&text};
  tween.initialDleay = 0.5f;
  tween.duration = 0.5f;
  tween.loop = true;
  std::vector<double> endTimes;
  tween.onEnd.AddListener([&] { endTimes.push_back(world.time().time); });

  object.SetActive(true);
  // Every gap is measured from the show. The delay ends at 0.5 s with fraction 0, the frame at
  // 0.75 s gives 0.25 / 0.5 = 0.5, and the frame at 1.0 s lands on the end.
  double shown = world.time().time;
  world.Frame(frame);
  EXPECT_FLOAT_EQ(image.color.a, 1.0f) << "still waiting";
  world.Frame(frame);  // the delay is over: fraction 0
  EXPECT_FLOAT_EQ(image.color.a, 1.0f);
  world.Frame(frame);  // fraction 0.5
  EXPECT_FLOAT_EQ(image.color.a, 0.5f);
  EXPECT_EQ(image.color.r, 1.0f);
  EXPECT_EQ(text.color.b, 1.0f);
  EXPECT_FLOAT_EQ(text.color.a, 0.5f);
  // With the three frames above this makes 15, or 3.75 s. Ends fall at 1, 2 and 3 s and the fourth
  // would come at 4 s, hence exactly three.
  for (int i = 0; i < 12; ++i) world.Frame(frame);
  // Each pass: 0.5 s of delay, then 0.5 s of fading, landing a frame later.
  ASSERT_EQ(endTimes.size(), 3u);
  EXPECT_DOUBLE_EQ(endTimes[0] - shown, 1.0);
  EXPECT_DOUBLE_EQ(endTimes[1] - endTimes[0], 1.0);
  EXPECT_DOUBLE_EQ(endTimes[2] - endTimes[1], 1.0);
}

TEST_F(Tweens, ColourTweenStopsWhenHiddenWithoutAnEndEvent) {
  GameObject& object = world.CreateObject("panel");
  auto& image = object.AddComponent<engine::ui::Image>();
  auto& tween = object.AddComponent<framework::ColorTween2>();
  tween.gradient = Ramp();
  int ends = 0;
  tween.onEnd.AddListener([&] { ++ends; });
  world.Frame(frame);
  object.SetActive(false);
  // Whatever fraction has been reached is taken as the reference; the test asks just that it stays
  // put while hidden.
  float kept = image.color.r;
  // Two seconds, twice the length of a pass, so a tween still running would have moved the colour
  // and raised its end event.
  for (int i = 0; i < 8; ++i) world.Frame(frame);
  EXPECT_EQ(image.color.r, kept);
  EXPECT_EQ(ends, 0);

  // A pass of no length lands on the end once and does not loop.
  tween.duration = 0;
  tween.loop = true;
  object.SetActive(true);
  // No frame has run since the show, so a zero duration must finish inside the start itself.
  // Looping on would repeat without any time passing.
  EXPECT_EQ(image.color.r, 1.0f);
  EXPECT_EQ(ends, 1);
}

// One timing case for a looping curve tween with a 1 s run. onStart fires before the delay, so a
// gap holds the delay of the pass that opens it: with delays 2 and 1 the first gap is 2 + 1 = 3
// and the later ones 1 + 1 = 2. A loop delay of 0 falls back to the initial delay, giving 3 each
// time.
struct DelayCase {
  float initialDelay;
  float loopDelay;
  bool hideAndShow;             // after the second pass has started
  std::vector<double> gaps;     // between the start of one pass and the next
};

// GoogleTest finds this overload through the type's namespace and uses it to describe the case in
// failure messages.
void PrintTo(const DelayCase& c, std::ostream* os) {
  *os << "initial " << c.initialDelay << ", loop " << c.loopDelay << (c.hideAndShow ? ", re-shown" : "");
}

class CurveTweenDelays : public Tweens, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(CurveTweenDelays, EachPassWaitsTheDelayItShould) {
  const DelayCase& c = GetParam();
  GameObject& object = world.CreateObject("mover");
  object.SetActive(false);
  auto& tween = object.AddComponent<framework::CurveTween2>();
  tween.startPoint.valAbsolute = {0, 0, 0};
  tween.endPoint.valAbsolute = {4, 0, 0};
  tween.initialDelay = c.initialDelay;
  tween.loopDelay = c.loopDelay;
  tween.duration = 1.0f;
  tween.loop = true;
  std::vector<double> starts;
  std::vector<float> endPose;
  tween.onStart.AddListener([&] { starts.push_back(world.time().time); });
  tween.onEnd.AddListener([&] { endPose.push_back(object.transform().localPosition.x); });

  object.SetActive(true);
  world.Frame(frame);
  // Without a delay the object is already moving by now, so the held start pose can be checked
  // just for delayed cases.
  if (c.initialDelay > 0) {
    EXPECT_EQ(object.transform().localPosition.x, 0.0f) << "the start pose is held during the delay";
  }
  while (world.time().time < 20.0) {
    world.Frame(frame);
    // The re-show raises onStart at once, which takes the count to 3, so this branch runs a single
    // time. That immediate start is the gap of 0 in the last case.
    if (c.hideAndShow && starts.size() == 2 && object.activeSelf()) {
      object.SetActive(false);
      object.SetActive(true);
    }
  }
  // Stops here if passes are missing, because n gaps need n + 1 starts and the loop below indexes
  // them.
  ASSERT_GE(starts.size(), c.gaps.size() + 1);
  for (std::size_t i = 0; i < c.gaps.size(); ++i) EXPECT_DOUBLE_EQ(starts[i + 1] - starts[i], c.gaps[i]) << "pass " << i;
  // Needed because the loop below would pass without checking anything if no pass had ended.
  EXPECT_FALSE(endPose.empty());
  for (float x : endPose) EXPECT_FLOAT_EQ(x, 4.0f) << "every pass lands on its end point";
}

// A pass is its delay plus the 1 s run. A hide and show restarts at once,
// and the restarted pass waits the initial delay again.
INSTANTIATE_TEST_SUITE_P(Passes, CurveTweenDelays,
                         ::testing::Values(DelayCase{2, 0, false, {3, 3, 3}}, DelayCase{2, 1, false, {3, 2, 2, 2}},
                                           DelayCase{0, 1, false, {1, 2, 2}}, DelayCase{0, 0, false, {1, 1, 1}},
                                           DelayCase{2, 1, true, {3, 0, 3, 2}}));

TEST_F(Tweens, CurveTweenAddsTimeBeforeApplyingAndFollowsLiveReferences) {
  GameObject& object = world.CreateObject("mover");
  GameObject& goal = world.CreateObject("goal");
  goal.transform().localPosition = {0, 8, 0};
  object.SetActive(false);
  auto& tween = object.AddComponent<framework::CurveTween2>();
  tween.space = framework::CurveTween2::Space::Global;
  tween.endPoint.valReference = &goal.transform();
  // Straight curves make the fraction of the way equal to the fraction of the time, which the
  // expected heights rely on.
  tween.xCurve = tween.yCurve = tween.zCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
  std::vector<float> ys;
  object.SetActive(true);
  ys.push_back(object.transform().position().y);
  world.Frame(frame);
  ys.push_back(object.transform().position().y);
  goal.transform().localPosition = {0, 16, 0};  // the end point moves mid-pass
  world.Frame(frame);
  ys.push_back(object.transform().position().y);
  // At the show: time 0 is placed, then the first frame time is added and
  // applied at once (0.25 of the way); the next frame is at 0.5 of the moved goal.
  ASSERT_EQ(ys.size(), 3u);
  EXPECT_FLOAT_EQ(ys[0], 2.0f);
  // Half of the goal's first height: 0.5 * 8 = 4, read before the goal moves.
  EXPECT_FLOAT_EQ(ys[1], 4.0f);
  // Three quarters of the moved goal: 0.75 * 16 = 12. An end point captured at the start would
  // give 6.
  EXPECT_FLOAT_EQ(ys[2], 12.0f);
}

TEST_F(Tweens, CurveTweenScopesWriteTheirProperty) {
  // The offset parent makes local and global positions differ, so writing the wrong one shows up
  // in the last part of the test.
  GameObject& parent = world.CreateObject("parent");
  parent.transform().localPosition = {10, 0, 0};
  GameObject& object = world.CreateObject("badge", &parent.transform());
  object.SetActive(false);
  auto& tween = object.AddComponent<framework::CurveTween2>();
  tween.duration = 0.5f;
  tween.startPoint.valAbsolute = {1, 1, 1};
  tween.endPoint.valAbsolute = {1.2f, 1.2f, 1.2f};
  tween.scope = framework::CurveTween2::Scope::Scale;
  tween.space = framework::CurveTween2::Space::Global;  // ignored for scale
  object.SetActive(true);
  for (int i = 0; i < 4; ++i) world.Frame(frame);
  EXPECT_FLOAT_EQ(object.transform().localScale.x, 1.2f);

  tween.scope = framework::CurveTween2::Scope::Eulers;
  tween.space = framework::CurveTween2::Space::Local;
  tween.startPoint.valAbsolute = {0, 0, 0};
  tween.endPoint.valAbsolute = {0, 0, 90};
  // The object is already visible, so no show will start this pass and it has to be started by
  // hand.
  tween.StartTween();
  for (int i = 0; i < 4; ++i) world.Frame(frame);
  EXPECT_NEAR(object.transform().localEulerAngles().z, 90.0f, 1e-3f);

  tween.scope = framework::CurveTween2::Scope::Position;
  tween.space = framework::CurveTween2::Space::Global;
  tween.endPoint.valAbsolute = {3, 0, 0};
  tween.StartTween();
  for (int i = 0; i < 4; ++i) world.Frame(frame);
  // The parent stands at x = 10, so a global 3 has to be stored as a local 3 - 10 = -7.
  EXPECT_FLOAT_EQ(object.transform().position().x, 3.0f);
  EXPECT_FLOAT_EQ(object.transform().localPosition.x, -7.0f);
}

TEST_F(Tweens, DisableLoopLetsThePassFinishAndStartsNoOther) {
  GameObject& object = world.CreateObject("mover");
  object.SetActive(false);
  auto& tween = object.AddComponent<framework::CurveTween2>();
  tween.loop = true;
  int starts = 0;
  int ends = 0;
  tween.onStart.AddListener([&] { ++starts; });
  tween.onEnd.AddListener([&] { ++ends; });
  object.SetActive(true);
  world.Frame(frame);
  // Called while the first pass is under way. The 12 frames after it cover 3 s, long enough for
  // further passes to be counted if the loop went on.
  tween.DisableLoop();
  for (int i = 0; i < 12; ++i) world.Frame(frame);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(ends, 1);
}

// A second StartTween does not replace the pass already running. At EndTween the passes stand at
// 0.75 and 0.5 of the way, so neither has ended, and the 2 s that follow would let both finish if
// either were still alive.
TEST_F(Tweens, StartingTwiceRunsTwoPassesAndEndTweenStopsBoth) {
  GameObject& object = world.CreateObject("mover");
  object.SetActive(false);
  auto& tween = object.AddComponent<framework::CurveTween2>();
  // Keeps the show from starting a pass, so the two calls below are the only ones that do.
  tween.startOnShow = false;
  tween.endPoint.valAbsolute = {4, 0, 0};
  int ends = 0;
  tween.onEnd.AddListener([&] { ++ends; });
  object.SetActive(true);
  EXPECT_EQ(object.transform().localPosition.x, 0.0f);
  tween.StartTween();
  world.Frame(frame);
  tween.StartTween();
  world.Frame(frame);
  tween.EndTween();
  float kept = object.transform().localPosition.x;
  for (int i = 0; i < 8; ++i) world.Frame(frame);
  EXPECT_EQ(ends, 0);
  EXPECT_EQ(object.transform().localPosition.x, kept);
}

}  // namespace
