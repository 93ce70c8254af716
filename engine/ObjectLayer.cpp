/*
 * Reads an object's layer without attaching anything; writing one attaches the component on
 * demand.
 */
#include "engine/ObjectLayer.h"

namespace engine {

int ObjectLayer::Get(const GameObject& object) {
  const auto* tag = object.GetComponent<ObjectLayer>();
  return tag ? tag->layer : 0;
}

void ObjectLayer::Set(GameObject& object, int layer) {
  auto* tag = object.GetComponent<ObjectLayer>();
  // Added only when missing, so repeated calls reuse one tag.
  if (!tag) tag = &object.AddComponent<ObjectLayer>();
  tag->layer = layer;
}

}  // namespace engine
