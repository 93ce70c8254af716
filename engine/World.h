#pragma once
// The object manager and the frame loop.
//
// The world owns every scene object. Additions join at once; removals are
// asked for during the frame and take effect at its end, so a removed object
// is still found and still counted until then.
//
// One frame, in this order (Frame()):
//   1. input: the pointer's down/up edges for this frame, then the pointer
//      hooks (the user interface takes its presses before the game), then
//      the input tap (a flight's recorder reads what is left; a replay
//      puts the recorded input in its place);
//   2. fixed steps of 0.02 s, as many as the accumulated time holds (at most
//      maxFixedStepsPerFrame), each running: fixed-step handlers; the physics
//      step; trigger-contact handlers for the contacts that began in it;
//      routines waiting for a fixed step;
//   3. first-start handlers of components that have not started;
//   4. per-frame handlers;
//   5. routines whose wait is over, then timed calls that are due;
//   6. late handlers;
//   7. rendering (the backend's renderer, when there is one);
//   8. removals take effect; a scene load asked for during the frame happens.
// Every handler is isolated: an exception aborts that handler only and is
// written to the log with the object and handler name.
//
// Components never read a wall clock; they read time from here.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Routine.h"

namespace engine {

class Physics2D;
class Renderer;

// A recipe for a fresh object tree (a rocket with its smoke trail, a coin):
// it builds the objects and returns the root. Instantiate places it.
using Template = std::function<GameObject&(World&)>;

struct Time {
  double time = 0.0;             // scaled seconds since the world began
  float deltaTime = 0.0f;        // scaled; the fixed step inside fixed handlers
  float unscaledDeltaTime = 0.0f;
  float timeScale = 1.0f;
  long long frameCount = 0;
  long long fixedStepCount = 0;
  static constexpr float fixedDeltaTime = 0.02f;
};

class World final {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world the running game uses; a test may make its own current.
  static World& Current();
  static bool HasCurrent();
  void MakeCurrent();

