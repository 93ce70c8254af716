#include "session/SelfDestroy.h"

#include "engine/World.h"

namespace session {

void SelfDestroy::OnFrame() {
  if (cTime > time && !isFadeOut && !isFadeIn) world().Destroy(gameObject());
  cTime += world().time().deltaTime;
  // A fade starts afresh every frame; the first one to finish removes the
  // object, two seconds after the first frame.
  if (isFadeOut) StartRoutine(FadeTo(0.0f, 2.0f), "FadeTo");
  if (isFadeIn) StartRoutine(FadeTo(1.0f, 2.0f), "FadeTo");
}

engine::Routine SelfDestroy::FadeTo(float aValue, float aTime) {
  float a0 = text->color.a;
  float t = 0.0f;
  text->color = {text->color.r, text->color.g, text->color.b, a0};
  co_await engine::NextFrame{};
  for (;;) {
    t += world().time().deltaTime / aTime;
    if (t >= 1.0f) {
      world().Destroy(gameObject());
      co_return;
    }
    text->color = {text->color.r, text->color.g, text->color.b, a0 + (aValue - a0) * t};
    co_await engine::NextFrame{};
  }
}

}  // namespace session
