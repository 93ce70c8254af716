// The frame loop's lifecycle order, deferred removal, routines and timed calls.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "WorldFixture.h"
#include "engine/Log.h"
#include "engine/World.h"

namespace {

using engine::GameObject;
using engine::World;

// Checks the world's frame loop by keeping a journal of which handlers ran and in what order.
// Recorder components append a line per handler through this pointer, which WorldTest aims at its
// own events vector in SetUp and clears in TearDown; a Recorder's handlers therefore need a
// WorldTest running. The tests advance game time by calling world.Frame with chosen steps, then
// compare the journal, counters or recorded times with what they expect.
std::vector<std::string>* journal = nullptr;

// Writes each handler it receives as label:handler, for example "a:create", so one list shows the
// order both across objects and across handlers.
class Recorder : public engine::Component {
 public:
  explicit Recorder(std::string name) : label(std::move(name)) {}
  void OnCreate() override { Note("create"); }
  void OnShown() override { Note("shown"); }
  void OnHidden() override { Note("hidden"); }
  void OnStart() override { Note("start"); }
  void OnFrame() override { Note("frame"); }
  void OnLateFrame() override { Note("late"); }
  void Note(const std::string& what) { journal->push_back(label + ":" + what); }
  std::string label;
};

class WorldTest : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    journal = &events;
  }
  void TearDown() override { journal = nullptr; }
  std::vector<std::string> events;
};

// The expected list is grouped by handler and not by object: both objects finish one stage before
// either enters the next, and within a stage they go in creation order.
TEST_F(WorldTest, SceneCreatesEverythingBeforeAnyShownOrStart) {
  world.RegisterScene("Test", [](World& w) {
    w.CreateObject("a").AddComponent<Recorder>("a");
    w.CreateObject("b").AddComponent<Recorder>("b");
  });
  world.LoadScene("Test");
  world.Frame(0.01f);
  std::vector<std::string> expected = {"a:create", "b:create", "a:shown", "b:shown", "a:start",
                                       "b:start",  "a:frame",  "b:frame", "a:late",  "b:late"};
  EXPECT_EQ(events, expected);
}

TEST_F(WorldTest, ActivationChangesReachChildrenAndStopRoutines) {
  GameObject& parent = world.CreateObject("parent");
  GameObject& child = world.CreateObject("child", &parent.transform());
  auto& recorder = child.AddComponent<Recorder>("child");
  int steps = 0;
  // The captures live in the lambda object, not in the coroutine's own frame, so the lambda is
  // held in a named local. Calling a temporary lambda would leave the references dangling after
  // the first suspension.
  auto routine = [&]() -> engine::Routine {
    for (;;) {
      ++steps;
      co_await engine::NextFrame{};
    }
  };
  auto handle = recorder.StartRoutine(routine());
  EXPECT_EQ(steps, 1) << "the first step runs inside StartRoutine";
  // Drops the create and shown lines, so that the list below holds just what hiding the parent
  // caused.
  events.clear();
  parent.SetActive(false);
  EXPECT_EQ(events, std::vector<std::string>{"child:hidden"});
  EXPECT_FALSE(child.activeInHierarchy());
  // The child's own flag is untouched; it is inactive through its parent, which is why
  // reactivating the parent is enough to show it again.
  EXPECT_TRUE(child.activeSelf());
  EXPECT_FALSE(handle.IsRunning());
  world.Frame(0.01f);
  // The count stays at the one step made inside StartRoutine, since the hidden owner's routine is
  // stopped and not merely paused.
  EXPECT_EQ(steps, 1);
  parent.SetActive(true);
  EXPECT_EQ(events.back(), "child:shown");
}

TEST_F(WorldTest, RemovalIsDeferredToTheEndOfTheFrame) {
  GameObject& a = world.CreateObject("rocket");
  a.tag = "rocket_enemy";
  GameObject& smoke = world.CreateObject("smoke", &a.transform());
  engine::Ref<GameObject> ref(a);
  engine::Ref<GameObject> smokeRef(smoke);
  world.Destroy(a);
  EXPECT_EQ(world.FindGameObjectsWithTag("rocket_enemy").size(), 1u) << "still counted until the frame ends";
  EXPECT_TRUE(ref);
  // The plain references a and smoke name removed objects after this call; the Ref handles are
  // what can still be asked.
  world.Frame(0.01f);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(smokeRef) << "children go with their parent";
  EXPECT_TRUE(world.FindGameObjectsWithTag("rocket_enemy").empty());
}

// A per-frame handler that changes the scene for the handlers after it.
class Meddler final : public engine::Component {
 public:
  std::function<void()> act;
  void OnFrame() override {
    journal->push_back("meddler:frame");
    // The function is taken out of act before it runs, so it runs once and later frames just write
    // the journal line.
    if (act) std::exchange(act, nullptr)();
  }
};