  // Objects.
  GameObject& CreateObject(const std::string& name, Transform* parent = nullptr);
  GameObject& Instantiate(const Template& recipe, const glm::vec3& position,
                          std::optional<glm::quat> rotation = std::nullopt, Transform* parent = nullptr);
  GameObject& Instantiate(const Template& recipe, Transform* parent = nullptr);
  void Destroy(GameObject& object);
  // Removes at once (used where the game must not wait for the frame's end).
  void DestroyNow(GameObject& object);
  void KeepAcrossLoads(GameObject& object);
  // Active objects carrying the tag, in creation order. Objects whose removal
  // is pending are still included.
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  // The same into `found`, emptied first: a caller that keeps its vector from
  // frame to frame allocates nothing once it is big enough.
  void FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& found) const;
  GameObject* Find(const std::string& name) const;
  template <class T>
  T* FindComponent(bool includeInactive = false) const {
    for (const auto& o : objects)
      if (includeInactive || o->activeInHierarchy())
        if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindComponents(bool includeInactive = false) const {
    std::vector<T*> out;
    for (const auto& o : objects)
      if (includeInactive || o->activeInHierarchy())
        for (auto* t : o->GetComponents<T>()) out.push_back(t);
    return out;
  }
  const std::vector<std::unique_ptr<GameObject>>& Objects() const { return objects; }
  // A count of the changes to what the scene shows: objects made, removed,
  // shown, hidden or moved to another parent, components attached, removed,
  // enabled, disabled or made. While it stands still, anything worked out
  // from which objects and components are shown still holds.
  std::uint64_t SceneChanges() const { return sceneChanges; }

  // Creation handlers of everything built inside a batch run when the batch
  // ends, in creation order, followed by the shown handlers; a scene load and
  // an Instantiate are batches.
  void BeginBatch();
  void EndBatch();

  // Scenes, built by registered recipes. Loading removes every object not
  // kept across loads; asked for inside a frame, it happens at the frame's end.
  void RegisterScene(const std::string& name, std::function<void(World&)> build);
  void LoadScene(const std::string& name);
  bool HasScene(const std::string& name) const { return scenes.count(name) != 0; }
  const std::string& ActiveScene() const { return activeScene; }

  // The frame.
  void Frame(float unscaledDeltaTime);
  const Time& time() const { return clock; }
  void SetTimeScale(float scale) { clock.timeScale = scale; }
  // What fills the bars beside the logical screen when the window's shape is
  // not the screen's (full screen on a wide display): a picture tiled at the
  // screen's scale and dimmed. None leaves the bars black.
  Texture letterboxFill;
  Input& input() { return pointer; }
  // Called in every frame right after the pointer hooks (step 1), while set.
  void SetInputTap(std::function<void(Input&)> tap) { inputTap = std::move(tap); }
  // How far the frame time has run past the last fixed step, in seconds.
  // A flight record notes it as the flight starts and a replay puts it
  // back, so the fixed steps fall on the same frames as they did.
  double FixedStepPhase() const { return fixedAccumulator; }
  void SetFixedStepPhase(double seconds) { fixedAccumulator = seconds; }
  // How far the frame is past the last fixed step, in steps, 0 to 1: where
  // an interpolating body shows itself between its last two poses. It
  // counts from the last step alone, so it reads the same however long
  // the world has run.
  float StepFraction() const;
  // Runs `hook` right after the input step of every frame while `owner` is
  // active and enabled, so the user interface can take (and consume) a press
  // before any game handler reads it. The hook ends with its owner.
  void SetPointerHook(Component& owner, std::function<void()> hook);
  Physics2D& physics() { return *physicsWorld; }
  void SetRenderer(Renderer* renderer) { activeRenderer = renderer; }
  Renderer* renderer() const { return activeRenderer; }
  static constexpr int maxFixedStepsPerFrame = 5;

  // Scheduler services for components (use Component's members).
  RoutineHandle StartRoutine(Component& owner, Routine routine, const char* label);
  void StopRoutinesOf(const Component& owner);
  void Invoke(Component& owner, const std::string& name, float seconds, std::function<void()> call);
  void CancelInvoke(const Component& owner, const std::string& name);
  bool IsInvoking(const Component& owner, const std::string& name) const;
  void ResumeRoutine(RoutineState& state);

  // Runs one handler with isolation: an exception is logged with the
  // object and handler name, and the game goes on.
  static void RunHandler(Component& component, const char* handler, const std::function<void()>& body);

  // Called by GameObject and Component.
  void OnAttached(Component& component);
  void OnDetached() {
    passListStale = true;
    ++sceneChanges;
  }
  // Tells every component under `root` whether it is now shown or hidden;
  // each compares with what it was last told, so only changes reach it.
  void RefreshActivation(GameObject& root);

 private:
  struct PointerHook {
    std::weak_ptr<const char> ownerToken;
    Component* owner;
    std::function<void()> call;
  };
  struct TimedCall {
    std::weak_ptr<const char> ownerToken;
    const Component* owner;
    std::string name;
    double due;
    std::function<void()> call;
  };

  GameObject& Build(const Template& recipe, Transform* parent, const glm::vec3* position,
                    std::optional<glm::quat> rotation);
  void RunFixedStep();
  void RunStarts();
  void RefreshPassList();
  // One handler pass; components whose class leaves that handler empty
  // (marked with `idleMark` once it has run) are skipped.
  template <class Body>
  void ForEachActiveComponent(std::uint8_t idleMark, Body&& body);
  void RunDueRoutines(WaitKind kind);
  void RunDueTimedCalls();
  void FlushRemovals();
  void RemoveTree(GameObject& object);
  void DoLoadScene(const std::string& name);
  void CreateAndShow(Component& component);
  void NotifyActivation(Component& component);

  std::vector<std::unique_ptr<GameObject>> objects;
  // The objects that carry a tag, in creation order, as they were when the
  // scene's objects or any tag last changed.
  mutable std::vector<GameObject*> tagged;
  mutable bool taggedStale = true;
  mutable std::uint64_t taggedAt = 0;  // Tag::Changes() when they were listed
  std::vector<GameObject*> pendingRemoval;
  std::vector<Ref<Component>> batchCreated;
  std::vector<Ref<Component>> passList;
  std::vector<char> passTakesPart;
  struct HandlerList {
    std::vector<Ref<Component>> list;
    bool stale = true;
  };
  std::array<HandlerList, 3> handlerLists;  // frame, late frame, fixed step
  std::vector<std::pair<const std::type_info*, std::uint8_t>> idleClasses;  // the empty handlers of each class seen
  std::uint8_t IdleHandlersOf(const std::type_info& type) const;
  void NoteIdleHandlers(const std::type_info& type, std::uint8_t idle);
  std::vector<Ref<Component>> startList;
  std::vector<Ref<Component>> waitingToStart;  // not started yet, in pass order
  bool waitingStale = true;
  std::uint64_t sceneChanges = 0;
  std::uint64_t startsLookedAt = 0;  // sceneChanges when the waiting components were last looked at
  std::vector<Ref<Component>> activationList;
  std::vector<GameObject*> activationWalk;
  bool passListStale = true;
  int batchDepth = 0;
  std::vector<std::shared_ptr<RoutineState>> routines;
  std::vector<TimedCall> timedCalls;
  std::vector<std::unique_ptr<PointerHook>> pointerHooks;
  std::function<void(Input&)> inputTap;
  std::map<std::string, std::function<void(World&)>> scenes;
  std::string activeScene;
  std::optional<std::string> sceneToLoad;
  bool inFrame = false;
  double fixedAccumulator = 0.0;
  Time clock;
  Input pointer;
  std::unique_ptr<Physics2D> physicsWorld;
  Renderer* activeRenderer = nullptr;
};

}  // namespace engine
