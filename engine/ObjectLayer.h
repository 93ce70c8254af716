#pragma once
// The engine layer number of a scene object, for scenes that sort or filter
// objects by layer. An object that never had one set is on layer 0. The
// number rides on the object as a small component, so setting it needs no
// change to the object model.

#include "engine/Object.h"

namespace engine {

class ObjectLayer final : public Component {
 public:
  int layer = 0;

  static int Get(const GameObject& object);
  static void Set(GameObject& object, int layer);
};

}  // namespace engine
