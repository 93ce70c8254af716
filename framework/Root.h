#pragma once
// The plain component bases of the framework: Root (an empty start-up
// handler), zone groups, and the environment manager that the game does not
// use but scenes may carry.

#include <functional>
#include <vector>

#include "framework/BManager.h"
#include "framework/BZone.h"

namespace framework {

class Root : public engine::Component {
 public:
  void OnStart() override {}
};

class BZoneGroup : public Root, public IZoneGroup {};

class EnvironmentManager final : public BManager<EnvironmentManager> {
 public:
  EnvironmentZone* mZone() { return zone.Get(*this); }
  void updateEnvironment() {}

 private:
  ZoneCache<EnvironmentZone> zone;
};

// A last-in-first-out pool. New() hands out a stored object (after the reset
// action) or makes a fresh one (after the one-time init action). Store() does
// no checks: storing an object twice hands it out twice.
template <class T>
class ObjectPool {
 public:
  using Action = std::function<void(T&)>;
  ObjectPool(int initialBufferSize, Action resetAction, Action onetimeInitAction)
      : m_resetAction(std::move(resetAction)), m_onetimeInitAction(std::move(onetimeInitAction)) {
    m_objectStack.reserve(static_cast<std::size_t>(initialBufferSize > 0 ? initialBufferSize : 0));
  }
  T New() {
    if (!m_objectStack.empty()) {
      T obj = std::move(m_objectStack.back());
      m_objectStack.pop_back();
      if (m_resetAction) m_resetAction(obj);
      return obj;
    }
    T obj{};
    if (m_onetimeInitAction) m_onetimeInitAction(obj);
    return obj;
  }
  void Store(T obj) { m_objectStack.push_back(std::move(obj)); }
  std::size_t Count() const { return m_objectStack.size(); }

 private:
  // The framework's own field names, kept as the scenes' data knows them.
  std::vector<T> m_objectStack;
  Action m_resetAction;
  Action m_onetimeInitAction;
};

// An editor-bindable event with one argument; the game binds none.
template <class T>
class GameEvents {
 public:
  void AddListener(std::function<void(T)> listener) { listeners.push_back(std::move(listener)); }
  void Invoke(T value) const {
    for (const auto& l : listeners) l(value);
  }

 private:
  std::vector<std::function<void(T)>> listeners;
};

}  // namespace framework
