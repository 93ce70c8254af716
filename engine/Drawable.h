#pragma once
// Anything a world camera draws: sprites, textured quads, particle systems.
//
// Draw order, the same in the window and in screenshots: cameras draw in
// order of depth (lowest first, ties in the order they were made), each
// clearing first as its clear mode says. Within a camera, drawables go by
// sortingOrder (lowest first, so higher values end up on top), and those
// with equal sortingOrder in the order their objects were made (then the
// order of the components on the object). A camera draws a drawable when
// the layer of its object (ObjectLayer) is in the camera's culling mask.
// The user interface is drawn after every camera.

#include "engine/Object.h"

namespace engine {

class Drawable : public Component {
 public:
  int sortingOrder = 0;

 protected:
  Drawable() = default;
};

}  // namespace engine
