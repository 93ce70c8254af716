// Helper functions on scene objects: hierarchy walks, deferred clean-up,
// poses, the physics-stepped move, dates and the engine-side helpers.

#include <gtest/gtest.h>

#include "WorldFixture.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/MathUtil.h"
#include "engine/MeshRenderer.h"
#include "engine/ObjectLayer.h"
#include "engine/Body3D.h"
#include "engine/ToggleGroup.h"
#include "engine/World.h"
#include "engine/ui/UiRect.h"
#include "framework/BZone.h"
#include "framework/C.h"
#include "framework/ExtensionMethods.h"
#include "framework/SyncTransform.h"
#include "engine/fixtures/StoreDir.h"

namespace {

using engine::GameObject;
using engine::Transform;
using framework::C;
using framework::ExtensionMethods;

// The tests build small object trees in a fresh world, call one or more static helpers from
// ExtensionMethods or C, and check the transforms, flags, components, stored text or log lines
// that result. Some effects are immediate and others need world.Frame: destroyed children leave
// when the frame ends, and the stepped move advances with frame time. Log lines pile up until they
// are taken, so tests that compare them filter or empty the log first. Tests that change
// process-wide settings, such as the resource root or an environment variable, put them back at
// the end.
class SceneHelpers : public WorldFixture {
 protected:
  // Children are appended in creation order, and many expectations below depend on that sibling
  // order.
  GameObject& Make(const std::string& name, GameObject* parent = nullptr) {
    return world.CreateObject(name, parent ? &parent->transform() : nullptr);
  }
  // Lists direct children in sibling order. Inactive ones are included, which the rotation test
  // needs to see where hidden children went.
  static std::vector<std::string> Names(const Transform& t) {
    std::vector<std::string> out;
    for (auto* c : t.Children()) out.push_back(c->gameObject().name);
    return out;
  }
};

// Compares by component with an absolute tolerance, since rotations and repeated steps leave small
// float errors.
void ExpectNear(const glm::vec3& a, const glm::vec3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// On an axis with a non-zero direction the result is the target's coordinate plus the offset, and
// elsewhere the object's own coordinate stays. With direction (1, 0, 1) that gives 10 + 1, 2 and
// 30 + 1.
TEST_F(SceneHelpers, OffsetPositionFollowsOnlyTheAxesWithADirection) {
  GameObject& obj = Make("obj");
  GameObject& target = Make("target");
  obj.transform().localPosition = {1, 2, 3};
  target.transform().localPosition = {10, 20, 30};
  ExpectNear(ExtensionMethods::GetOffsetPosition(obj.transform(), target.transform(), {1, 1, 1}, {1, 0, 1}),
             {11, 2, 31});
  // The direction is a switch, not a factor: -0.5 on y still gives 20 + 1 = 21, with neither its
  // sign nor its size applied.
  ExpectNear(ExtensionMethods::GetOffsetPosition(obj.transform(), target.transform(), {1, 1, 1}, {0, -0.5f, 0}),
             {1, 21, 3});
  // The forward variant takes z from the target and leaves x and y alone, with no offset.
  ExpectNear(ExtensionMethods::GetForwardPosition(obj.transform(), target.transform()), {1, 2, 30});
}

// A root has no siblings to be last among, so the answer is false, not true. The answer is also
// not fixed: adding "next" takes the place away from "only".
TEST_F(SceneHelpers, LastSiblingNeedsAParent) {
  GameObject& root = Make("root");
  EXPECT_FALSE(ExtensionMethods::isLastSibling(root.transform()));
  GameObject& only = Make("only", &root);
  EXPECT_TRUE(ExtensionMethods::isLastSibling(only.transform()));
  GameObject& next = Make("next", &root);
  EXPECT_FALSE(ExtensionMethods::isLastSibling(only.transform()));
  EXPECT_TRUE(ExtensionMethods::isLastSibling(next.transform()));
}

// Clearing is deferred, so code that refills a container in the same frame sees old and new
// children together: 5 + 3 = 8. A caller must not use childCount or child indexes as if the old
// ones had gone.
TEST_F(SceneHelpers, ClearedChildrenStillCountUntilTheFrameEnds) {
  GameObject& container = Make("container");
  for (int i = 0; i < 5; ++i) Make("old" + std::to_string(i), &container);
  // A Ref tests false once its object is destroyed, so it can be checked after the frame where a
  // plain reference would dangle.
  engine::Ref<GameObject> grand(Make("grandchild", &container.transform().GetChild(0)->gameObject()));
  C::ClearAllChilds(container.transform());
  for (int i = 0; i < 3; ++i) Make("new" + std::to_string(i), &container);
  EXPECT_EQ(container.transform().childCount(), 8);
  // The old children are removed during this frame. The new ones, made after the clearing call,
  // are untouched.
  world.Frame(0.02f);
  EXPECT_EQ(Names(container.transform()), (std::vector<std::string>{"new0", "new1", "new2"}));
  EXPECT_FALSE(grand) << "grandchildren go with their parents";
}

// The helper accepts a game object or a component on it. Both calls must reach the same object, so
// the second returns the existing body.
TEST_F(SceneHelpers, GetOrAddComponentAddsOnlyWhenMissing) {
  GameObject& obj = Make("obj");
  auto& first = ExtensionMethods::GetOrAddComponent<engine::Body3D>(obj);
  auto& again = ExtensionMethods::GetOrAddComponent<engine::Body3D>(first);
  EXPECT_EQ(&first, &again);
  EXPECT_EQ(obj.GetComponents<engine::Body3D>().size(), 1u);
}

// ResetOnlyParent returns the parent to its defaults without moving its children in the world or
// changing their order. Reset acts on the object's own local values.
TEST_F(SceneHelpers, ResetAndResetOnlyParent) {
  GameObject& parent = Make("parent");
  GameObject& child = Make("child", &parent);
  GameObject& second = Make("second", &parent);
  parent.transform().localPosition = {5, 0, 0};
  parent.transform().localRotation = engine::RotationZ(90);
  parent.transform().localScale = {2, 2, 2};
  child.transform().localPosition = {1, 0, 0};
  // Must be read before the parent is reset. The child's local offset of 1 is doubled by the scale
  // and turned by the rotation, so it would visibly move if the helper did not compensate.
  glm::vec3 childWorld = child.transform().position();
  ExtensionMethods::ResetOnlyParent(parent.transform());
  ExpectNear(parent.transform().localPosition, {0, 0, 0});
  ExpectNear(parent.transform().localScale, {1, 1, 1});
  ExpectNear(child.transform().position(), childWorld);
  EXPECT_EQ(Names(parent.transform()), (std::vector<std::string>{"child", "second"}));
  ExtensionMethods::Reset(child.transform());
  ExpectNear(child.transform().localPosition, {0, 0, 0});
  EXPECT_FLOAT_EQ(child.transform().localRotation.w, 1.0f);
  (void)second;
}

// The "target" below "a" is found before the direct child of the same name, since the search
// finishes one branch before going to the next. Reordering siblings can therefore change which
// object a name or tag finds.
TEST_F(SceneHelpers, ChildSearchesAreDepthFirstInChildOrder) {
  GameObject& root = Make("root");
  GameObject& a = Make("a", &root);
  GameObject& deep = Make("target", &a);
  deep.tag = "coin";
  GameObject& shallow = Make("target", &root);
  shallow.tag = "coin";
  EXPECT_EQ(ExtensionMethods::GetFromChilds(root.transform(), "target"), &deep.transform());
  EXPECT_EQ(ExtensionMethods::GetTagChild(root.transform(), "coin"), &deep.transform());
  EXPECT_EQ(ExtensionMethods::GetFromChilds(root.transform(), "root"), nullptr) << "the start is not tested";
  EXPECT_FALSE(ExtensionMethods::IsChildExist(root.transform(), "rocket"));
}

TEST_F(SceneHelpers, ActiveChildrenAndRotatingTheLastToTheFront) {
  GameObject& list = Make("list");
  for (const char* n : {"A", "B", "C", "D"}) Make(n, &list);
  list.transform().GetChild(2)->gameObject().SetActive(false);  // C
  EXPECT_EQ(ExtensionMethods::GetActiveChildCount(list.transform()), 3);
  EXPECT_EQ(ExtensionMethods::GetLastActiveChild(list.transform())->gameObject().name, "D");
  EXPECT_EQ(ExtensionMethods::GetLastChild(list.transform())->gameObject().name, "D");
  // D goes to the front, hidden; then the inactive C met from the end goes
  // to the front as well, and the walk stops at the active A now at index 2.
  ExtensionMethods::SetNextActiveChildAtLast(list.transform());
  EXPECT_EQ(Names(list.transform()), (std::vector<std::string>{"C", "D", "A", "B"}));
  // D is now second. It was active before the call, so the helper itself switched it off.
  EXPECT_FALSE(list.transform().GetChild(1)->gameObject().activeSelf());
  GameObject& empty = Make("empty");
  // An empty list has no last child to move, and the call must simply return.
  ExtensionMethods::SetNextActiveChildAtLast(empty.transform());
}

// An object shows only if its ancestors are active too, so SetActiveInHierarchy switches on the
// whole chain up to the top. The steps build on each other, and each starts from the flags the
// last one left.
TEST_F(SceneHelpers, ActivationHelpers) {
  GameObject& top = Make("top");
  GameObject& mid = Make("mid", &top);
  GameObject& leaf = Make("leaf", &mid);
  top.SetActive(false);
  mid.SetActive(false);
  leaf.SetActive(false);
  ExtensionMethods::SetActiveInHierarchy(leaf.transform());
  EXPECT_TRUE(leaf.activeInHierarchy());
  EXPECT_TRUE(top.activeSelf());

  // Both flags were on, and both end up off.
  ExtensionMethods::SwitchState(leaf.transform(), mid.transform());
  EXPECT_FALSE(leaf.activeSelf());
  EXPECT_FALSE(mid.activeSelf());

  // The first argument is switched on and the second off. A null in either role must not stop the
  // other, and here it leaves one warning.
  C::ToggleObjects(&leaf, nullptr);
  EXPECT_TRUE(leaf.activeSelf());
  // The gap in the middle of the list stands for a missing object and accounts for the second
  // warning.
  std::vector<engine::Ref<GameObject>> list{&leaf, nullptr, &mid};
  C::ToggleObjects(false, &list);
  EXPECT_FALSE(leaf.activeSelf());
  EXPECT_FALSE(mid.activeSelf());
  C::ToggleObjects(true, nullptr);
  std::vector<std::string> warnings;
  // Other levels are skipped so that unrelated lines cannot break the comparison. The warnings are
  // expected in the order of the three calls.
  for (const auto& line : engine::Log::TakeLines())
    if (line.level == engine::LogLevel::Warning) warnings.push_back(line.text);
  EXPECT_EQ(warnings, (std::vector<std::string>{"ToggleObjects: no object to deactivate",
                                                "ToggleObjects: missing object, not set inactive",
                                                "ToggleObjects: no objects to set active"}));
}

// The helpers differ in reach: syncing and zone resets concern components on the object itself,
// while the layer and ragdoll calls also reach its children.
TEST_F(SceneHelpers, SyncTargetsLayersBodiesAndZones) {
  GameObject& obj = Make("obj");
  GameObject& child = Make("child", &obj);
  GameObject& target = Make("target");
  ExtensionMethods::StartSyncTarget(obj.transform(), target.transform());
  // Starting twice is not merged into one. Two components exist, and one stop removes one of them,
  // so starts and stops must be paired.
  ExtensionMethods::StartSyncTarget(obj.transform(), target.transform());
  EXPECT_EQ(obj.GetComponents<framework::SyncTransform>().size(), 2u);
  ExtensionMethods::StopSyncTarget(obj.transform());
  EXPECT_EQ(obj.GetComponents<framework::SyncTransform>().size(), 1u);

  ExtensionMethods::SetLayer(obj.transform(), 8);
  EXPECT_EQ(engine::ObjectLayer::Get(obj), 8);
  EXPECT_EQ(engine::ObjectLayer::Get(child), 8);
  EXPECT_EQ(engine::ObjectLayer::Get(target), 0);

  // The child is inactive on purpose: SetRagDoll has to find bodies on hidden children as well.
  child.SetActive(false);
  auto& body = child.AddComponent<engine::Body3D>();
  ExtensionMethods::SetRagDoll(obj.transform(), true);
  EXPECT_TRUE(body.isKinematic);

  // Counts resets, so the check below can tell a single call from none or a repeated one.
  struct Counting final : framework::BZone {
    int resets = 0;
    void resetZoneState() override { ++resets; }
    const char* ZoneName() const override { return "Counting"; }
    void VisitFields(framework::ZoneFieldVisitor&) override {}
  };
  auto& zone = obj.AddComponent<Counting>();
  ExtensionMethods::ResetZone(obj.transform());
  // The target has no zone, so this call does nothing and the count stays at 1.
  ExtensionMethods::ResetZone(target.transform());
  EXPECT_EQ(zone.resets, 1);
}

// The move runs on fixed steps, so its speed does not depend on how frame time is cut up: a frame
// of 0.04 s makes two steps and goes from 0.2 to 0.6.
TEST_F(SceneHelpers, LerpObjMovesOnePhysicsStepAtATimeAndEndsOnTheTarget) {
  // Routines are started from a component, and an empty one is enough to host them.
  struct Host final : engine::Component {};
  GameObject& obj = Make("obj");
  auto& host = obj.AddComponent<Host>();
  auto handle = host.StartRoutine(C::LerpObj(obj.transform(), {1, 0, 0}, 10.0f));
  // 10 units/s over 1 unit: 0.02 s steps move 0.2 each.
  world.Frame(0.02f);
  ExpectNear(obj.transform().position(), {0.2f, 0, 0});
  world.Frame(0.04f);
  ExpectNear(obj.transform().position(), {0.6f, 0, 0});
  // Two more steps cover the remaining 0.4. The extra frames show that the object does not run
  // past the target.
  for (int i = 0; i < 5; ++i) world.Frame(0.02f);
  // Compared exactly, unlike the steps above: the routine has to finish on the target itself, not
  // on a sum of steps close to it.
  EXPECT_EQ(obj.transform().position(), glm::vec3(1, 0, 0));
  EXPECT_FALSE(handle.IsRunning());

  // The object already stands on the target. The routine must be over before any frame runs, with
  // no division by the zero distance.
  auto none = host.StartRoutine(C::LerpObj(obj.transform(), {1, 0, 0}, 10.0f));
  EXPECT_FALSE(none.IsRunning()) << "a journey of 0 ends at once";
}

// The dates are local times without a time zone, so adding days keeps the time of day and no clock
// change interferes. 6 March 2024 is a Wednesday, which gives 3 when Sunday is 0.
TEST_F(SceneHelpers, DatesCountWeekdaysFromSunday) {
  using namespace std::chrono;
  framework::DateTime wednesday = local_days{2024y / March / 6} + 15h + 30min;
  EXPECT_EQ(ExtensionMethods::GetWeekDayValue(wednesday), 3);
  struct NextCase {
    weekday day;
    int daysLater;
  };
  // The next day is strictly later: asking for Wednesday on a Wednesday gives 7 days, not 0.
  // Tuesday lies one weekday back, so it is 7 - 1 = 6 days ahead.
  const NextCase cases[] = {{Thursday, 1}, {Saturday, 3}, {Sunday, 4}, {Wednesday, 7}, {Tuesday, 6}};
  for (const auto& c : cases)
    EXPECT_EQ(ExtensionMethods::Next(wednesday, c.day), wednesday + days(c.daysLater)) << c.day.c_encoding();

  // Replaces the whole time of day and keeps the date: 15:30 becomes 07:05:09 on the same
  // Wednesday.
  EXPECT_EQ(ExtensionMethods::SetHours(wednesday, 7, 5, 9), local_days{2024y / March / 6} + 7h + 5min + 9s);
  // Hour 24 is rejected and does not roll over to midnight of the next day.
  EXPECT_THROW(ExtensionMethods::SetHours(wednesday, 24, 0, 0), std::out_of_range);

  // The week is a span of seven days from the first time, not a calendar week. Six days and 23
  // hours later is still inside although a Sunday has passed, and exactly seven days is outside.
  EXPECT_TRUE(ExtensionMethods::IsInSameWeek(wednesday, wednesday + days(6) + 23h));
  EXPECT_FALSE(ExtensionMethods::IsInSameWeek(wednesday, wednesday + days(7)));
  EXPECT_TRUE(ExtensionMethods::IsInSameWeek(wednesday + days(30), wednesday)) << "a later time counts as the same week";
}

// Children with a mesh are stacked upward in sibling order, each starting where the one below
// ends. A child without one is set to the origin and adds no height, so "high" sits at 1, directly
// on "low".
TEST_F(SceneHelpers, ArrangeChildsStacksQuadsByTheirHeight) {
  GameObject& shelf = Make("shelf");
  GameObject& low = Make("low", &shelf);
  low.AddComponent<engine::MeshRenderer>();
  low.transform().localPosition = {3, 3, 3};
  GameObject& plain = Make("plain", &shelf);
  plain.transform().localPosition = {4, 4, 4};
  GameObject& high = Make("high", &shelf);
  high.AddComponent<engine::MeshRenderer>();
  // The returned point is the next free place: two quads of height 1 end at y = 2.
  glm::vec3 end = C::ArrangeChilds(shelf.transform());
  ExpectNear(low.transform().localPosition, {0, 0, 0});
  ExpectNear(plain.transform().localPosition, {0, 0, 0});
  ExpectNear(high.transform().localPosition, {0, 1, 0});
  ExpectNear(end, {0, 2, 0});
}

// Covers several unrelated helpers, each with its own objects, so the parts can be read and
// changed separately.
TEST_F(SceneHelpers, VisibilityTexturesTogglesAndScrollViews) {
  GameObject& eye = Make("eye");
  auto& camera = eye.AddComponent<engine::Camera>();
  eye.transform().localPosition = {0, 0, -10};
  GameObject& quad = Make("quad");
  auto& renderer = quad.AddComponent<engine::MeshRenderer>();
  EXPECT_TRUE(ExtensionMethods::IsVisibleFrom(renderer, camera));
  quad.transform().localPosition = {4.0f, 0, 0};  // the view is 3.6 wide each way; the quad's edge at 3.5
  EXPECT_TRUE(ExtensionMethods::IsVisibleFrom(renderer, camera));
  // The quad's near edge is now at 4.2 - 0.5 = 3.7, just past the view's 3.6. The test goes by the
  // quad's extent, since its centre was outside at 4.0 too.
  quad.transform().localPosition = {4.2f, 0, 0};
  EXPECT_FALSE(ExtensionMethods::IsVisibleFrom(renderer, camera));
  quad.transform().localPosition = {0, 0, -20};  // behind the camera
  EXPECT_FALSE(ExtensionMethods::IsVisibleFrom(renderer, camera));

  // Index 1 is past the end of a one-entry list, so the call leaves the texture as it was.
  ExtensionMethods::updateTexture(quad, {"art/bg.svg"}, 1);
  EXPECT_TRUE(renderer.drawnMaterial().mainTexture.empty());
  ExtensionMethods::updateTexture(quad, {"art/bg.svg"}, 0);
  EXPECT_EQ(renderer.drawnMaterial().mainTexture.path, "art/bg.svg");
  EXPECT_TRUE(renderer.sharedMaterial->mainTexture.empty()) << "only this quad's own material changes";

  GameObject& groupObject = Make("group");
  auto& group = groupObject.AddComponent<engine::ToggleGroup>();
  // With no toggle switched on in the group, the answer is null, so callers have to check it.
  EXPECT_EQ(ExtensionMethods::GetActive(group), nullptr);
  auto& off = Make("off").AddComponent<engine::Toggle>();
  off.group = &group;
  auto& on = Make("on").AddComponent<engine::Toggle>();
  on.group = &group;
  on.isOn = true;
  // This toggle is on but belongs to no group, so the lookup must not return it.
  auto& elsewhere = Make("elsewhere").AddComponent<engine::Toggle>();
  elsewhere.isOn = true;
  EXPECT_EQ(ExtensionMethods::GetActive(group), &on);

  auto& content = Make("content").AddComponent<engine::ui::UiRect>();
  content.anchoredPosition = {12, 40};
  content.sizeDelta = {0, 500};
  // Drops the lines logged so far, so that the helper's own line is the single one left.
  engine::Log::TakeLines();
  ExtensionMethods::SetScrollViewDown(content);
  // y becomes minus half the content's height, -500 / 2, whatever it was before, and x is kept.
  EXPECT_EQ(content.anchoredPosition, glm::vec2(12, -250));
  auto lines = engine::Log::TakeLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "Scroll Position ( 12,-250 )");
}

// A listener added with a name counts as bound by the scene and survives, while one added without
// a name is removed. The null button in the list is passed over.
TEST_F(SceneHelpers, RemovingRunTimeListenersKeepsTheSceneBoundOnes) {
  auto& button = Make("button").AddComponent<engine::Button>();
  int bound = 0;
  int added = 0;
  button.AddListener([&] { ++bound; }, "OnPlayBtnClicked");
  button.AddListener([&] { ++added; });
  C::RemoveOnClickListeners({&button, nullptr});
  button.Tap();
  EXPECT_EQ(bound, 1);
  EXPECT_EQ(added, 0);
}

// The worker loops until asked to stop, so joining without a stop request would wait forever.
TEST_F(SceneHelpers, WorkerThreadIsStoppedAndJoined) {
  std::atomic<bool> sawStop{false};
  std::jthread worker([&](std::stop_token stop) {
    while (!stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    sawStop = true;
  });
  ExtensionMethods::Destroy(&worker);
  // Can be read right after the call because Destroy returns once the thread has finished, and the
  // flag is set before that.
  EXPECT_TRUE(sawStop);
  EXPECT_FALSE(worker.joinable());
  // No worker at all is accepted too.
  ExtensionMethods::Destroy(nullptr);
}

// The last argument decides what happens when the key already has a value: true keeps it, false
// overwrites it. The result says whether text was stored, so both a kept value and a missing asset
// give false.
TEST_F(SceneHelpers, AssetTextIsCopiedIntoThePreferenceStoreUnlessAlreadyThere) {
  prefs_test::StoreDir store;
  // The resource root is shared by the whole process, so it is saved here and restored at the end
  // of the test.
  auto savedRoot = engine::Resources::Root();
  engine::Resources::SetRoot(store.root);
  { std::ofstream(store.root / "Levels.txt") << "level list"; }
  // The asset is named without its extension, and "Levels" finds Levels.txt.
  EXPECT_TRUE(C::LoadAssetDataInPrefs("Levels", "LEVELS_KEY", true));
  EXPECT_EQ(engine::PrefStore::Get().GetString("LEVELS_KEY", ""), "level list");
  { std::ofstream(store.root / "Levels.txt") << "changed"; }
  // The file has changed by now, yet the stored text must stay "level list" because the key is
  // taken.
  EXPECT_FALSE(C::LoadAssetDataInPrefs("Levels", "LEVELS_KEY", true));
  EXPECT_EQ(engine::PrefStore::Get().GetString("LEVELS_KEY", ""), "level list");
  EXPECT_TRUE(C::LoadAssetDataInPrefs("Levels", "LEVELS_KEY", false));
  EXPECT_EQ(engine::PrefStore::Get().GetString("LEVELS_KEY", ""), "changed");
  EXPECT_FALSE(C::LoadAssetDataInPrefs("Missing", "OTHER_KEY", false));
  engine::Resources::SetRoot(savedRoot);
}

// Several entries contain "levels": the plain file is passed over, and of the two folders a_levels
// is returned although b_levels was made first. With no match, or no such directory to search, the
// result is empty and nothing is thrown.
TEST_F(SceneHelpers, FoldersAreFoundByPartOfTheirName) {
  prefs_test::StoreDir scratch;
  std::filesystem::create_directories(scratch.root / "b_levels");
  std::filesystem::create_directories(scratch.root / "a_levels");
  { std::ofstream(scratch.root / "levels.txt") << "not a folder"; }
  EXPECT_EQ(C::GetPath(scratch.root.string(), "levels"), (scratch.root / "a_levels").string());
  EXPECT_FALSE(C::GetPath(scratch.root.string(), "worlds"));
  EXPECT_FALSE(C::GetPath((scratch.root / "nowhere").string(), "levels"));

  const char* saved = std::getenv("XDG_DOCUMENTS_DIR");
  // Copied into a string because the pointer from getenv may no longer be valid once the variable
  // is set again.
  std::string keep = saved ? saved : "";
  ::setenv("XDG_DOCUMENTS_DIR", scratch.root.c_str(), 1);
  EXPECT_EQ(C::OS_APP_DATA_PATH(), (scratch.root / "Library").string());
  // A variable that was not set before is removed again, since an empty value is not the same as
  // no value.
  if (saved) {
    ::setenv("XDG_DOCUMENTS_DIR", keep.c_str(), 1);
  } else {
    ::unsetenv("XDG_DOCUMENTS_DIR");
  }
}

}  // namespace
