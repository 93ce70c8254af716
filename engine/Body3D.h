#pragma once
// A 3-D physics body. The game flies in 2-D and has no 3-D simulation; scenes
// that carry 3-D bodies (a rag-doll on a menu model) only switch them between
// simulated and kinematic, so that flag is all a body holds for now.

#include "engine/Object.h"

namespace engine {

class Body3D final : public Component {
 public:
  bool isKinematic = false;
};

}  // namespace engine
