#pragma once
// Anything on the user-interface canvas that has a colour: texts, images,
// raw (texture) images. Tweens and fades change `color`.

#include "engine/Color.h"
#include "engine/Object.h"

namespace engine {

class Graphic : public Component {
 public:
  Color color = Color::White();
};

}  // namespace engine
