#include "session/RotationHandler.h"

#include <algorithm>
#include <cmath>

#include "engine/PortableMath.h"
#include "config/GameData.h"
#include "engine/MathUtil.h"
#include "engine/World.h"
#include "session/PlayerController.h"

namespace session {

namespace {

// The plane closes a share of the gap to where it is steered each frame.
// The design's share, the turn rate times the frame time, is right at 60
// frames a second but closes the gap faster the fewer frames there are,
// and the more so the harder a plane turns (a later plane turns up to
// three times as hard). This share closes the same part of the gap each
// second at any frame rate, and is the design's own at 60 frames a second.
float FollowShare(float rate, float dt) {
  const float perFrame = std::clamp(rate / 60.0f, 0.0f, 1.0f);
  return 1.0f - engine::portable::Pow(1.0f - perFrame, 60.0f * dt);
}

}  // namespace

void RotationHandler::OnStart() {
  myCam = engine::Camera::main();
  material = meshRenderer->material();
}

void RotationHandler::SetTexture(const engine::Texture& texture) {
  // Called at a session's start, which may come before this component's
  // own start-up; the quad's material is the same one either way.
  if (!material) material = meshRenderer->material();
  material->SetTexture("_MainTex", texture);
}

void RotationHandler::OnFrame() {
  const config::GameData& data = config::GameData::Instance();
  if (data.isMovement) {
    // The offset is the quad's position in quad sizes, so the pattern
    // stays fixed in the world as the quad travels with the camera.
    glm::vec3 p = transform().position();
    glm::vec3 s = transform().localScale;
    material->mainTextureOffset = {p.x / s.x, p.y / s.y};
  }
  // Steering is live while the flight steers and game time runs: a paused
  // flight keeps isRotate but does not steer.
  const bool live = data.isRotate && world().time().timeScale > 0.0f;
  if (data.isRotate) Rotate();
  wasSteering = live && world().input().PointerHeld();
}

float RotationHandler::ChildRoll() const { return playerChieldTransform->localEulerAngles().y; }

void RotationHandler::Rotate() {
  engine::Input& input = world().input();
  engine::Transform& plane = playerController->transform();
  glm::vec2 touch = input.PointerPosition();
  // A finger that steering did not have in the previous frame (held from
  // the Play tap, across a replay, or on the pause panel while a key
  // resumed) is anchored here, as if it had just touched down: the anchor of
  // an earlier flight (or none) would make the plane barely follow it.
  if (input.PointerDown() || (!wasSteering && input.PointerHeld())) {
    screenPos = myCam->WorldToScreenPoint(plane.position());
    glm::vec3 right = plane.right();
    float heading = engine::portable::Atan2(right.y, right.x);
    float finger0 = engine::portable::Atan2(touch.y - screenPos.y, touch.x - screenPos.x);
    angleOffset = (heading - finger0) * engine::Rad2Deg;
    headingAtDown = heading * engine::Rad2Deg;
    fingerTurned = 0.0f;
    fingerLast = finger0 * engine::Rad2Deg;
  }
  if (input.PointerHeld()) {
    float angle = engine::portable::Atan2(touch.y - screenPos.y, touch.x - screenPos.x) * engine::Rad2Deg;
    if (angle > lastAngle + 1.0f || angle < lastAngle - 1.0f) {
      if (ChildRoll() == 0.0f) playerController->PlayInAnimation();
    } else if (ChildRoll() >= 5.0f) {
      playerController->PlayOutAnimation();
    }
    fingerTurned += engine::portable::Remainder(angle - fingerLast, 360.0f);
    fingerLast = angle;
    lastAngle = angle;
    const float sensitivity = config::GameData::Instance().steeringSensitivity;
    glm::quat target = engine::RotationZ(sensitivity == 1.0f ? angle + angleOffset
                                                             : headingAtDown + sensitivity * fingerTurned);
    float factor = FollowShare(config::GameData::Instance().playerRotationSpeed *
                                   config::GameConstants::GetPlayerTurnFactor(),
                               world().time().deltaTime);
    plane.SetRotation(engine::SlerpClamped(plane.rotation(), target, factor));
  }
  if (input.PointerUp()) Invoke("OutAnimation", 0.5f, [this] { OutAnimation(); });
  RotateByKeysAndPad(input, plane);
}

void RotationHandler::RotateByKeysAndPad(engine::Input& input, engine::Transform& plane) {
  // A desktop's keys and pad, beside the finger: the keys (and the d-pad)
  // turn at the rate of a brisk sweep around the plane; the stick points
  // where the plane should head, and it turns there as it would follow a
  // finger. Both bank the plane while they turn it.
  float dt = world().time().deltaTime;
  glm::vec3 right = plane.right();
  float heading = engine::portable::Atan2(right.y, right.x) * engine::Rad2Deg;
  bool turning = false;
  if (float turn = input.Turn(); turn != 0.0f) {
    plane.SetRotation(engine::RotationZ(heading + turn * keyTurnDegreesPerSecond * config::GameData::Instance().keyTurnRate *
                                                   config::GameConstants::GetPlayerTurnFactor() * dt));
    turning = true;
  } else if (auto stick = input.StickDirection()) {
    glm::quat target = engine::RotationZ(engine::portable::Atan2(stick->y, stick->x) * engine::Rad2Deg);
    float factor =
        FollowShare(config::GameData::Instance().playerRotationSpeed * config::GameConstants::GetPlayerTurnFactor(), dt);
    plane.SetRotation(engine::SlerpClamped(plane.rotation(), target, factor));
    turning = std::abs(engine::portable::Remainder(engine::portable::Atan2(stick->y, stick->x) * engine::Rad2Deg - heading, 360.0f)) > 3.0f;
  }
  if (turning && !steeringByKeys && ChildRoll() == 0.0f) playerController->PlayInAnimation();
  if (!turning && steeringByKeys) Invoke("OutAnimation", 0.5f, [this] { OutAnimation(); });
  steeringByKeys = turning;
}

void RotationHandler::ResetSteering() {
  screenPos = glm::vec3(0.0f);
  angleOffset = 0.0f;
  lastAngle = 0.0f;
  wasSteering = false;
  steeringByKeys = false;
  CancelInvoke("OutAnimation");
}

void RotationHandler::OutAnimation() {
  if (ChildRoll() >= 5.0f) playerController->PlayOutAnimation();
}

}  // namespace session
