/*
 * Searches and rearranges transform hierarchies, copies poses, sets animator layer weights and
 * computes dates, working directly on the objects passed in. Larger operations are built on
 * smaller ones: the name and tag lookups share FindDepthFirst, the layer weight setters build on
 * ResetLayerWeight, and Next relies on GetWeekDayValue. Where a function detaches, resets and then
 * sets, the order of its steps matters, since each step works on what the previous one left.
 */
#include "framework/ExtensionMethods.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>

#include "engine/Animator.h"
#include "engine/Log.h"
#include "engine/MeshBounds.h"
#include "engine/MeshRenderer.h"
#include "engine/ObjectLayer.h"
#include "engine/Body3D.h"
#include "engine/ToggleGroup.h"
#include "engine/ui/UiRect.h"
#include "engine/World.h"
#include "framework/Markers.h"
#include "framework/NumberText.h"
#include "framework/SyncTransform.h"

namespace framework {
namespace {

// Tests a child before its descendants, and its whole subtree before the next sibling. With
// children A and X, where A also holds an X, the nested X under A is found first.
template <class Match>
engine::Transform* FindDepthFirst(const engine::Transform& transform, const Match& match) {
  for (engine::Transform* child : transform.Children()) {
    if (match(*child)) return child;
    if (engine::Transform* found = FindDepthFirst(*child, match)) return found;
  }
  return nullptr;
}

void SetLayerRecursive(engine::Transform& transform, int index) {
  engine::ObjectLayer::Set(transform.gameObject(), index);
  for (engine::Transform* child : transform.Children()) SetLayerRecursive(*child, index);
}

}  // namespace

void ExtensionMethods::SetActive(engine::Component& component, bool isActive) {
  component.gameObject().SetActive(isActive);
}

void ExtensionMethods::SetActive(engine::Transform& transform, bool isActive) {
  transform.gameObject().SetActive(isActive);
}

void ExtensionMethods::SetActiveInHierarchy(engine::Transform& transform) {
  for (engine::Transform* t = &transform; t; t = t->parent()) {
    t->gameObject().SetActive(true);
    // The test is on the object just activated. Once that one is active in the hierarchy,
    // everything below it on the path was switched on by earlier steps, so higher ancestors need
    // no change.
    if (t->gameObject().activeInHierarchy()) return;
  }
}

// This swaps two objects only if they start in opposite states; two that are both shown end up
// both hidden.
void ExtensionMethods::SwitchState(engine::Transform& transform, engine::Transform& nextState) {
  transform.gameObject().SetActive(!transform.gameObject().activeSelf());
  nextState.gameObject().SetActive(!nextState.gameObject().activeSelf());
}

void ExtensionMethods::Reset(engine::Transform& transform) {
  transform.localPosition = glm::vec3(0.0f);
  // glm::quat takes w first, so this is the identity rotation.
  transform.localRotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  transform.localScale = glm::vec3(1.0f);
}

void ExtensionMethods::ResetChilds(engine::Transform& transform) {
  for (engine::Transform* child : transform.Children()) Reset(*child);
}

void ExtensionMethods::SetParentReset(engine::Transform& transform, engine::Transform* parent) {
  // The world pose is not worth preserving, as Reset overwrites the local values next. Reset has
  // to come second to be relative to the new parent.
  transform.SetParent(parent, /*worldPositionStays=*/false);
  Reset(transform);
}

void ExtensionMethods::ResetOnlyParent(engine::Transform& transform) {
  // Refs, since a child's shown or hidden handler runs while it is detached.
  std::vector<engine::Ref<engine::Transform>> children(transform.Children().begin(), transform.Children().end());
  // While detached the children do not follow the reset below. Attaching them again in the saved
  // order restores their sequence, and a child destroyed in between is skipped.
  for (auto& child : children)
    if (child) child->SetParent(nullptr, /*worldPositionStays=*/true);
  Reset(transform);
  for (auto& child : children)
    if (child) child->SetParent(&transform, /*worldPositionStays=*/true);
}

void ExtensionMethods::ResetZone(engine::Transform& transform) {
  if (auto* zone = transform.gameObject().GetComponent<IZone>()) zone->resetZoneState();
}

glm::vec3 ExtensionMethods::GetOffsetPosition(const engine::Transform& obj, const engine::Transform& target,
                                              const glm::vec3& offset, const glm::vec3& direction) {
  glm::vec3 own = obj.position();
  glm::vec3 followed = target.position() + offset;
  // Direction works as a mask: its sign and size do not matter. With own (1, 2, 3), followed (5,
  // 6, 7) and direction (0, -1, 0) the result is (1, 6, 3).
  return {direction.x != 0.0f ? followed.x : own.x, direction.y != 0.0f ? followed.y : own.y,
          direction.z != 0.0f ? followed.z : own.z};
}

glm::vec3 ExtensionMethods::GetForwardPosition(const engine::Transform& transform, const engine::Transform& target) {
  glm::vec3 own = transform.position();
  return {own.x, own.y, target.position().z};
}

bool ExtensionMethods::isLastSibling(const engine::Transform& transform) {
  const engine::Transform* parent = transform.parent();
  if (!parent) return false;
  // Sibling indices start at 0: the last of three children has index 2, and 2 + 1 equals the
  // count.
  return transform.GetSiblingIndex() + 1 == parent->childCount();
}

engine::Transform* ExtensionMethods::GetLastChild(const engine::Transform& transform) {
  const auto& children = transform.Children();
  return children.empty() ? nullptr : children.back();
}

engine::Transform* ExtensionMethods::GetLastActiveChild(const engine::Transform& transform) {
  const auto& children = transform.Children();
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if ((*it)->gameObject().activeSelf()) return *it;
  return nullptr;
}

// Looks at each child's own flag, so children of a hidden parent still count.
int ExtensionMethods::GetActiveChildCount(const engine::Transform& transform) {
  const auto& children = transform.Children();
  return static_cast<int>(
      std::count_if(children.begin(), children.end(), [](engine::Transform* c) { return c->gameObject().activeSelf(); }));
}

void ExtensionMethods::SetNextActiveChildAtLast(engine::Transform& transform) {
  int count = transform.childCount();
  // Without children the next line would ask for index -1.
  if (count == 0) return;
  engine::Transform* last = transform.GetChild(count - 1);
  last->SetAsFirstSibling();
  last->gameObject().SetActive(false);
  for (int i = count - 1; i >= 0; --i) {
    engine::Transform* child = transform.GetChild(i);
    if (child->gameObject().activeSelf()) break;
    child->SetAsFirstSibling();
  }
}

engine::Transform* ExtensionMethods::GetFromChilds(const engine::Transform& transform, const std::string& name) {
  return FindDepthFirst(transform, [&](const engine::Transform& t) { return t.gameObject().name == name; });
}

engine::Transform* ExtensionMethods::GetTagChild(const engine::Transform& transform, const std::string& tag) {
  return FindDepthFirst(transform, [&](const engine::Transform& t) { return t.gameObject().tag == tag; });
}

bool ExtensionMethods::IsChildExist(const engine::Transform& transform, const std::string& tag) {
  return GetTagChild(transform, tag) != nullptr;
}

void ExtensionMethods::DestroyChilds(engine::Transform& transform) {
  // Works on a copy, so the loop does not depend on what destruction does to the parent's own
  // list.
  std::vector<engine::Transform*> children = transform.Children();
  for (engine::Transform* child : children) child->gameObject().world().Destroy(child->gameObject());
}

void ExtensionMethods::DestroyChildChilds(engine::Transform& transform) {
  for (engine::Transform* child : transform.Children()) DestroyChilds(*child);
}

// Position and rotation are matched in the world, scale only locally. A target of local scale 1
// under a parent of scale 2 appears twice as large as a copy under an unscaled parent.
void ExtensionMethods::CopyAll(engine::Transform& transform, const engine::Transform& target) {
  transform.SetPosition(target.position());
  transform.SetRotation(target.rotation());
  transform.localScale = target.localScale;
}

void ExtensionMethods::CopyAll(engine::Transform& transform, const WorldInfo& info) {
  transform.SetPosition(info.position);
  transform.SetRotation(info.rotation);
  transform.localScale = info.scale;
}

// Reads the same fields as the WorldInfo overload of CopyAll but as parent-relative values, so the
// caller must know how the pose was recorded.
void ExtensionMethods::CopyLocalAll(engine::Transform& transform, const WorldInfo& info) {
  transform.localPosition = info.position;
  transform.localRotation = info.rotation;
  transform.localScale = info.scale;
}

// Starts add up while StopSyncTarget removes one component per call, so two starts need two stops.
// To change the target, stop first.
void ExtensionMethods::StartSyncTarget(engine::Transform& transform, engine::Transform& target) {
  transform.gameObject().AddComponent<SyncTransform>().target = &target;
}

void ExtensionMethods::StopSyncTarget(engine::Transform& transform) {
  if (auto* sync = transform.gameObject().GetComponent<SyncTransform>()) transform.gameObject().RemoveComponentNow(*sync);
}

void ExtensionMethods::SetLayer(engine::Transform& transform, int index) { SetLayerRecursive(transform, index); }

// The flag is the kinematic one, not a ragdoll switch: false lets physics drive the bodies, true
// takes them out of its control.
void ExtensionMethods::SetRagDoll(engine::Transform& transform, bool isKinematic) {
  for (auto* body : transform.gameObject().GetComponentsInChildren<engine::Body3D>(true))
    body->isKinematic = isKinematic;
}

#if defined(__cpp_lib_jthread)
void ExtensionMethods::Destroy(std::jthread* thread) {
  if (!thread) return;
  try {
    thread->request_stop();
    // A thread already joined is not joinable, so a second call does nothing more. A worker that
    // passes its own thread makes join throw, which is logged below. The jthread object itself is
    // not deleted and stays with its owner.
    if (thread->joinable()) thread->join();
  } catch (const std::system_error& error) {
    engine::Log::Error("Destroy thread: ", error.what());
  }
}
#endif

void ExtensionMethods::updateTexture(engine::GameObject& obj, const engine::Texture& texture, int index) {
  auto* renderer = obj.GetComponent<engine::MeshRenderer>();
  // A quad has exactly one material.
  constexpr int materialCount = 1;
  // With one material, only index 0 gets past this check.
  if (!renderer || index < 0 || index >= materialCount) return;
  renderer->material()->mainTexture = texture;
}

bool ExtensionMethods::IsVisibleFrom(const engine::Drawable& renderer, const engine::Camera& camera) {
  auto bounds = engine::WorldBounds(renderer);
  // A drawable that yields no bounds counts as not visible.
  return bounds && engine::IsInView(*bounds, camera);
}

engine::Toggle* ExtensionMethods::GetActive(const engine::ToggleGroup& aGroup) {
  auto on = aGroup.ActiveToggles();
  return on.empty() ? nullptr : on.front();
}

void ExtensionMethods::SetScrollViewDown(engine::ui::UiRect& rTransform) {
  // A sizeDelta.y of 300 gives -150; x is left alone.
  rTransform.anchoredPosition.y = -0.5f * rTransform.sizeDelta.y;
  engine::Log::Info("Scroll Position ( ", DefaultFormat(rTransform.anchoredPosition.x), ",",
                    DefaultFormat(rTransform.anchoredPosition.y), " )");
}

void ExtensionMethods::TriggerAnim(engine::Animator& animator, const std::string& id) {
  animator.ResetTrigger(id);
  animator.SetTrigger(id);
}

void ExtensionMethods::ResetLayerWeight(engine::Animator& animator) {
  for (int layer = 0; layer < animator.layerCount(); ++layer) animator.SetLayerWeight(layer, 0.0f);
}

void ExtensionMethods::SetLayerWeight(engine::Animator& animator, const std::string& name, int weight,
                                      bool resetOther) {
  // Looked up before any reset, so that an unknown name leaves the current weights as they were.
  int layer = animator.GetLayerIndex(name);
  if (layer < 0) {
    engine::Log::Warning("Layer Name is not defined ", name);
    return;
  }
  if (resetOther) ResetLayerWeight(animator);
  // The weight is a whole number, so partial blends such as 0.5 cannot be set through this
  // function.
  animator.SetLayerWeight(layer, static_cast<float>(weight));
}

void ExtensionMethods::SetLayerMaxWeight(engine::Animator& animator, bool isReset,
                                         const std::vector<std::string>& names) {
  // Resets once, ahead of the loop, and passes resetOther as false below; otherwise each name
  // would clear the layer raised before it. An unknown name is skipped with a warning, but the
  // reset has already happened.
  if (isReset) ResetLayerWeight(animator);
  for (const auto& name : names) SetLayerWeight(animator, name, 1, /*resetOther=*/false);
}

bool ExtensionMethods::isInArray(const std::string& value, const std::vector<std::string>* values) {
  // A null list is treated as an empty one.
  if (!values) return false;
  return std::find(values->begin(), values->end(), value) != values->end();
}

DateTime ExtensionMethods::SetHours(DateTime from, int hour, int minutes, int seconds) {
  if (hour < 0 || hour > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59)
    throw std::out_of_range("SetHours: no time of day " + std::to_string(hour) + ":" + std::to_string(minutes) + ":" +
                            std::to_string(seconds));
  using namespace std::chrono;
  // Rounding down to the day drops the old time, fractions of a second included: 15:42 with (9,
  // 30, 0) becomes 09:30 on the same date. floor also keeps dates before 1970 on their own day,
  // where truncation would move them to the next.
  return floor<days>(from) + hours(hour) + std::chrono::minutes(minutes) + std::chrono::seconds(seconds);
}

DateTime ExtensionMethods::Next(DateTime from, std::chrono::weekday dayOfWeek) {
  int today = GetWeekDayValue(from);
  int target = static_cast<int>(dayOfWeek.c_encoding());
  // From Wednesday (3), Friday (5) is 5 - 3 = 2 days on, Monday (1) is 8 - 3 = 5, and Wednesday
  // itself is 10 - 3 = 7, never 0.
  int add = (today < target ? target : target + 7) - today;
  return from + std::chrono::days(add);
}

// Measures a span and ignores calendar weeks: Saturday to the following Tuesday is 3 days and
// passes. 6 days and 23 hours count as 6 and pass, exactly 7 days do not. A later time gives a
// negative count, which passes whatever its size.
bool ExtensionMethods::IsInSameWeek(DateTime time, DateTime currentTIme) {
  // Whole days, truncated toward zero, as an elapsed span counts them.
  return std::chrono::duration_cast<std::chrono::days>(currentTIme - time).count() < 7;
}

int ExtensionMethods::GetWeekDayValue(DateTime time) {
  // weekday is built from a whole day, hence the floor, which also gives the right day for times
  // before 1970.
  return static_cast<int>(std::chrono::weekday(std::chrono::floor<std::chrono::days>(time)).c_encoding());
}

}  // namespace framework
