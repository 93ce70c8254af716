#pragma once
// Fires an event list every time its object is hidden, its removal while
// shown included.
//
// Kit: no screen of the game uses it today. It is kept, with its tests, for
// scenes to come, so it has no callers outside framework/ and tests/.

#include "engine/Event.h"
#include "engine/Object.h"

namespace framework {

class HiddenEventRelay final : public engine::Component {
 public:
  engine::Event objectEvent;

  void OnHidden() override { objectEvent.Invoke(); }
};

}  // namespace framework
