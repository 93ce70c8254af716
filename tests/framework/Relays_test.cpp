// Event relays, the last-sibling callback, 3-D trigger passing, layout
// rebuilds and the animation-state behaviours.

#include <gtest/gtest.h>

#include "WorldFixture.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Animator.h"
#include "engine/Shape3D.h"
#include "engine/Log.h"
#include "engine/SceneOrder.h"
#include "engine/World.h"
#include "engine/ui/UiRect.h"
#include "framework/CallBackOnLastIndex.h"
#include "framework/ExtensionMethods.h"
#include "framework/ForceLayoutReset.h"
#include "framework/HiddenEventRelay.h"
#include "framework/LifecycleEventRelay.h"
#include "framework/PassColliderEvents.h"
#include "framework/PingPongState.h"
#include "framework/ResetAnimParam.h"

namespace {

using engine::GameObject;
using framework::EventMethod;

class EventRelays : public WorldFixture {};

// Each row follows one moment through the life of an object. The shown moment counts 1 for the
// scene and 3 for the reshows, 4 in all. Creation and start happen once, and start waits for the
// first frame, hence its 0 after loading.
TEST_F(EventRelays, LifecycleRelayFiresAtItsOwnMoment) {
  struct Case {
    EventMethod method;
    int afterScene;      // fired once the scene is built (creation and first show)
    int afterStart;      // after the first frame
    int afterReshows;    // after hiding and showing three times
  };
  const Case cases[] = {
      {EventMethod::WhenShown, 1, 1, 4},
      {EventMethod::WhenCreated, 1, 1, 1},
      {EventMethod::WhenStarted, 0, 1, 1},
  };
  for (const auto& c : cases) {
    // Every row gets a world of its own, made current in place of the fixture's, so scenes and
    // objects do not carry over between rows.
    engine::World w;
    w.MakeCurrent();
    int fired = 0;
    GameObject* object = nullptr;
    w.RegisterScene("Menu", [&](engine::World& scene) {
      object = &scene.CreateObject("relay");
      auto& relay = object->AddComponent<framework::LifecycleEventRelay>();
      relay.eventMethod = c.method;
      // The moment and the listener are set after AddComponent, yet creation is still counted. The
      // relay's first callbacks therefore run after this builder has returned, not inside
      // AddComponent.
      relay.objectEvent.AddListener([&] { ++fired; });
    });
    w.LoadScene("Menu");
    EXPECT_EQ(fired, c.afterScene) << static_cast<int>(c.method);
    w.Frame(0.1f);
    EXPECT_EQ(fired, c.afterStart) << static_cast<int>(c.method);
    for (int i = 0; i < 3; ++i) {
      object->SetActive(false);
      object->SetActive(true);
      w.Frame(0.1f);
    }
    EXPECT_EQ(fired, c.afterReshows) << static_cast<int>(c.method);
  }
  // The last local world has been destroyed by now, so the fixture's world must become current
  // again before anything else uses it.
  world.MakeCurrent();
}

TEST_F(EventRelays, LifecycleRelayLoadsScenesByNameOrIndexAndKeepsItself) {
  int loads = 0;
  world.RegisterScene("Loader", [&](engine::World&) { ++loads; });
  world.RegisterScene("Game", [&](engine::World&) { ++loads; });
  engine::SceneOrder::Set({"Loader", "Game"});
  GameObject& object = world.CreateObject("relay");
  auto& relay = object.AddComponent<framework::LifecycleEventRelay>();
  // A Ref tests false once its object is destroyed, so it can tell later whether the relay
  // survived both loads.
  engine::Ref<GameObject> kept(object);
  relay.KeepAcrossSceneLoads();
  // The index refers to the list given to SceneOrder, where 1 is Game. The list has two entries,
  // so index 2 further down throws, and the load count stays at 2.
  relay.LoadLevel(1);
  EXPECT_EQ(world.ActiveScene(), "Game");
  relay.LoadLevel("Loader");
  EXPECT_EQ(world.ActiveScene(), "Loader");
  EXPECT_TRUE(kept);
  EXPECT_THROW(relay.LoadLevel(2), std::out_of_range);
  EXPECT_EQ(loads, 2);
  // The order is set through a static call and outlives this world, so it is emptied for the tests
  // that follow.
  engine::SceneOrder::Set({});
}

// Showing the object again adds nothing to the count. Destroy only marks the object; at the end of
// the next frame it is removed, and the removal counts as a hide, which takes the count from 1 to
// 2.
TEST_F(EventRelays, HiddenRelayFiresOnEveryHideIncludingRemoval) {
  GameObject& object = world.CreateObject("panel");
  auto& relay = object.AddComponent<framework::HiddenEventRelay>();
  int fired = 0;
  relay.objectEvent.AddListener([&] { ++fired; });
  object.SetActive(false);
  object.SetActive(true);
  EXPECT_EQ(fired, 1);
  world.Destroy(object);
  EXPECT_EQ(fired, 1) << "removal waits for the end of the frame";
  world.Frame(0.1f);
  EXPECT_EQ(fired, 2);
}

// The callback fires when the item becomes the last child and then stays quiet, so five frames
// give one call. Losing the place to the appended object arms it again. The second call needs two
// frames, because the destroyed sibling still holds the last place during the first.
TEST_F(EventRelays, LastIndexCallbackFiresOnceForEachStretchOfBeingLast) {
  GameObject& list = world.CreateObject("list");
  GameObject& item = world.CreateObject("item", &list.transform());
  auto& callback = item.AddComponent<framework::CallBackOnLastIndex>();
  int fired = 0;
  callback.objectEvent.AddListener([&] { ++fired; });
  for (int i = 0; i < 5; ++i) world.Frame(0.1f);
  EXPECT_EQ(fired, 1);
  GameObject& appended = world.CreateObject("appended", &list.transform());
  world.Frame(0.1f);
  EXPECT_EQ(fired, 1);
  world.Destroy(appended);
  world.Frame(0.1f);  // still there during this frame's handlers
  world.Frame(0.1f);
  EXPECT_EQ(fired, 2);

  GameObject& root = world.CreateObject("root");
  auto& lonely = root.AddComponent<framework::CallBackOnLastIndex>();
  int lonelyFired = 0;
  lonely.objectEvent.AddListener([&] { ++lonelyFired; });
  world.Frame(0.1f);
  EXPECT_EQ(lonelyFired, 0) << "without a parent it is never last";
}

// Records what it receives as listener<-passer:other, for example first<-door:ball. The list is
// static, so both instances write to the same one and the order between them can be seen. It also
// outlives the objects, so a test has to clear it before use.
class Listener final : public engine::Component, public framework::IPassTriggerEvent {
 public:
  void OnEnterTrigger(engine::Transform& passObj, engine::Shape3D& other) override {
    calls.push_back(gameObject().name + "<-" + passObj.gameObject().name + ":" + other.gameObject().name);
  }
  static inline std::vector<std::string> calls;
};

TEST_F(EventRelays, ColliderEventsPassToEachListenerInOrder) {
  Listener::calls.clear();
  GameObject& door = world.CreateObject("door");
  auto& pass = door.AddComponent<framework::PassColliderEvents>();
  GameObject& second = world.CreateObject("second");
  second.AddComponent<Listener>();
  GameObject& plain = world.CreateObject("plain");
  GameObject& first = world.CreateObject("first");
  first.AddComponent<Listener>();
  engine::Ref<engine::Transform> gone(world.CreateObject("gone").transform());
  // The order of this list decides the order of the calls: second was created before first but is
  // called after it. An entry without a listener component and one whose object is destroyed are
  // passed over, and neither stops the entries behind it.
  pass.eventListeners = {&first.transform(), &plain.transform(), gone, &second.transform()};
  // Destroyed after it was put in the list, so the list holds a reference that has gone empty, not
  // one that was empty from the start.
  world.DestroyNow(gone->gameObject());
  auto& ball = world.CreateObject("ball").AddComponent<engine::Shape3D>();

  engine::SendTriggerEnter3D(door, ball);
  EXPECT_EQ(Listener::calls, (std::vector<std::string>{"first<-door:ball", "second<-door:ball"}));
  door.SetActive(false);
  engine::SendTriggerEnter3D(door, ball);
  EXPECT_EQ(Listener::calls.size(), 2u) << "a hidden object takes no contacts";
}

TEST_F(EventRelays, ForceLayoutResetRebuildsOneFrameAfterShow) {
  // A rectangle at the top is laid out in the whole screen.
  GameObject& panel = world.CreateObject("panel");
  // Kept hidden while it is built, so the reset component sees its first show with the rectangle
  // already set up.
  panel.SetActive(false);
  auto& rect = panel.AddComponent<engine::ui::UiRect>();
  rect.At({0.5f, 0.5f}, {0, 0}, {100, 100});
  panel.AddComponent<framework::ForceLayoutReset>();
  panel.SetActive(true);
  rect.anchoredPosition = {40, 0};  // content changed in the frame it was shown
  // Changing the anchored position does not move the transform by itself. Without this check the
  // later one could pass even if no rebuild took place.
  EXPECT_NE(panel.transform().localPosition.x, 400.0f);
  world.Frame(0.1f);
  // The anchors sit at the middle of the screen, so 400 is 360 plus the 40 set after the show. A
  // rebuild done during the show would have missed that 40.
  EXPECT_FLOAT_EQ(panel.transform().localPosition.x, 400.0f) << "placed at the screen's middle plus 40";
}

class AnimatorStateHelpers : public EventRelays {
 protected:
  // Each call makes a new object whose parameters start at their defaults. The tables below rely
  // on this: count and speed must read 0 in rows that do not write them.
  engine::Animator& Make() {
    auto& animator = world.CreateObject("animated").AddComponent<engine::Animator>();
    animator.AddParameter("count", engine::Animator::ParameterType::Int);
    animator.AddParameter("speed", engine::Animator::ParameterType::Float);
    animator.AddParameter("open", engine::Animator::ParameterType::Bool);
    animator.AddParameter("pingPong", engine::Animator::ParameterType::Float);
    return animator;
  }
};

// Integers are cut toward zero, so -2.7 becomes -2, and 3e9 stops at the largest 32-bit value. A
// bool is true from zero upwards: 0 gives true and -0.001 gives false.
TEST_F(AnimatorStateHelpers, ResetAnimParamTruncatesIntegersAndTestsBoolsAgainstZero) {
  using Type = framework::ResetAnimParam::ParamType;
  struct Case {
    Type type;
    float value;
    int integer;
    float number;
    bool flag;
  };
  const Case cases[] = {
      {Type::Integer, 2.7f, 2, 0, false},   {Type::Integer, -2.7f, -2, 0, false},
      {Type::Integer, -1.0f, -1, 0, false}, {Type::Integer, 3e9f, 2147483647, 0, false},
      {Type::Float, -1.0f, 0, -1.0f, false}, {Type::Float, 0.25f, 0, 0.25f, false},
      {Type::Bool, 0.0f, 0, 0, true},       {Type::Bool, -1.0f, 0, 0, false},
      {Type::Bool, -0.001f, 0, 0, false},   {Type::Bool, 5.0f, 0, 0, true},
  };
  for (const auto& c : cases) {
    engine::Animator& animator = Make();
    // Starts at the opposite of the expected value, so a behaviour that writes nothing cannot pass
    // a bool row.
    animator.SetBool("open", !c.flag);
    framework::ResetAnimParam behaviour;
    const char* name = c.type == Type::Integer ? "count" : c.type == Type::Float ? "speed" : "open";
    behaviour.paramArray = {{name, c.type, c.value}};
    behaviour.OnStateEnter(animator, {}, 0);
    EXPECT_EQ(animator.GetInteger("count"), c.integer) << c.value;
    EXPECT_FLOAT_EQ(animator.GetFloat("speed"), c.number) << c.value;
    // In the other rows the parameter keeps the opposite value set above, so comparing it there
    // would fail.
    if (c.type == Type::Bool) {
      EXPECT_EQ(animator.GetBool("open"), c.flag) << c.value;
    }
  }
  framework::ResetAnimParam::ParamInfo fresh;
  // For a bool entry this default of -1 means false, since it is below zero.
  EXPECT_FLOAT_EQ(fresh.value, -1.0f);
}

TEST_F(AnimatorStateHelpers, ResetAnimParamAppliesEntriesInOrder) {
  engine::Animator& animator = Make();
  framework::ResetAnimParam behaviour;
  using Type = framework::ResetAnimParam::ParamType;
  // The same name appears twice, so the later entry wins: count is set to 4 and then to 9.
  behaviour.paramArray = {{"count", Type::Integer, 4}, {"speed", Type::Float, 2}, {"count", Type::Integer, 9}};
  behaviour.resetParam(animator);
  EXPECT_EQ(animator.GetInteger("count"), 9);
  EXPECT_FLOAT_EQ(animator.GetFloat("speed"), 2.0f);
}

TEST_F(AnimatorStateHelpers, TriggersAreClearedThenSetAndLayerWeightsReset) {
  engine::Animator& animator = Make();
  animator.AddParameter("fire", engine::Animator::ParameterType::Trigger);
  framework::ExtensionMethods::TriggerAnim(animator, "fire");
  const auto& params = animator.parameters();
  auto fire = std::find_if(params.begin(), params.end(), [](const auto& p) { return p.name == "fire"; });
  // Must stop the test when nothing is found, since the next line would otherwise read through the
  // end iterator.
  ASSERT_NE(fire, params.end());
  // No frame has run since the call, so no transition has used the trigger up and it still reads
  // as set.
  EXPECT_TRUE(fire->boolValue);

  animator.AddLayer("Base Layer");
  animator.AddLayer("Bank", 0.5f);
  // Both layers drop to 0, the base layer included, though Bank was added at 0.5.
  framework::ExtensionMethods::ResetLayerWeight(animator);
  EXPECT_EQ(animator.GetLayerWeight(0), 0.0f);
  EXPECT_EQ(animator.GetLayerWeight(1), 0.0f);

  animator.AddLayer("Roll");
  framework::ExtensionMethods::SetLayerMaxWeight(animator, true, {"Bank", "Roll"});
  EXPECT_EQ(animator.GetLayerWeight(0), 0.0f);
  EXPECT_EQ(animator.GetLayerWeight(1), 1.0f);
  EXPECT_EQ(animator.GetLayerWeight(2), 1.0f);
  // Bank and Roll both stand at 1 here. Setting Bank to 0 with the last argument true also takes
  // Roll down, which the call does not name.
  framework::ExtensionMethods::SetLayerWeight(animator, "Bank", 0, true);
  EXPECT_EQ(animator.GetLayerWeight(1), 0.0f);
  EXPECT_EQ(animator.GetLayerWeight(2), 0.0f) << "resetOther clears the rest first";
  // Throws away what was logged so far, so that the count of one below belongs to the unknown
  // layer name alone.
  engine::Log::TakeLines();
  framework::ExtensionMethods::SetLayerWeight(animator, "Spin", 1, true);
  auto lines = engine::Log::TakeLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "Layer Name is not defined Spin");
}