// The meddler is made first, so its handler runs ahead of the others in the frame pass and its
// changes meet components that are still waiting for their turn.
TEST_F(WorldTest, WhoTakesPartInAPassIsSettledBeforeItsFirstHandler) {
  auto& meddler = world.CreateObject("meddler").AddComponent<Meddler>();
  auto& removed = world.CreateObject("removed").AddComponent<Recorder>("removed");
  auto& enabled = world.CreateObject("enabled").AddComponent<Recorder>("enabled");
  GameObject& shown = world.CreateObject("shown");
  shown.AddComponent<Recorder>("shown");
  // Gets the start handlers out of the way, so none of them show up for these four in the lists
  // below.
  world.Frame(0.01f);
  enabled.SetEnabled(false);
  shown.SetActive(false);
  events.clear();

  // Changed by the first handler of the frame pass: a removed component is
  // skipped at once; one enabled or shown joins from the next pass on (the
  // late one), and one added starts in the next frame.
  GameObject* added = nullptr;
  meddler.act = [&] {
    // The component is gone when this returns and its hidden line is written during the call, so
    // the reference must not be used again.
    removed.gameObject().RemoveComponentNow(removed);
    enabled.SetEnabled(true);
    shown.SetActive(true);
    added = &world.CreateObject("added");
    added->AddComponent<Recorder>("added");
  };
  world.Frame(0.01f);
  // Everything between the two kinds of pass lines is written while act runs. Neither enabled nor
  // shown has a frame line, as the frame pass had already settled who takes part, but both have a
  // late line. The added object has no late line because it has not started.
  EXPECT_EQ(events, (std::vector<std::string>{"meddler:frame", "removed:hidden", "enabled:shown", "shown:shown",
                                              "added:create", "added:shown", "enabled:late", "shown:late"}));
  events.clear();
  world.Frame(0.01f);
  // The new object starts before the frame pass and so takes part in both passes, last in each
  // because it was made last.
  EXPECT_EQ(events, (std::vector<std::string>{"added:start", "meddler:frame", "enabled:frame", "shown:frame",
                                              "added:frame", "enabled:late", "shown:late", "added:late"}));
}

TEST_F(WorldTest, RoutineWaitsCountGameTime) {
  GameObject& o = world.CreateObject("o");
  auto& owner = o.AddComponent<Recorder>("o");
  std::vector<double> at;
  auto routine = [&]() -> engine::Routine {
    // Recorded inside StartRoutine before any frame has run, hence the expected time of 0.
    at.push_back(world.time().time);
    co_await engine::WaitSeconds{1.0f};
    at.push_back(world.time().time);
    co_await engine::NextFrame{};
    at.push_back(world.time().time);
    co_await engine::NextFixedStep{};
    at.push_back(world.time().time);
  };
  owner.StartRoutine(routine());
  // A hundred steps of 1/60 s cover about 1.67 s, enough for the one-second wait, the next frame
  // and a fixed step.
  for (int i = 0; i < 100; ++i) world.Frame(1.0f / 60.0f);
  // Stops the test here if the routine did not get to its end, since the lines below index all
  // four entries.
  ASSERT_EQ(at.size(), 4u);
  EXPECT_NEAR(at[0], 0.0, 1e-9);
  EXPECT_NEAR(at[1], 1.0, 1e-6) << "60 frames of 1/60 s make the 1 s wait, not 61";
  EXPECT_NEAR(at[2], 1.0 + 1.0 / 60, 1e-6);
  EXPECT_GT(at[3], at[2]);
}

TEST_F(WorldTest, StoppingAndSelfStopping) {
  GameObject& o = world.CreateObject("o");
  auto& owner = o.AddComponent<Recorder>("o");
  int after = 0;
  engine::RoutineHandle self;
  auto routine = [&]() -> engine::Routine {
    // The first step runs inside StartRoutine, before self has been assigned, so the routine has
    // to wait once before it can use the handle.
    co_await engine::WaitSeconds{0.1f};
    self.Stop();  // a routine stopped through a call it makes finishes its step
    ++after;
    co_await engine::NextFrame{};
    ++after;
  };
  self = owner.StartRoutine(routine());
  for (int i = 0; i < 30; ++i) world.Frame(0.02f);
  // The first increment belongs to the step that was under way when Stop was called; the routine
  // is not resumed after the next await, so the second is not reached.
  EXPECT_EQ(after, 1);
  EXPECT_FALSE(self.IsRunning());
  self.Stop();  // stopping a stopped routine does nothing

  int ticks = 0;
  auto counter = [&]() -> engine::Routine {
    for (;;) {
      ++ticks;
      co_await engine::WaitSeconds{0.1f};
    }
  };
  auto handle = owner.StartRoutine(counter());
  world.Frame(0.1f);
  handle.Stop();
  world.Frame(0.1f);
  world.Frame(0.1f);
  // One tick comes inside StartRoutine and one after the first 0.1 s frame; the two frames after
  // Stop add none.
  EXPECT_EQ(ticks, 2);
}

