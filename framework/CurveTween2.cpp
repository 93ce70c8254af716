/*
 * Animates a transform's position, rotation or scale in coroutine passes. StartTween launches
 * Tween and keeps its handle, Tween advances timeElapsed, and ApplyVal blends the two key points
 * through the curves and writes the result. The clock is a member, not a local of the pass, so
 * passes running together add to the same timeElapsed.
 */
#include "framework/CurveTween2.h"

#include "engine/World.h"

namespace framework {

glm::vec3 CurveTween2::KeyPoint::getValue(Scope scope, Space space) const {
  const engine::Transform* reference = valReference.get();
  if (!reference) return valAbsolute;
  switch (scope) {
    case Scope::Scale:
      return reference->localScale;
    case Scope::Eulers:
      return space == Space::Global ? reference->eulerAngles() : reference->localEulerAngles();
    case Scope::Position:
      break;
  }
  return space == Space::Global ? reference->position() : reference->localPosition;
}

engine::Transform& CurveTween2::targetTransform() {
  if (engine::Transform* live = target.get()) return *live;
  target = &transform();
  return transform();
}

void CurveTween2::StartTween() {
  std::erase_if(tweens, [](const engine::RoutineHandle& h) { return !h.IsRunning(); });
  tweens.push_back(StartRoutine(Tween(), "Tween"));
}

void CurveTween2::EndTween() {
  for (const auto& tween : tweens) tween.Stop();
  tweens.clear();
}

engine::Routine CurveTween2::Tween() {
  onStart.Invoke();
  timeElapsed = 0.0f;
  ApplyVal();
  // A repeat with loopDelay 0 falls to the other branch, so an initialDelay of 2 is then waited
  // again before every pass.
  if (loop && hasLooped && loopDelay > 0) {
    co_await engine::WaitSeconds{loopDelay};
  } else if (initialDelay > 0) {
    co_await engine::WaitSeconds{initialDelay};
  }
  while (timeElapsed < duration) {
    // With duration 1 and frames of 0.4 s the poses applied are at 0.4, 0.8 and 1.2.
    timeElapsed += world().time().deltaTime;
    ApplyVal();
    co_await engine::NextFrame{};
  }
  // For a duration of 0 the loop is skipped and this call places the end pose.
  ApplyVal();
  onEnd.Invoke();
  // A pass of no length is not repeated: with no delay it would start the
  // next pass at once, inside this one, for ever.
  if (loop && duration > 0) {
    // Set before StartTween, because the new pass reads it to choose its delay.
    hasLooped = true;
    StartTween();
  }
}

void CurveTween2::ApplyVal() {
  float t = duration > 0 ? timeElapsed / duration : 1.0f;
  // Key points are read afresh for every axis, so moving references are
  // followed as they go.
  auto axis = [&](int i, const engine::AnimationCurve& curve) {
    float a = startPoint.getValue(scope, space)[i];
    float b = endPoint.getValue(scope, space)[i];
    // From 2 to 10 with a curve value of 0.25 this gives 4; a curve value above 1 overshoots the
    // end point.
    return a + (b - a) * curve.Evaluate(t);
  };
  // All three axes are computed before anything is written, so a key point that refers to the
  // moved transform itself is not read half updated.
  x = axis(0, xCurve);
  y = axis(1, yCurve);
  z = axis(2, zCurve);
  engine::Transform& t3 = targetTransform();
  glm::vec3 value(x, y, z);
  switch (scope) {
    case Scope::Position:
      if (space == Space::Global) {
        t3.SetPosition(value);
      } else {
        t3.localPosition = value;
      }
      break;
    case Scope::Eulers:
      if (space == Space::Global) {
        t3.SetEulerAngles(value);
      } else {
        t3.SetLocalEulerAngles(value);
      }
      break;
    case Scope::Scale:
      t3.localScale = value;
      break;
  }
}

void CurveTween2::OnShown() {
  hasLooped = false;
  if (startOnShow) StartTween();
}

void CurveTween2::OnHidden() { EndTween(); }

}  // namespace framework
