/*
 * Finds a group's toggles by scanning the world on every call; the group keeps no list.
 */
#include "engine/ToggleGroup.h"

#include "engine/World.h"

namespace engine {

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> on;
  for (Toggle* toggle : world().FindComponents<Toggle>())
    if (toggle->isOn && toggle->enabled() && toggle->group.get() == this) on.push_back(toggle);
  return on;
}

}  // namespace engine
