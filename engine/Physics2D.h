#pragma once
// The 2-D physics world of a World. Bodies and colliders are components that
// register here; the frame loop steps it at the fixed rate and then hands the
// contacts that began in the step to both objects' trigger handlers.

#include <vector>

#include "engine/Object.h"

namespace engine {

class Physics2D final {
 public:
  struct Contact {
    Ref<GameObject> a;
    Ref<GameObject> b;
  };

  Physics2D();
  ~Physics2D();
  Physics2D(const Physics2D&) = delete;
  Physics2D& operator=(const Physics2D&) = delete;

  // One fixed step: bodies take their objects' transforms, the world steps,
  // the objects take the bodies' poses back.
  void Step(float dt);
  // Contacts that began in the last step, each pair once.
  std::vector<Contact> TakeBeganContacts();

 private:
  std::vector<Contact> began;
};

}  // namespace engine
