#pragma once
// Runs a colour gradient over one or more user-interface graphics: the main
// target (its own object's graphic when left empty) and the additional ones,
// in that order. With alphaOnly each graphic keeps its own red, green and
// blue and only fades. One pass waits initialDleay, then walks the gradient
// over `duration` seconds of game time (so a pause freezes it and slow motion
// slows it), lands on the gradient's end and fires onEnd; with loop it starts
// over, initial delay included. Starts itself when shown (startOnShow) and
// stops, without an end event, when hidden.

#include <vector>

#include "engine/Event.h"
#include "engine/Gradient.h"
#include "engine/Graphic.h"
#include "engine/Object.h"

namespace framework {

class ColorTween2 final : public engine::Component {
 public:
  engine::Ref<engine::Graphic> target;
  std::vector<engine::Ref<engine::Graphic>> additionalTargets;
  engine::Gradient gradient;
  bool alphaOnly = false;
  float initialDleay = 0.0f;
  float duration = 1.0f;
  engine::Event onEnd;
  bool loop = false;
  bool startOnShow = true;
  float timeElapsed = 0.0f;  // into the current pass

  // The main graphic: target while it is live, else the graphic on this
  // object (remembered in target).
  engine::Graphic* targetGraphic();

  // Another pass alongside any running one; both drive the same graphics.
  void StartTween();
  // Stops every pass at once; the graphics keep their colour, no end event.
  void EndTween();
  void ApplyColor(const engine::Color& col);

  void OnShown() override;
  void OnHidden() override;

 private:
  engine::Routine Tween();
  std::vector<engine::RoutineHandle> tweens;
};

}  // namespace framework
