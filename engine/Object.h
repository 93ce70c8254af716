#pragma once
// Scene objects, their transforms and their components.
//
// A GameObject has a name, a tag, its own active flag and a transform in a
// parent/child hierarchy (3-D position, rotation as a quaternion, scale;
// children in sibling order). Components attach behaviour through handlers the
// frame loop calls; see World.h for when each runs. Objects are owned by the
// World; everything else holds Refs, which read empty once an object is gone.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/Ref.h"
#include "engine/Routine.h"

namespace engine {

class GameObject;
class Component;
class World;

class Transform final {
 public:
  glm::vec3 localPosition{0.0f};
  glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale{1.0f};

  GameObject& gameObject() const { return *owner; }
  LifeToken Token() const;

  Transform* parent() const { return parentTransform; }
  // Re-parents; with worldPositionStays the world pose is kept.
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children.size()); }
  Transform* GetChild(int index) const;  // throws std::out_of_range
  const std::vector<Transform*>& Children() const { return children; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling();
  bool IsChildOf(const Transform& other) const;

  glm::mat4 LocalMatrix() const;
  glm::mat4 LocalToWorldMatrix() const;
  glm::vec3 position() const;
  void SetPosition(const glm::vec3& world);
  glm::quat rotation() const;
  void SetRotation(const glm::quat& world);
  glm::vec3 lossyScale() const;
  glm::vec3 eulerAngles() const;  // degrees
  void SetEulerAngles(const glm::vec3& degrees);
  glm::vec3 localEulerAngles() const;
  void SetLocalEulerAngles(const glm::vec3& degrees);

  // The object's axes in world space.
  glm::vec3 up() const;
  glm::vec3 right() const;
  glm::vec3 forward() const;

  glm::vec3 TransformPoint(const glm::vec3& local) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& world) const;

 private:
  friend class GameObject;
  friend class World;
  explicit Transform(GameObject& o) : owner(&o) {}
  GameObject* owner;
  Transform* parentTransform = nullptr;
  std::vector<Transform*> children;
};

class Component {
 public:
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& gameObject() const { return *owner; }
  Transform& transform() const;
  World& world() const;
  LifeToken Token() const { return token; }

  // An enabled component on an object active in the hierarchy gets its handlers.
  bool enabled() const { return isEnabled; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;

  // Handlers. Creation runs once when the component is made (after the whole
  // template or scene it belongs to has been built); shown and hidden on every
  // change of its active-and-enabled state; first start once, before its
  // first per-frame handler; trigger contact when a 2-D collider of this object
  // starts touching another.
  virtual void OnCreate() {}
  virtual void OnShown() {}
  virtual void OnHidden() {}
  virtual void OnStart() {}
  // A class that keeps the empty per-frame, late or fixed-step handler is
  // marked the first time it runs, and the frame's passes skip it from then
  // on: most components (text, sprites, rectangles) handle none of them.
  virtual void OnFrame() { idleHandlers |= idleFrame; }
  virtual void OnLateFrame() { idleHandlers |= idleLateFrame; }
  virtual void OnFixedStep() { idleHandlers |= idleFixedStep; }
  virtual void OnTriggerContact(GameObject& other) { (void)other; }

  // Routines and timed calls owned by this component.
  RoutineHandle StartRoutine(Routine routine, const char* label = "routine");
  void StopRoutine(const RoutineHandle& handle) { handle.Stop(); }
  void StopAllRoutines();
  void Invoke(const std::string& name, float seconds, std::function<void()> call);
  void CancelInvoke(const std::string& name);
  bool IsInvoking(const std::string& name) const;

  // The component's class name, for the log.
  std::string TypeName() const;

 protected:
  Component() = default;

 private:
  friend class GameObject;
  friend class World;
  GameObject* owner = nullptr;
  LifeToken token = std::make_shared<const char>('c');
  bool isEnabled = true;
  bool created = false;
  bool started = false;
  bool shownState = false;  // what the last shown/hidden handler told it
  static constexpr std::uint8_t idleFrame = 1;
  static constexpr std::uint8_t idleLateFrame = 2;
  static constexpr std::uint8_t idleFixedStep = 4;
  std::uint8_t idleHandlers = 0;  // the handlers found empty, above
};

// An object's tag: a string that counts every change made to any tag, so
// the world can keep its tagged objects apart and answer a question about a
// tag without looking over every object of the scene.
class Tag final {
 public:
  Tag() = default;
  Tag(const Tag& other) : text(other.text) { ++changes; }
  Tag& operator=(const Tag& other) { return *this = std::string_view(other.text); }
  Tag& operator=(std::string_view value) {
    text.assign(value);
    ++changes;
    return *this;
  }
  void clear() { *this = std::string_view(); }
  bool empty() const { return text.empty(); }
  const std::string& str() const { return text; }
  operator const std::string&() const { return text; }
  friend bool operator==(const Tag& tag, std::string_view value) { return tag.text == value; }
  // How many times any tag has changed.
  static std::uint64_t Changes() { return changes; }

 private:
  std::string text;
  static inline std::uint64_t changes = 0;
};

class GameObject final {
 public:
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  std::string name;
  Tag tag;

  Transform& transform() { return xform; }
  const Transform& transform() const { return xform; }
  World& world() const { return *owningWorld; }
  LifeToken Token() const { return token; }

  bool activeSelf() const { return active; }
  bool activeInHierarchy() const;
  void SetActive(bool value);
  // Removal was asked for; the object still counts until the frame ends.
  bool IsRemoving() const { return removing; }

  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    Attach(std::move(component));
    return ref;
  }
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components)
      if (auto* t = As<T>(c.get())) return t;
    return nullptr;
  }
  // Calls `visit` with each component of type T, collecting nothing.
  template <class T, class Visit>
  void ForEachComponent(Visit&& visit) const {
    for (const auto& c : components)
      if (auto* t = As<T>(c.get())) visit(*t);
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components)
      if (auto* t = As<T>(c.get())) out.push_back(t);
    return out;
  }
  // This object first, then its descendants depth-first.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* child : xform.Children())
      if (auto* t = child->gameObject().template GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  const std::vector<std::unique_ptr<Component>>& Components() const { return components; }

  // Removes one component at once, not at the end of the frame.
  void RemoveComponentNow(Component& component);

 private:
  friend class World;
  friend class Transform;
  GameObject(World& w, std::string objectName);
  void Attach(std::unique_ptr<Component> component);
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (auto* t : GetComponents<T>()) out.push_back(t);
    for (Transform* child : xform.Children()) child->gameObject().CollectInChildren<T>(out, includeInactive);
  }

  // A final class has no subclasses, so the exact type decides, which is
  // far cheaper than a cast that searches the class tree; the layout and
  // the camera count ask for final classes many times a frame.
  template <class T>
  static T* As(Component* c) {
    if constexpr (std::is_final_v<T>)
      return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
    else
      return dynamic_cast<T*>(c);
  }

  World* owningWorld;
  Transform xform;
  LifeToken token = std::make_shared<const char>('o');
  std::vector<std::unique_ptr<Component>> components;
  bool active = true;
  bool removing = false;
  bool keepAcrossLoads = false;
};

}  // namespace engine
