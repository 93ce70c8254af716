#pragma once
// Moves, rotates or scales a transform (its own when left empty) between two
// key points, each axis along its own curve. A key point is a fixed vector
// or a reference transform read live every frame. One pass fires onStart,
// places the start pose, waits (initialDelay, or loopDelay on a repeat pass
// when it has one), then runs for `duration` seconds of game time and fires
// onEnd; with loop it starts over. The time is added before each
// application, so the last one reaches a fraction of 1 or a little more and
// lands on the curves' end values. Starts itself when shown (startOnShow),
// stops without an end event when hidden; showing it again begins a fresh
// pass with the initial delay.

#include <vector>

#include <glm/glm.hpp>

#include "engine/AnimationCurve.h"
#include "engine/Event.h"
#include "engine/Object.h"

namespace framework {

class CurveTween2 final : public engine::Component {
 public:
  enum class Scope { Position = 0, Eulers = 1, Scale = 2 };
  enum class Space { Local = 0, Global = 1 };

  struct KeyPoint {
    glm::vec3 valAbsolute{0.0f};
    engine::Ref<engine::Transform> valReference;
    // The reference's value for the scope (local scale for Scale whatever
    // the space), or valAbsolute without a live reference.
    glm::vec3 getValue(Scope scope, Space space) const;
  };

  engine::Ref<engine::Transform> target;
  Scope scope = Scope::Position;
  Space space = Space::Local;
  engine::AnimationCurve xCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
  engine::AnimationCurve yCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
  engine::AnimationCurve zCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
  KeyPoint startPoint;
  KeyPoint endPoint;
  float initialDelay = 0.0f;
  float loopDelay = 0.0f;
  float duration = 1.0f;
  engine::Event onStart;
  engine::Event onEnd;
  bool loop = false;
  bool startOnShow = true;
  bool hasLooped = false;  // a pass has ended with loop on; cleared on show
  float realTimeLastFrame = 0.0f;
  float timeElapsed = 0.0f;
  float x = 0.0f;  // the values last applied
  float y = 0.0f;
  float z = 0.0f;

  // target while it is live, else this object's transform (remembered).
  engine::Transform& targetTransform();

  // Another pass alongside any running one; both drive the same transform.
  void StartTween();
  // Stops every pass at once; the transform keeps its pose, no end event.
  void EndTween();
  // Applies the curves at timeElapsed / duration (1 when duration is not
  // positive).
  void ApplyVal();
  // The current pass becomes the last.
  void DisableLoop() { loop = false; }

  void OnShown() override;
  void OnHidden() override;

 private:
  engine::Routine Tween();
  std::vector<engine::RoutineHandle> tweens;
};

}  // namespace framework
