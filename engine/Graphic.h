#pragma once
// Anything on the user-interface canvas that has a colour: texts, images,
// raw (texture) images. Tweens and fades change `color`.

#include "engine/Color.h"
#include "engine/Object.h"

namespace engine {

class Graphic : public Component {
 public:
  Color color = Color::White();
  // Whether a press on it is caught by the user interface. A graphic that
  // catches presses hides whatever is drawn under it from them, so a panel
  // shown over another takes the taps meant for it. In-flight displays turn
  // this off so the player can steer through them.
  bool raycastTarget = true;
};

}  // namespace engine
