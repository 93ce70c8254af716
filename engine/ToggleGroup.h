#pragma once
// On/off toggles that may belong to a group. The game's screens use buttons
// for their switches; scenes that carry toggle groups ask a group which of
// its toggles are on. A toggle counts for its group while it is shown.

#include <vector>

#include "engine/Object.h"

namespace engine {

class ToggleGroup;

class Toggle final : public Component {
 public:
  bool isOn = false;
  Ref<ToggleGroup> group;
};

class ToggleGroup final : public Component {
 public:
  // The group's shown toggles that are on, in creation order.
  std::vector<Toggle*> ActiveToggles() const;
};

}  // namespace engine
