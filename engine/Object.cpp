/*
 * Implements the scene tree and ties objects and components to their World. Transforms store local
 * values only; world position, rotation and scale are worked out on each read by walking up the
 * parents, so moving a parent needs no update of its children. Re-parenting, SetActive and
 * SetEnabled change a link or flag first and then ask the World to refresh activation. Routines
 * and timed calls are handed to the World with the component as their owner.
 */
#include "engine/Object.h"

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <stdexcept>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/MathUtil.h"
#include "engine/World.h"

namespace engine {

void ThrowMissingReference() { throw std::logic_error("missing scene reference"); }

// ---- Transform ----

LifeToken Transform::Token() const { return owner->Token(); }

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parentTransform) return;
  // Refusing descendants keeps the tree free of cycles; the loops that walk up the parents would
  // otherwise never end.
  if (newParent && (newParent == this || newParent->IsChildOf(*this)))
    throw std::invalid_argument("a transform cannot become its own descendant");
  // The world pose must be read before the links change, because these getters walk the current
  // parent chain.
  glm::vec3 worldPos = position();
  glm::quat worldRot = rotation();
  glm::vec3 worldScale = lossyScale();
  if (parentTransform) {
    auto& siblings = parentTransform->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parentTransform = newParent;
  if (newParent) newParent->children.push_back(this);
  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    glm::vec3 parentScale = newParent ? newParent->lossyScale() : glm::vec3(1.0f);
    // Undoes the per-axis product in lossyScale: a world scale of 6 under a parent scale of 2
    // gives a local scale of 3.
    localScale = worldScale / parentScale;
  }
  // The new ancestors may differ in their active flags, so activation is refreshed even when the
  // pose is not kept.
  owner->world().RefreshActivation(*owner);
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) throw std::out_of_range("child index out of range");
  return children[static_cast<std::size_t>(index)];
}

int Transform::GetSiblingIndex() const {
  if (!parentTransform) {
    int index = 0;
    // Roots have no sibling list, so the index is the number of parentless objects that come
    // earlier in the World's order.
    for (const auto& o : owner->world().Objects()) {
      if (&o->transform() == this) return index;
      if (!o->transform().parent()) ++index;
    }
    return 0;
  }
  const auto& siblings = parentTransform->children;
  return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parentTransform) return;
  auto& siblings = parentTransform->children;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  // Clamped after this transform was taken out, so the size counts only the others: among four
  // children the highest index is 3, which appends.
  index = std::clamp(index, 0, static_cast<int>(siblings.size()));
  siblings.insert(siblings.begin() + index, this);
}

// The huge index relies on the clamp in SetSiblingIndex to land at the end; a root is left where
// it is.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parentTransform)
    if (t == &other) return true;
  return false;
}

glm::mat4 Transform::LocalMatrix() const {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition);
  m *= glm::mat4_cast(localRotation);
  return glm::scale(m, localScale);
}

glm::mat4 Transform::LocalToWorldMatrix() const {
  glm::mat4 m = LocalMatrix();
  // Each ancestor multiplies from the left, so a point goes through the local matrix first and the
  // root's last.
  for (const Transform* t = parentTransform; t; t = t->parentTransform) m = t->LocalMatrix() * m;
  return m;
}

glm::vec3 Transform::position() const {
  if (!parentTransform) return localPosition;
  // Uses the parent's matrix alone, since an object's own rotation and scale do not move its
  // origin.
  return glm::vec3(parentTransform->LocalToWorldMatrix() * glm::vec4(localPosition, 1.0f));
}

void Transform::SetPosition(const glm::vec3& world) {
  localPosition = parentTransform ? parentTransform->InverseTransformPoint(world) : world;
}

glm::quat Transform::rotation() const {
  glm::quat q = localRotation;
  for (const Transform* t = parentTransform; t; t = t->parentTransform) q = t->localRotation * q;
  return q;
}

void Transform::SetRotation(const glm::quat& world) {
  // Solves world = parent rotation * local for the local part; normalizing stops rounding from
  // building up in the stored quaternion.
  localRotation = parentTransform ? glm::normalize(glm::inverse(parentTransform->rotation()) * world) : world;
}

