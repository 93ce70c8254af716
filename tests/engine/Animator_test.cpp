// Playing an animation controller: states, transitions on parameters,
// blending into a state, layer weights and state behaviours.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "WorldFixture.h"
#include "engine/Animator.h"
#include "engine/Log.h"
#include "engine/World.h"

namespace {

using engine::AnimatedProperty;
using engine::Animator;
using engine::AnimatorCondition;
using Mode = engine::AnimatorCondition::Mode;

// The tests build small controllers in code on the fixture's Player object, set parameters, step
// the world at 60 frames a second and read back transforms or state info. Hold makes clips that
// keep one value, so a reading between two held values can only come from blending. Notes writes
// state callbacks into a journal that the test owns. A parameter set between frames shows its
// effect on the state only after the next world.Frame.
std::shared_ptr<engine::AnimationClip> Hold(const char* path, AnimatedProperty property, float value,
                                            float length = 0.5f) {
  auto clip = std::make_shared<engine::AnimationClip>();
  clip->length = length;
  // A lone key at time 0 holds its value for the whole clip, while length still sets the pace of
  // normalizedTime. An empty path binds to the animator's own object, and "PlaneBody" to the child
  // of that name.
  clip->bindings.push_back({path, property, engine::AnimationCurve({{0.0f, value, 0.0f, 0.0f}})});
  return clip;
}

// The journal is held by reference, so several instances can write into one list and the order
// between states is kept.
class Notes final : public engine::AnimatorStateBehaviour {
 public:
  explicit Notes(std::vector<std::string>& journal) : log(journal) {}
  void OnStateEnter(Animator&, const engine::AnimatorStateInfo& s, int) override { log.push_back("enter " + s.name); }
  void OnStateUpdate(Animator&, const engine::AnimatorStateInfo& s, int) override {
    // Frame steps need not land exactly on 1, hence >=. The flag is not reset on entry, so an
    // instance notes only its first completed pass and later updates past 1 stay silent.
    if (s.normalizedTime >= 1.0f && !finished) {
      finished = true;
      log.push_back("done " + s.name);
    }
  }
  void OnStateExit(Animator&, const engine::AnimatorStateInfo& s, int) override { log.push_back("exit " + s.name); }
  std::vector<std::string>& log;
  bool finished = false;
};

class AnimatorTest : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    root = &world.CreateObject("Player");
    // The name must match the path given to Hold, or the clips would find nothing to drive.
    child = &world.CreateObject("PlaneBody", &root->transform());
    animator = &root->AddComponent<Animator>();
  }
  float Roll() const { return child->transform().localEulerAngles().y; }
  void Run(float seconds) {
    // Adding 0.5 rounds to the nearest frame instead of cutting off: 0.2 s gives 12 frames even if
    // the float product falls just under 12.
    for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i) world.Frame(1.0f / 60.0f);
  }
  engine::GameObject* root = nullptr;
  engine::GameObject* child = nullptr;
  Animator* animator = nullptr;
};

TEST_F(AnimatorTest, BoolTransitionsBlendIntoAStateAndEndExactlyOnIt) {
  animator->AddParameter("In", Animator::ParameterType::Bool);
  animator->AddParameter("Out", Animator::ParameterType::Bool);
  // This state has no clip, and as the first one added it is where the layer starts, so the roll
  // stays at 0 until a transition fires.
  animator->AddState("Level");
  animator->AddState("In", Hold("PlaneBody", AnimatedProperty::LocalEulerY, 25.0f));
  animator->AddState("Out", Hold("PlaneBody", AnimatedProperty::LocalEulerY, 0.0f));
  // The blend lasts 0.25 s, or 15 frames, so the later runs of 0.3 s (18 frames) outlast it.
  animator->AddAnyStateTransition("In", {{Mode::If, "In"}}, 0.25f);
  animator->AddAnyStateTransition("Out", {{Mode::If, "Out"}}, 0.25f);

  Run(0.2f);
  EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).name, "Level");
  EXPECT_EQ(Roll(), 0.0f);

  animator->SetBool("In", true);
  world.Frame(1.0f / 60.0f);
  EXPECT_TRUE(animator->IsInTransition(0));
  EXPECT_GT(Roll(), 0.0f);
  EXPECT_LT(Roll(), 25.0f) << "it blends, not jumps";
  Run(0.3f);
  EXPECT_NEAR(Roll(), 25.0f, 1e-3f);
  EXPECT_FALSE(animator->IsInTransition(0));

  // Turned back half-way: the blend starts from where the roll is.
  animator->SetBool("In", false);
  // "In" is cleared first, since otherwise the conditions of both any-state transitions would hold
  // at once.
  animator->SetBool("Out", true);
  // Six of the blend's 15 frames, so the roll must still lie strictly between the two held values.
  Run(0.1f);
  float partway = Roll();
  EXPECT_GT(partway, 0.0f);
  EXPECT_LT(partway, 25.0f);
  Run(0.3f);
  EXPECT_EQ(Roll(), 0.0f) << "exactly level, not nearly";
  // Compared without tolerance, so any leftover of the blend in the rotation would fail here.
  EXPECT_EQ(child->transform().localRotation, glm::quat(1, 0, 0, 0));
}