// Up to 0.01 the parameter is set to 1, from 0.99 on it is set to -1, and in between it keeps its
// value. The time is not wrapped: 1.7 counts as past the end, although its fraction of 0.7 would
// lie in the middle. A negative time counts as the start.
TEST_F(AnimatorStateHelpers, PingPongTurnsAtTheEndsAndLeavesTheMiddleAlone) {
  struct Case {
    float normalizedTime;
    float before;
    float after;
  };
  const Case cases[] = {
      {0.0f, -1, 1},   {0.01f, -1, 1},  {0.0101f, -1, -1}, {0.5f, 1, 1},  {0.5f, -1, -1},
      {0.989f, 1, 1},  {0.99f, 1, -1},  {1.7f, 1, -1},     {-0.2f, -1, 1},
  };
  for (const auto& c : cases) {
    engine::Animator& animator = Make();
    animator.SetFloat("pingPong", c.before);
    framework::PingPongState behaviour;
    engine::AnimatorStateInfo state;
    state.normalizedTime = c.normalizedTime;
    // Enter and exit get the same state as the update, so a turn made in the wrong callback would
    // show up before OnStateUpdate runs.
    behaviour.OnStateEnter(animator, state, 0);
    behaviour.OnStateExit(animator, state, 0);
    EXPECT_EQ(animator.GetFloat("pingPong"), c.before) << "entering and leaving do nothing";
    behaviour.OnStateUpdate(animator, state, 0);
    EXPECT_EQ(animator.GetFloat("pingPong"), c.after) << c.normalizedTime;
  }
}

}  // namespace
