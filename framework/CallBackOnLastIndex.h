#pragma once
// Fires an event list once each time its object becomes the last child of
// its parent (a list grows or is re-ordered so that it ends up last). It
// fires again only after it has stopped being last for at least a frame. An
// object without a parent is never last.
//
// Kit: no screen of the game uses it today. It is kept, with its tests, for
// scenes to come, so it has no callers outside framework/ and tests/.

#include "engine/Event.h"
#include "engine/Object.h"

namespace framework {

class CallBackOnLastIndex final : public engine::Component {
 public:
  engine::Event objectEvent;
  bool isUpdated = false;  // already fired for this stretch of being last

  void OnFrame() override;
};

}  // namespace framework
