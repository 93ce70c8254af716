// The waiting dots and the elapsed-time text, frame by frame.

#include <gtest/gtest.h>

#include "WorldFixture.h"

#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Text.h"
#include "engine/World.h"
#include "framework/TextAnim.h"
#include "framework/TextTimer.h"

namespace {

using engine::GameObject;

class TextEffects : public WorldFixture {
 protected:
  // Returns the object inactive, so that a test can add its effect before anything is shown. The
  // caller must activate it, and that first show is what starts the effect.
  GameObject& Label(const std::string& text) {
    GameObject& object = world.CreateObject("label");
    object.SetActive(false);
    object.AddComponent<engine::Text>().text = text;
    return object;
  }
};

TEST_F(TextEffects, TextAnimShowsEachPhaseOnTheFramesItShould) {
  GameObject& object = Label("Loading");
  auto& anim = object.AddComponent<framework::TextAnim>();
  object.SetActive(true);
  const std::string dot = "Loading. ";
  const std::string dots = "Loading...";
  const std::string gap = "Loading  ";
  // One entry per frame, at u = 0, 0.125, ... 1.5, then on from 0.125.
  const std::vector<std::string> expected = {
      dot,  dot,  dot,  dot,              // 0 .. 0.375
      dot,                                // 0.5: no rule applies, the text stays
      dots, dots, dots,                   // 0.625 .. 0.875
      gap,  gap,  gap,  gap,  gap,        // 1.0 .. 1.5, which then resets
      dot,                                // 0.125
  };
  // Collecting the texts and comparing them as a whole makes a failure print the full sequence,
  // which shows at which frame a phase slipped.
  std::vector<std::string> shown;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    world.Frame(0.125f);
    shown.push_back(object.GetComponent<engine::Text>()->text);
  }
  EXPECT_EQ(shown, expected);
  EXPECT_FLOAT_EQ(anim.updateTime, 0.25f);
}

TEST_F(TextEffects, TextAnimRestoresTheMessageWhenHiddenAndContinuesWhenShown) {
  GameObject& object = Label("Waiting");
  auto& anim = object.AddComponent<framework::TextAnim>();
  object.SetActive(true);
  for (int i = 0; i < 6; ++i) world.Frame(0.125f);  // u is now 0.75
  auto& text = *object.GetComponent<engine::Text>();
  EXPECT_EQ(text.text, "Waiting...");
  object.SetActive(false);
  EXPECT_EQ(text.text, "Waiting");
  object.SetActive(true);
  EXPECT_FLOAT_EQ(anim.updateTime, 0.75f);
  // At 0.75 the three dots are due. A cycle that had started again from 0 would show a single dot
  // here.
  world.Frame(0.125f);
  EXPECT_EQ(text.text, "Waiting...") << "the cycle goes on where it stood";
}

// With no Text to write to, the time must not advance either, and hiding has no message to
// restore. The empty log shows that this is accepted without a complaint.
TEST_F(TextEffects, TextAnimWithoutATextDoesNothing) {
  GameObject& object = world.CreateObject("bare");
  auto& anim = object.AddComponent<framework::TextAnim>();
  for (int i = 0; i < 4; ++i) world.Frame(0.125f);
  object.SetActive(false);
  EXPECT_EQ(anim.updateTime, 0.0f);
  EXPECT_TRUE(engine::Log::TakeLines().empty());
}

TEST_F(TextEffects, TextTimerCountsFromItsFirstFrameAndRestartsOnShow) {
  GameObject& object = Label("");
  auto& timer = object.AddComponent<framework::TextTimer>();
  auto& text = *object.GetComponent<engine::Text>();
  object.SetActive(true);
  world.Frame(0.1f);
  EXPECT_EQ(text.text, "0.1");
  // The first frame and these 31 make 3.2 s, and the 0.06 s frame brings the count to 3.26.
  for (int i = 0; i < 31; ++i) world.Frame(0.1f);
  world.Frame(0.06f);
  EXPECT_EQ(text.text, "3.3");  // 3.26 s
  object.SetActive(false);
  object.SetActive(true);
  // Read before another frame runs, so it is the show itself that clears the count.
  EXPECT_EQ(timer.timerCount, 0.0f);
  world.Frame(0.1f);
  EXPECT_EQ(text.text, "0.1");
}

// A half shows rounded up, as on a stopwatch; printf's halves-to-even made
// 0.25 s read 0.2. The count is rounded once: 0.1496 is not first taken to
// 0.15 and then to 0.2.
TEST_F(TextEffects, TextTimerRoundsHalvesUpAndRoundsOnce) {
  // Some floats lie just under the decimal they were written as: 0.35f is about 0.34999999 and
  // 9.95f about 9.9499998, yet both must round up, while 0.1499999f must not. Negative halves
  // round away from zero, a negative that rounds to zero loses its sign, and large values keep
  // plain digits without an exponent.
  const std::pair<float, const char*> shown[] = {
      {0.0f, "0.0"},        {0.04f, "0.0"},     {0.05f, "0.1"},       {0.15f, "0.2"},   {0.25f, "0.3"},
      {0.35f, "0.4"},       {1.45f, "1.5"},     {3.26f, "3.3"},       {9.95f, "10.0"},  {12345.25f, "12345.3"},
      {0.1496f, "0.1"},     {2.2496f, "2.2"},   {0.0496f, "0.0"},     {0.1499999f, "0.1"}, {-0.25f, "-0.3"},
      {-0.04f, "0.0"},      {1e8f, "100000000.0"}, {1.0e-30f, "0.0"},
  };
  for (const auto& [seconds, text] : shown) EXPECT_EQ(framework::TextTimer::TenthsText(seconds), text) << seconds;

  // The same rounding has to reach the label through a real frame, not just through the static
  // function.
  GameObject& object = Label("");
  object.AddComponent<framework::TextTimer>();
  object.SetActive(true);
  world.Frame(0.25f);
  EXPECT_EQ(object.GetComponent<engine::Text>()->text, "0.3");
}

}  // namespace
