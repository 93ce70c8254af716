#pragma once
// Removes its object a while after it starts, or fades a text and then
// removes the object. Explosions carry one; a rocket gives one to the smoke
// trail it leaves behind.

#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Text.h"

namespace session {

class SelfDestroy final : public engine::Component {
 public:
  bool isFadeOut = false;
  bool isFadeIn = false;
  engine::Ref<engine::Text> text;  // faded when a fade flag is set
  float cTime = 0.0f;              // seconds counted so far
  float time = 1.0f;               // lifetime without a fade

  void OnFrame() override;
  // Fades the text's alpha to aValue over aTime seconds, then removes the object.
  engine::Routine FadeTo(float aValue, float aTime);
};

}  // namespace session
