#pragma once
// The session background, a textured quad that travels with the camera. It
// scrolls its texture so the pattern stays put in the world while the quad
// moves, and steers the plane by touch: the plane turns (smoothly) by the
// angle the finger turned around the plane's screen position since it went
// down. It also cues the plane's bank when the finger moves and the return
// when it rests or lifts.

#include <memory>

#include <glm/glm.hpp>

#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/MeshRenderer.h"
#include "engine/Object.h"
#include "engine/Resources.h"

namespace session {

class PlayerController;

class RotationHandler final : public engine::Component {
 public:
  // Wired by the scene.
  engine::Ref<PlayerController> playerController;
  engine::Ref<engine::MeshRenderer> meshRenderer;
  engine::Ref<engine::Transform> playerChieldTransform;  // the child the bank rolls about its y axis
  // Taken at start-up and touch-down.
  engine::Ref<engine::Camera> myCam;
  glm::vec3 screenPos{0.0f};  // the plane on screen when the finger went down
  float angleOffset = 0.0f;   // heading minus finger angle at touch-down, degrees
  float lastAngle = 0.0f;     // finger angle of the previous steering frame, degrees
  bool wasSteering = false;   // steering was live in the previous frame
  // At a steering sensitivity other than the usual one the plane turns by
  // that share of the angle the finger turned: the heading at touch-down,
  // and the finger's turn since, unwrapped, in degrees.
  float headingAtDown = 0.0f;
  float fingerTurned = 0.0f;
  float fingerLast = 0.0f;
  std::shared_ptr<engine::Material> material;

  // The background texture ("_MainTex" of the quad's own material).
  void SetTexture(const engine::Texture& texture);
  // One frame of steering.
  void Rotate();
  // The return cue, 0.5 s after the finger lifts: only while still banked.
  void OutAnimation();

  void OnStart() override;
  void OnFrame() override;
  // A flight starts with nothing of the last one's steering: no anchor,
  // no last finger angle, no return cue pending.
  void ResetSteering();

 private:
  // Degrees a second that a held turn key gives: a brisk finger sweep.
  static constexpr float keyTurnDegreesPerSecond = 240.0f;
  void RotateByKeysAndPad(engine::Input& input, engine::Transform& plane);
  float ChildRoll() const;
  bool steeringByKeys = false;
};

}  // namespace session
