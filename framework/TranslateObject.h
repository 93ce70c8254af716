#pragma once
// Backs its object away from a target and brings it back: it reverses along
// its own backward axis until it is 10 units from the target, holds there for
// waitTime seconds, then comes forward along its own forward axis until it is
// no farther than it was at the very first startTranslate, and switches off.
// The first distance is kept for good: later starts return to it too.
//
// Kit: no screen of the game uses it today. It is kept, with its tests, for
// scenes to come, so it has no callers outside framework/ and tests/.

#include "engine/Object.h"

namespace framework {

class TranslateObject final : public engine::Component {
 public:
  static constexpr float BACK_DISTANCE = 10.0f;

  float speed = 15.0f;
  float waitTime = 2.0f;
  bool moveBack = false;
  float timeCount = 0.0f;
  engine::Ref<engine::Transform> target;
  float initDistance = -1.0f;  // -1: not measured yet

  TranslateObject();

  void startTranslate(engine::Transform& target);

  void OnLateFrame() override;
};

}  // namespace framework
