// The Android bridge against a fake Java runtime: the start-up sequence, the
// UI-thread queue and its copies, failures, and life across scene loads.

#include <gtest/gtest.h>

#include "WorldFixture.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "device/AndroidPluginManagr.h"
#include "device/JavaBridge.h"
#include "engine/Device.h"
#include "engine/Log.h"
#include "engine/World.h"

namespace {

using device::AndroidPluginManagr;
using device::JavaBridge;
using device::JavaRef;

// A pretend Java object: a name, and a count of live handles to it kept by
// the test through the shared state below.
struct FakeObject {
  // Copied into journal entries and plug-in calls, so the expected strings in the tests are built
  // from these names.
  std::string name;
};

// Held by shared pointer from the fixture, the bridge, each handle's deleter and each queued
// runnable, because handles kept by a manager in the world can outlive the fixture's own pointer.
struct FakeRuntime {
  std::vector<std::string> journal;  // every bridge operation, in order
  // No real thread is behind this: a runnable waits here until RunUiThread drains the queue, which
  // lets a test look at the state in between.
  std::deque<std::function<void()>> uiThread;
  std::vector<std::string> pluginCalls;  // what reached the plug-in on the UI thread
  std::string missingClass;              // FindClass / NewObject of this name fails
  // Goes up once per Make and down when a deleter runs. Copying a JavaRef does not go through
  // Make, so it adds nothing.
  int liveHandles = 0;
};

class FakeBridge final : public JavaBridge {
 public:
  explicit FakeBridge(std::shared_ptr<FakeRuntime> runtime) : rt(std::move(runtime)) {}

  std::string PlayerClassName() const override { return "io.skydart.app.Player"; }

  JavaRef FindClass(const std::string& className) override {
    rt->journal.push_back("FindClass " + className);
    // Thrown after the journal entry and before Make, so a failed lookup is still recorded but
    // leaves no handle to count.
    if (className == rt->missingClass) throw device::JavaError("no class " + className);
    return Make("class " + className);
  }
  JavaRef GetStaticObjectField(const JavaRef& javaClass, const std::string& field) override {
    rt->journal.push_back("GetStatic " + Name(javaClass) + "." + field);
    return Make("activity");
  }
  JavaRef NewObject(const std::string& className) override {
    rt->journal.push_back("New " + className);
    if (className == rt->missingClass) throw device::JavaError("no class " + className);
    return Make("temporary " + className);
  }
  // Takes an object rather than a class: start-up passes the temporary instance, which the journal
  // shows as "CallStatic temporary ...".
  JavaRef CallStaticObjectMethod(const JavaRef& object, const std::string& method) override {
    rt->journal.push_back("CallStatic " + Name(object) + "." + method);
    return Make("plugin");
  }
  void CallVoidMethod(const JavaRef& object, const std::string& method, const JavaRef& argument) override {
    rt->journal.push_back("Call " + Name(object) + "." + method + "(" + Name(argument) + ")");
  }
  void RunOnUiThread(const JavaRef& activity, const JavaRef& target, const std::string& method,
                     std::vector<std::string> arguments) override {
    rt->journal.push_back("RunOnUiThread " + Name(activity));
    // The runnable holds what it was given, and a handle on its target.
    auto runtime = rt;
    // Captures by copy: the strings must survive the caller's own, and the copied target keeps the
    // plug-in's handle alive until the runnable is destroyed.
    rt->uiThread.push_back([runtime, target, method, arguments] {
      std::string call = Name(target) + "." + method + "(";
      // The separator goes before every argument but the first, so "a" and "b" give
      // "plugin.share(a, b)".
      for (std::size_t i = 0; i < arguments.size(); ++i) call += (i ? ", " : "") + arguments[i];
      runtime->pluginCalls.push_back(call + ")");
    });
  }

 private:
  JavaRef Make(const std::string& name) {
    ++rt->liveHandles;
    auto runtime = rt;
    // Captures the runtime and not the bridge, since a handle may be released after TearDown has
    // uninstalled the bridge.
    return JavaRef(new FakeObject{name}, [runtime](void* p) {
      --runtime->liveHandles;
      delete static_cast<FakeObject*>(p);
    });
  }
  static std::string Name(const JavaRef& ref) { return ref ? static_cast<FakeObject*>(ref.get())->name : "null"; }
  std::shared_ptr<FakeRuntime> rt;
};

class AndroidPluginBridge : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    // The installed bridge is global and has to be in place before Start, whose frame runs the
    // start-up that looks for it.
    JavaBridge::Install(std::make_unique<FakeBridge>(runtime));
  }
  void TearDown() override { JavaBridge::Install(nullptr); }

  AndroidPluginManagr& Start() {
    auto& manager = world.CreateObject("AndroidPlugin").AddComponent<AndroidPluginManagr>();
    world.Frame(0.02f);  // the start-up handler
    return manager;
  }
  void RunUiThread() {
    while (!runtime->uiThread.empty()) {
      // Taken off the queue before it runs, so a runnable that queues another leaves the loop
      // sound and the new one runs in its turn.
      auto next = std::move(runtime->uiThread.front());
      runtime->uiThread.pop_front();
      next();
    }
  }

  std::shared_ptr<FakeRuntime> runtime = std::make_shared<FakeRuntime>();
};

