#pragma once
// A reference kept across frames: it reads empty once the thing it names is
// gone. Scene objects and components each carry a life token; a Ref holds a
// weak copy of it, so a rocket's target or a cached zone can never dangle.

#include <memory>

namespace engine {

using LifeToken = std::shared_ptr<const char>;

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : ptr(target), token(target ? target->Token() : std::weak_ptr<const char>()) {}
  Ref(T& target) : Ref(&target) {}
  template <class U>
  Ref(const Ref<U>& other) : ptr(other.get()), token(other.get() ? other.get()->Token() : std::weak_ptr<const char>()) {}

  // Null when never set or when its object or component has been removed.
  T* get() const { return token.expired() ? nullptr : ptr; }
  T* operator->() const;
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& other) const { return get() == other.get(); }
  void reset() { ptr = nullptr; token.reset(); }

 private:
  T* ptr = nullptr;
  std::weak_ptr<const char> token;
};

// Dereferencing an empty Ref is the "missing scene reference" of the game: it
// aborts the handler in progress (see the frame loop's handler isolation).
[[noreturn]] void ThrowMissingReference();

template <class T>
T* Ref<T>::operator->() const {
  T* target = get();
  if (!target) ThrowMissingReference();
  return target;
}

}  // namespace engine