TEST_F(WorldTest, TimedCallsRunOnceAndDieWithTheirOwner) {
  GameObject& o = world.CreateObject("o");
  auto& owner = o.AddComponent<Recorder>("o");
  int calls = 0;
  // The name is the key that IsInvoking and CancelInvoke look the call up by.
  owner.Invoke("DestroyAllEnemies", 2.0f, [&] { ++calls; });
  EXPECT_TRUE(owner.IsInvoking("DestroyAllEnemies"));
  // Two seconds are 120 frames of 1/60 s: after 119 the call is still due, and the next frame
  // makes it.
  for (int i = 0; i < 119; ++i) world.Frame(1.0f / 60.0f);
  EXPECT_EQ(calls, 0);
  world.Frame(1.0f / 60.0f);
  EXPECT_EQ(calls, 1);
  for (int i = 0; i < 200; ++i) world.Frame(1.0f / 60.0f);
  EXPECT_EQ(calls, 1);

  owner.Invoke("later", 0.5f, [&] { ++calls; });
  owner.CancelInvoke("later");
  owner.Invoke("gone", 0.5f, [&] { ++calls; });
  world.Destroy(o);
  // One second of frames is twice the 0.5 s delay, so either call would have shown up in the count
  // had it survived.
  for (int i = 0; i < 60; ++i) world.Frame(1.0f / 60.0f);
  EXPECT_EQ(calls, 1);
}

// Fails in every frame pass, and is made before the good Recorder so that its exception comes
// first.
class Thrower : public engine::Component {
 public:
  void OnFrame() override { throw std::out_of_range("vector::_M_range_check"); }
};

TEST_F(WorldTest, AFailingHandlerIsLoggedAndTheGameGoesOn) {
  world.CreateObject("bad").AddComponent<Thrower>();
  world.CreateObject("good").AddComponent<Recorder>("good");
  world.Frame(0.01f);
  world.Frame(0.01f);
  auto lines = engine::Log::TakeLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].level, engine::LogLevel::Error);
  // The logged text joins the object's name, the class name without its namespace, the handler and
  // the exception's message.
  EXPECT_EQ(lines[0].text, "bad.Thrower.frame: vector::_M_range_check");
  // Two frames give two lines: the exception ends neither the rest of its pass nor the next frame.
  EXPECT_EQ(std::count(events.begin(), events.end(), "good:frame"), 2);
}

TEST_F(WorldTest, ObjectsKeptAcrossLoadsSurvive) {
  world.RegisterScene("One", [](World& w) { w.CreateObject("temporary"); });
  world.RegisterScene("Two", [](World& w) { w.CreateObject("fresh"); });
  GameObject& keeper = world.CreateObject("keeper");
  world.KeepAcrossLoads(keeper);
  world.LoadScene("One");
  EXPECT_NE(world.Find("temporary"), nullptr);
  // No frame runs between the loads and the lookups, so the old scene's objects are already out of
  // Find's reach when LoadScene returns.
  world.LoadScene("Two");
  EXPECT_EQ(world.Find("temporary"), nullptr);
  EXPECT_NE(world.Find("keeper"), nullptr);
  EXPECT_NE(world.Find("fresh"), nullptr);
}

TEST_F(WorldTest, TemplatesAreBuiltThenCreatedAtTheirPlace) {
  // Starts at a value the test does not expect, so a creation handler that never ran would be
  // noticed.
  glm::vec3 seen{-1.0f};
  struct Probe : engine::Component {
    glm::vec3* out;
    explicit Probe(glm::vec3* o) : out(o) {}
    void OnCreate() override { *out = transform().position(); }
  };
  // The recipe adds the Probe before the object has been placed; Instantiate must hold the
  // creation handler back until the position is set, or Probe would record the wrong place.
  engine::Template recipe = [&](World& w) -> GameObject& {
    GameObject& root = w.CreateObject("coin");
    root.AddComponent<Probe>(&seen);
    return root;
  };
  GameObject& parent = world.CreateObject("parent");
  parent.transform().localPosition = {10, 0, 0};
  GameObject& coin = world.Instantiate(recipe, {1, 2, 3}, std::nullopt, &parent.transform());
  EXPECT_EQ(seen, glm::vec3(1, 2, 3)) << "the creation handler sees the placed object";
  // The position passed in is a world position, so the parent's is taken off to get the local one:
  // 1 - 10 = -9, with y and z unchanged.
  EXPECT_EQ(coin.transform().localPosition, glm::vec3(-9, 2, 3));
}

}  // namespace