glm::vec3 Transform::lossyScale() const {
  glm::vec3 s = localScale;
  // A plain per-axis product that ignores rotation, so under a rotated, unevenly scaled parent it
  // only approximates the true world scale.
  for (const Transform* t = parentTransform; t; t = t->parentTransform) s *= t->localScale;
  return s;
}

glm::vec3 Transform::eulerAngles() const { return ToEulerDegrees(rotation()); }
void Transform::SetEulerAngles(const glm::vec3& degrees) { SetRotation(EulerDegrees(degrees)); }
glm::vec3 Transform::localEulerAngles() const { return ToEulerDegrees(localRotation); }
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) { localRotation = EulerDegrees(degrees); }

glm::vec3 Transform::up() const { return rotation() * glm::vec3(0, 1, 0); }
glm::vec3 Transform::right() const { return rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::forward() const { return rotation() * glm::vec3(0, 0, 1); }

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
  return glm::vec3(LocalToWorldMatrix() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
  return glm::vec3(glm::inverse(LocalToWorldMatrix()) * glm::vec4(world, 1.0f));
}

// ---- Component ----

Component::~Component() = default;

Transform& Component::transform() const { return owner->transform(); }
World& Component::world() const { return owner->world(); }

void Component::SetEnabled(bool value) {
  if (isEnabled == value) return;
  isEnabled = value;
  // Until created is set, only the flag is stored and no refresh is requested.
  if (created) owner->world().RefreshActivation(*owner);
}

bool Component::isActiveAndEnabled() const { return isEnabled && owner->activeInHierarchy(); }

RoutineHandle Component::StartRoutine(Routine routine, const char* label) {
  return world().StartRoutine(*this, std::move(routine), label);
}

void Component::StopAllRoutines() { world().StopRoutinesOf(*this); }

void Component::Invoke(const std::string& name, float seconds, std::function<void()> call) {
  world().Invoke(*this, name, seconds, std::move(call));
}

void Component::CancelInvoke(const std::string& name) { world().CancelInvoke(*this, name); }

bool Component::IsInvoking(const std::string& name) const { return world().IsInvoking(*this, name); }

std::string Component::TypeName() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  // The demangler allocates its result with malloc, hence the free below once the text has been
  // copied; freeing null is harmless.
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : mangled;
  std::free(demangled);
  // Keeps what follows the last "::", so "engine::MeshRenderer" becomes "MeshRenderer".
  if (auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
  return name;
}

// ---- GameObject ----

GameObject::GameObject(World& w, std::string objectName) : name(std::move(objectName)), owningWorld(&w), xform(*this) {}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
  // Starts at the object itself, so one inactive flag anywhere up the chain is enough to make it
  // inactive.
  for (const Transform* t = &xform; t; t = t->parent())
    if (!t->gameObject().active) return false;
  return true;
}

void GameObject::SetActive(bool value) {
  if (active == value) return;
  active = value;
  owningWorld->RefreshActivation(*this);
}

void GameObject::Attach(std::unique_ptr<Component> component) {
  component->owner = this;
  // The reference is taken before the move empties the pointer, and stays valid because the vector
  // owns the same heap object. The owner is set before the World hears of the component.
  Component& ref = *component;
  components.push_back(std::move(component));
  owningWorld->OnAttached(ref);
}

void GameObject::RemoveComponentNow(Component& component) {
  auto it = std::find_if(components.begin(), components.end(), [&](const auto& c) { return c.get() == &component; });
  if (it == components.end()) return;
  owningWorld->StopRoutinesOf(component);
  // Holding the component here keeps it alive through its hidden handler, although the object's
  // component list no longer contains it. It is destroyed when this function returns.
  std::unique_ptr<Component> doomed = std::move(*it);
  components.erase(it);
  owningWorld->OnDetached();
  // Only a component last told it was shown gets the hidden handler, so the two calls stay paired.
  if (doomed->shownState) World::RunHandler(*doomed, "hidden", [&] { doomed->OnHidden(); });
}

}  // namespace engine
