#include "session/ShakeCamera.h"

#include "config/GameData.h"
#include "engine/Log.h"
#include "engine/Random.h"

namespace session {

void ShakeCamera::init(bool position) {
  if (isShakeRunning) {
    engine::Log::Warning("Shake Already in process.");
    return;
  }
  // A player who asked for reduced motion gets no shake at all.
  if (config::GameData::Instance().reducedMotion) return;
  shakePosition = position;
  shakeRotation = !position;
  OriginalPos = transform().position();
  OriginalRot = transform().rotation();
  StartRoutine(process(), "process");
}

engine::Routine ShakeCamera::process() {
  if (isShakeRunning) co_return;
  float i = shakeIntensity;
  isShakeRunning = true;
  for (;;) {
    if (!(i > 0.0f)) {
      isShakeRunning = false;
      co_return;
    }
    if (shakePosition) transform().SetPosition(OriginalPos + engine::Random::Cosmetic().InsideUnitSphere() * i);
    if (shakeRotation) {
      float qx = OriginalRot.x + engine::Random::Cosmetic().Range(-i, i) * 0.2f;
      float qy = OriginalRot.y + engine::Random::Cosmetic().Range(-i, i) * 0.2f;
      float qz = OriginalRot.z + engine::Random::Cosmetic().Range(-i, i) * 0.2f;
      float qw = OriginalRot.w + engine::Random::Cosmetic().Range(-i, i) * 0.2f;
      // A rotation is a unit quaternion; the jittered one is scaled back to
      // length 1, or the object would grow and shrink with the shake.
      transform().SetRotation(glm::normalize(glm::quat(qw, qx, qy, qz)));
    }
    i -= shakeDecay;
    co_await engine::NextFrame{};
  }
}

}  // namespace session
