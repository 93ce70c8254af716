#pragma once
// Fires an event list every time its object is hidden, its removal while
// shown included.

#include "engine/Event.h"
#include "engine/Object.h"

namespace framework {

class HiddenEventRelay final : public engine::Component {
 public:
  engine::Event objectEvent;

  void OnHidden() override { objectEvent.Invoke(); }
};

}  // namespace framework
