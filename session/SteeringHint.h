#pragma once
// The first flights' lesson: a finger circling the plane over a ring with
// arrows, and the words "Drag around your plane to turn". It shows in every
// flight until the player has steered the plane through a full turn (the
// plane's heading, summed with its sign, has come 360 degrees round in one
// flight); that is stored, and it never shows again. While the player is
// dragging, the finger and ring step back so the plane stays in view.

#include <optional>
#include <utility>
#include <vector>

#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/ui/Image.h"
#include "framework/BZone.h"

namespace session {

class SteeringHint final : public engine::Component, public framework::DescribedZone {
 public:
  // Wired by the scene. The hint's own object is placed on the plane each
  // frame; the finger circles its centre at `radius`.
  engine::Ref<engine::GameObject> hintObj;
  engine::Ref<engine::ui::Image> finger;
  engine::Ref<engine::ui::Image> ring;
  engine::Ref<engine::Text> hintText;
  // The keys' line, shown only where the game runs with a keyboard (a
  // desktop window, which also offers to quit); a phone has only the finger.
  engine::Ref<engine::GameObject> keysObj;
  engine::Ref<engine::Text> keysText;

  float radius = 160.0f;       // logical pixels
  float lapSeconds = 2.2f;     // one circle of the finger
  float fadeSeconds = 0.35f;
  float draggingAlpha = 0.3f;  // the finger and ring while the player drags

  void OnLateFrame() override;

  // Degrees the plane has turned so far this flight, with their sign
  // (counter-clockwise positive).
  float turned() const { return turnedDegrees; }

  const char* ZoneName() const override { return "SteeringHint"; }
  void VisitFields(framework::ZoneFieldVisitor& visitor) override;

 private:
  void Draw(glm::vec2 plane, bool dragging);

  std::vector<std::pair<engine::Ref<engine::Graphic>, float>> looks;
  bool wasLive = false;
  bool wanted = false;
  std::optional<float> lastHeading;
  float turnedDegrees = 0.0f;
  float visibility = 0.0f;
  float lap = 0.0f;  // the finger's angle, radians
};

}  // namespace session
