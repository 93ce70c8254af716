#pragma once
// Singleton managers and controllers: a component that registers itself as
// the one instance of its class when it is created. Instance never searches
// and never creates; the scene guarantees presence. A second instance
// replaces the first silently; a destroyed instance stays registered until
// another registers (callers never test for it).

#include "engine/Object.h"
#include "framework/Markers.h"

namespace framework {

template <class T>
class BManager : public engine::Component, public IManager {
 public:
  static T* Instance() { return registered; }

  void OnCreate() override { registered = static_cast<T*>(this); }

 private:
  static inline T* registered = nullptr;
};

// The zone cache kept across frames: a cached zone that has been removed
// counts as absent and is looked up again on the owner's object.
template <class U>
class ZoneCache {
 public:
  U* Get(const engine::Component& owner) {
    if (U* zone = cached.get()) return zone;
    cached = owner.gameObject().template GetComponent<U>();
    return cached.get();
  }

 private:
  engine::Ref<U> cached;
};

// The two-argument form keeps a zone of type U found on the manager's own
// object, with the same rule: once that zone is removed it is never handed
// out again.
template <class T, class U>
class BManagerWithZone : public BManager<T> {
 public:
  U* mZone() { return _mZone.Get(*this); }

 private:
  ZoneCache<U> _mZone;
};

// Not generic: an empty manager base.
class BManagerBase : public engine::Component, public IManager {};

template <class T>
class BController : public engine::Component, public IController {
 public:
  static T* Instance() { return registered; }
  void OnCreate() override { registered = static_cast<T*>(this); }

 private:
  static inline T* registered = nullptr;
};

}  // namespace framework