TEST_F(AndroidPluginBridge, StartUpConnectsOnceInTheDocumentedOrder) {
  AndroidPluginManagr& manager = Start();
  EXPECT_EQ(AndroidPluginManagr::Instance(), &manager);
  ASSERT_TRUE(manager.IsConnected());
  EXPECT_EQ(runtime->journal, (std::vector<std::string>{
                                  "FindClass io.skydart.app.Player",
                                  "GetStatic class io.skydart.app.Player.currentActivity",
                                  "New com.kinthware.androidplugin.AndroidPlugin",
                                  "CallStatic temporary com.kinthware.androidplugin.AndroidPlugin.instance",
                                  "Call plugin.setContext(activity)",
                              }));
  // Four handles are made (class, activity, temporary, plug-in) and two released, leaving 2.
  EXPECT_EQ(runtime->liveHandles, 2) << "the class and the temporary object are released; plug-in and activity kept";

  runtime->journal.clear();
  manager.OnStart();
  EXPECT_TRUE(runtime->journal.empty()) << "a second start-up does nothing";
}

TEST_F(AndroidPluginBridge, CallsQueueOneRunnableEachInOrderWithTheirOwnStrings) {
  AndroidPluginManagr& manager = Start();
  runtime->journal.clear();
  {
    std::string first = "Coins saved";
    std::string subject = "a";
    manager.ShowToast(first);
    manager.ShowToast(std::string("Second") + " toast");
    manager.Share(subject, "b");
    // Changing the strings here, and ending their scope before the queue runs, would expose a
    // runnable that held references to them.
    first = "changed after queuing";
    subject.clear();
  }
  EXPECT_TRUE(runtime->pluginCalls.empty()) << "nothing runs on the game's thread";
  EXPECT_EQ(runtime->uiThread.size(), 3u);
  EXPECT_EQ(runtime->journal, std::vector<std::string>(3, "RunOnUiThread activity"));
  RunUiThread();
  EXPECT_EQ(runtime->pluginCalls, (std::vector<std::string>{"plugin.showToast(Coins saved)",
                                                            "plugin.showToast(Second toast)", "plugin.share(a, b)"}));
}

TEST_F(AndroidPluginBridge, AMissingPluginIsReportedReleasedAndLeavesTheManagerUnconnected) {
  // Set before Start, because the connection is attempted within its single frame.
  runtime->missingClass = AndroidPluginManagr::className;
  AndroidPluginManagr& manager = Start();
  EXPECT_FALSE(manager.IsConnected());
  // The class and the activity make 2 handles; NewObject throws before making a third, and
  // releasing the class leaves 1.
  EXPECT_EQ(runtime->liveHandles, 1) << "only the activity is kept";
  bool reported = false;
  for (const auto& line : engine::Log::TakeLines())
    if (line.level == engine::LogLevel::Error && line.text.find("no class com.kinthware.androidplugin.AndroidPlugin") != std::string::npos)
      reported = true;
  EXPECT_TRUE(reported);
  manager.ShowToast("nobody hears this");
  EXPECT_TRUE(runtime->uiThread.empty());
}

TEST_F(AndroidPluginBridge, TheConnectedManagerOutlivesASceneLoad) {
  world.RegisterScene("Game", [](engine::World&) {});
  AndroidPluginManagr& manager = Start();
  engine::Ref<AndroidPluginManagr> kept(manager);
  // An ordinary object as the control: its loss shows that the load really clears the scene, so
  // the manager's survival means something.
  engine::Ref<engine::GameObject> other(world.CreateObject("panel"));
  world.LoadScene("Game");
  EXPECT_FALSE(other);
  // Stops the test here if the manager is gone, since the lines below use it through both the
  // handle and the plain reference.
  ASSERT_TRUE(kept);
  EXPECT_TRUE(kept->IsConnected());
  manager.ShowToast("still here");
  RunUiThread();
  EXPECT_EQ(runtime->pluginCalls, std::vector<std::string>{"plugin.showToast(still here)"});
}

class AndroidPluginDesktop : public WorldFixture {};

TEST_F(AndroidPluginDesktop, WithoutABridgeItSaysSoOnceAndSharesThroughTheDevice) {
  JavaBridge::Install(nullptr);
  auto quiet = std::make_unique<engine::QuietDevice>();
  // Ownership moves to Install on the next line, so this pointer is good only until another device
  // is installed at the end of the test.
  engine::QuietDevice* device = quiet.get();
  engine::Device::Install(std::move(quiet));

  auto& first = world.CreateObject("first").AddComponent<AndroidPluginManagr>();
  // A second manager starting in the same frame would repeat the note if it were said per manager.
  world.CreateObject("second").AddComponent<AndroidPluginManagr>();
  world.Frame(0.02f);
  EXPECT_FALSE(first.IsConnected());
  int notes = 0;
  for (const auto& line : engine::Log::TakeLines())
    if (line.text.find("no Android plug-in") != std::string::npos) ++notes;
  // Zero is accepted too, because an earlier test in the same process may already have used up the
  // one note.
  EXPECT_LE(notes, 1) << "said at most once per run";

  first.ShowToast("no canvas, no harm");
  first.Share("Sky Dart", "I scored 42");
  EXPECT_EQ(device->lastShareTitle, "Sky Dart");
  EXPECT_EQ(device->lastShareText, "I scored 42");
  // Puts a fresh device in place for later tests; it comes last because the checks above read the
  // one it replaces.
  engine::Device::Install(std::make_unique<engine::QuietDevice>());
}

}  // namespace
