#pragma once
// Functions on scene objects, transforms, animation controllers and dates,
// each taking the thing it acts on first. None keeps state, none checks its
// arguments (the caller guarantees them), and all run on the main thread.

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/Object.h"

#include "engine/Resources.h"

namespace engine {
class Animator;
class Camera;
class Drawable;
class Toggle;
class ToggleGroup;
}  // namespace engine

namespace engine::ui {
class UiRect;
}

namespace framework {

// A civil date and time of day, without a time zone.
using DateTime = std::chrono::local_time<std::chrono::system_clock::duration>;

// A stored pose: position and rotation (world or local, as the caller
// applies it) and local scale.
struct WorldInfo {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};
};

class ExtensionMethods final {
 public:
  // Shows or hides the whole object that carries the component or transform.
  static void SetActive(engine::Component& component, bool isActive);
  static void SetActive(engine::Transform& transform, bool isActive);
  static void Show(engine::Transform& transform) { SetActive(transform, true); }
  static void Hide(engine::Transform& transform) { SetActive(transform, false); }
  // Activates the object, then each ancestor in turn until the object is
  // active in the hierarchy.
  static void SetActiveInHierarchy(engine::Transform& transform);
  // Inverts the active state of both objects, whatever they were.
  static void SwitchState(engine::Transform& transform, engine::Transform& nextState);

  // Local position (0, 0, 0), then local rotation identity, then scale 1.
  static void Reset(engine::Transform& transform);
  static void ResetChilds(engine::Transform& transform);
  static void SetParentReset(engine::Transform& transform, engine::Transform* parent);
  // Resets the object alone: its children keep their world poses and order.
  static void ResetOnlyParent(engine::Transform& transform);
  // Calls resetZoneState() of a zone on the object, if there is one.
  static void ResetZone(engine::Transform& transform);

  template <class T>
  static T& GetOrAddComponent(engine::GameObject& object) {
    if (T* existing = object.GetComponent<T>()) return *existing;
    return object.AddComponent<T>();
  }
  template <class T>
  static T& GetOrAddComponent(engine::Component& component) {
    return GetOrAddComponent<T>(component.gameObject());
  }

  // Per axis: a non-zero direction follows target + offset, a zero one keeps
  // obj's own world coordinate.
  static glm::vec3 GetOffsetPosition(const engine::Transform& obj, const engine::Transform& target,
                                     const glm::vec3& offset, const glm::vec3& direction);
  // (own world x, own world y, target's world z).
  static glm::vec3 GetForwardPosition(const engine::Transform& transform, const engine::Transform& target);

  // False without a parent; otherwise whether it is its parent's last child.
  static bool isLastSibling(const engine::Transform& transform);
  static engine::Transform* GetLastChild(const engine::Transform& transform);
  // From the last child towards the first, the first whose own flag is on.
  static engine::Transform* GetLastActiveChild(const engine::Transform& transform);
  static int GetActiveChildCount(const engine::Transform& transform);
  // Moves the last child to the front and hides it, then moves the inactive
  // children met walking down from the last index to the front, up to the
  // first active one.
  static void SetNextActiveChildAtLast(engine::Transform& transform);
  // Depth-first in child order, the starting object itself not tested.
  static engine::Transform* GetFromChilds(const engine::Transform& transform, const std::string& name);
  static engine::Transform* GetTagChild(const engine::Transform& transform, const std::string& tag);
  static bool IsChildExist(const engine::Transform& transform, const std::string& tag);
  // Removal (at the end of the frame) of every direct child; of every
  // grandchild.
  static void DestroyChilds(engine::Transform& transform);
  static void DestroyChildChilds(engine::Transform& transform);

  // World position and rotation and local scale of target.
  static void CopyAll(engine::Transform& transform, const engine::Transform& target);
  static void CopyAll(engine::Transform& transform, const WorldInfo& info);
  static void CopyLocalAll(engine::Transform& transform, const WorldInfo& info);

  // Always adds a new SyncTransform following target; removes the first one.
  static void StartSyncTarget(engine::Transform& transform, engine::Transform& target);
  static void StopSyncTarget(engine::Transform& transform);

  // The engine layer of the object and, recursively, of all its descendants.
  static void SetLayer(engine::Transform& transform, int index);
  // The kinematic flag of every 3-D body on the object and its descendants.
  static void SetRagDoll(engine::Transform& transform, bool isKinematic);

#if defined(__cpp_lib_jthread)
  // Asks a worker thread to stop and waits for it. A C++ thread cannot be
  // killed from outside, so the worker must watch its stop token; one that
  // never does keeps the caller waiting. A failure is logged. (Not in the
  // browser build, whose library has no stoppable threads and which runs
  // no threads at all.)
  static void Destroy(std::jthread* thread);
#endif

  // Sets the main texture of the object's quad material number index (a
  // quad has one). Nothing happens without a quad or past its materials.
  static void updateTexture(engine::GameObject& obj, const engine::Texture& texture, int index);
  // Whether the drawable's world box meets the camera's view volume.
  static bool IsVisibleFrom(const engine::Drawable& renderer, const engine::Camera& camera);

  // The group's first toggle that is on, or null.
  static engine::Toggle* GetActive(const engine::ToggleGroup& aGroup);

  // Scrolls a scroll view's content to its bottom: the anchored y becomes
  // -0.5 × the height it has beyond its anchors. Logs the new position.
  static void SetScrollViewDown(engine::ui::UiRect& rTransform);

  // Clears the trigger, then sets it.
  static void TriggerAnim(engine::Animator& animator, const std::string& id);

  // Every layer's weight to 0, the base layer's included.
  static void ResetLayerWeight(engine::Animator& animator);
  // The named layer's weight (after every weight to 0 when resetOther); an
  // unknown name is reported and changes nothing.
  static void SetLayerWeight(engine::Animator& animator, const std::string& name, int weight, bool resetOther);
  // Every weight to 0 when isReset, then each named layer to full weight.
  static void SetLayerMaxWeight(engine::Animator& animator, bool isReset, const std::vector<std::string>& names);

  static bool isInArray(const std::string& value, const std::vector<std::string>* values);

  // Dates. Weekdays count from Sunday = 0.
  // The same day at the given time; std::out_of_range for a time of day
  // that does not exist.
  static DateTime SetHours(DateTime from, int hour, int minutes, int seconds);
  // The next such weekday strictly after from (1 to 7 days on), same time.
  static DateTime Next(DateTime from, std::chrono::weekday dayOfWeek);
  // Fewer than 7 whole days from time to currentTIme (also when time is later).
  static bool IsInSameWeek(DateTime time, DateTime currentTIme);
  static int GetWeekDayValue(DateTime time);
};

}  // namespace framework
