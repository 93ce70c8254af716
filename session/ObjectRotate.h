#pragma once
// Spins its object by a fixed number of degrees every frame (not scaled by
// time) about the chosen axes.

#include "engine/Object.h"

namespace session {

class ObjectRotate final : public engine::Component {
 public:
  bool x = false;
  bool y = false;
  bool z = false;
  float speed = 5.0f;  // degrees per frame

  void OnFrame() override;
};

}  // namespace session