TEST_F(AnimatorTest, TriggersAreUsedUpAndConditionsCompareNumbers) {
  animator->AddParameter("Fire", Animator::ParameterType::Trigger);
  animator->AddParameter("Level", Animator::ParameterType::Int);
  animator->AddParameter("Speed", Animator::ParameterType::Float);
  animator->AddState("Idle", Hold("", AnimatedProperty::LocalPositionX, 0.0f));
  animator->AddState("Shot", Hold("", AnimatedProperty::LocalPositionX, 1.0f));
  animator->AddState("Fast", Hold("", AnimatedProperty::LocalPositionX, 2.0f));
  animator->AddTransition("Idle", "Shot", {{Mode::If, "Fire"}});
  // Both conditions already hold on the frame after the shot: entering "Shot" used up the trigger,
  // and "Level" was never set and reads 0. That is why the state lasts a single frame.
  animator->AddTransition("Shot", "Idle", {{Mode::IfNot, "Fire"}, {Mode::Equals, "Level", 0}});
  animator->AddTransition("Idle", "Fast", {{Mode::Greater, "Speed", 2.5f}, {Mode::NotEqual, "Level", 0}});

  animator->SetTrigger("Fire");
  world.Frame(1.0f / 60.0f);
  EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).name, "Shot");
  EXPECT_FALSE(animator->GetBool("Fire")) << "the trigger was used up";
  // No blend time was given, so the new state's value is written in full in the same frame that
  // the transition fires.
  EXPECT_EQ(root->transform().localPosition.x, 1.0f);
  world.Frame(1.0f / 60.0f);
  EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).name, "Idle");

  // 3.0 passes the 2.5 threshold, but "Level" is still 0 and fails NotEqual until it is set to 2.
  animator->SetFloat("Speed", 3.0f);
  world.Frame(1.0f / 60.0f);
  EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).name, "Idle") << "both conditions must hold";
  animator->SetInteger("Level", 2);
  world.Frame(1.0f / 60.0f);
  EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).name, "Fast");
  EXPECT_EQ(root->transform().localPosition.x, 2.0f);
}

TEST_F(AnimatorTest, BehavioursHearEnterUpdateAndExitWithNormalisedTime) {
  std::vector<std::string> log;
  animator->AddParameter("Go", Animator::ParameterType::Bool);
  auto& a = animator->AddState("A", Hold("", AnimatedProperty::LocalScaleX, 1.0f, 0.5f));
  a.behaviours.push_back(std::make_shared<Notes>(log));
  auto& b = animator->AddState("B", Hold("", AnimatedProperty::LocalScaleX, 2.0f, 0.5f));
  b.behaviours.push_back(std::make_shared<Notes>(log));
  auto& toB = animator->AddTransition("A", "B", {{Mode::If, "Go"}});
  toB.hasExitTime = true;
  // Exit time is in normalised units: 1.0 is one full pass of A's clip, 0.5 s. "Go" is true from
  // the start, so only this holds the transition back.
  toB.exitTime = 1.0f;

  animator->SetBool("Go", true);
  Run(0.25f);
  EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).name, "A") << "waits for its exit time";
  // 15 frames are 0.25 s, half of the 0.5 s clip. One frame is worth about 0.033, so the tolerance
  // allows being a frame off.
  EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 0.04f);
  Run(0.5f);
  EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).name, "B");
  // B has run for only about 0.25 s of its 0.5 s by now, so there is no "done B". "done A" needs
  // an update at or past 1 before the exit.
  std::vector<std::string> expected{"enter A", "done A", "exit A", "enter B"};
  EXPECT_EQ(log, expected);
}

TEST_F(AnimatorTest, ALayerBlendsOverTheOnesBeforeItByItsWeight) {
  animator->AddState("Base", Hold("", AnimatedProperty::LocalPositionY, 10.0f));
  int top = animator->AddLayer("Top", 0.25f);
  // The index returned by AddLayer places the state; without it the state would join the base
  // layer.
  animator->AddState("Lift", Hold("", AnimatedProperty::LocalPositionY, 20.0f), top);
  world.Frame(1.0f / 60.0f);
  // 10 + (20 - 10) * 0.25 = 12.5.
  EXPECT_FLOAT_EQ(root->transform().localPosition.y, 12.5f);
  EXPECT_EQ(animator->layerCount(), 2);
  animator->SetLayerWeight(top, 0.0f);
  world.Frame(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(root->transform().localPosition.y, 10.0f);
  EXPECT_FLOAT_EQ(animator->GetLayerWeight(0), 1.0f);
}

TEST_F(AnimatorTest, UnknownParametersAreWarnedAboutAndIgnored) {
  // Drops lines logged earlier, so that the count below covers this test's calls alone.
  engine::Log::TakeLines();
  animator->SetBool("Nope", true);
  EXPECT_FALSE(animator->GetBool("Nope"));
  auto lines = engine::Log::TakeLines();
  // One line for the setter and getter together, not one for each.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, engine::LogLevel::Warning);
}

}  // namespace
