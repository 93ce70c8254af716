#include "framework/ColorTween2.h"

#include "engine/World.h"

namespace framework {

engine::Graphic* ColorTween2::targetGraphic() {
  if (engine::Graphic* live = target.get()) return live;
  target = gameObject().GetComponent<engine::Graphic>();
  return target.get();
}

void ColorTween2::StartTween() {
  std::erase_if(tweens, [](const engine::RoutineHandle& h) { return !h.IsRunning(); });
  tweens.push_back(StartRoutine(Tween(), "Tween"));
}

void ColorTween2::EndTween() {
  for (const auto& tween : tweens) tween.Stop();
  tweens.clear();
}

engine::Routine ColorTween2::Tween() {
  if (initialDleay > 0) co_await engine::WaitSeconds{initialDleay};
  if (duration > 0) {
    timeElapsed = 0.0f;
    while (timeElapsed < duration) {
      ApplyColor(gradient.Evaluate(timeElapsed / duration));
      timeElapsed += world().time().deltaTime;
      co_await engine::NextFrame{};
    }
  }
  ApplyColor(gradient.Evaluate(1.0f));
  onEnd.Invoke();
  // A pass of no length does not loop: it would start the next one at once,
  // inside this one, for ever.
  if (duration > 0 && loop) StartTween();
}

void ColorTween2::ApplyColor(const engine::Color& col) {
  // No graphic to colour is a missing scene reference: it ends the pass.
  engine::Ref<engine::Graphic> main(targetGraphic());
  engine::Color own = col;
  if (alphaOnly) own = {main->color.r, main->color.g, main->color.b, col.a};
  main->color = own;
  for (const auto& extra : additionalTargets) {
    engine::Color c = col;
    if (alphaOnly) c = {extra->color.r, extra->color.g, extra->color.b, col.a};
    extra->color = c;
  }
}

void ColorTween2::OnShown() {
  if (startOnShow) StartTween();
}

void ColorTween2::OnHidden() { EndTween(); }

}  // namespace framework
