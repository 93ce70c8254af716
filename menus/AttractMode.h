#pragma once
// Attract mode: while the main menu sits idle (no input, no other screen
// over it) for `idleSeconds`, the best free-play flight kept beside the
// saves plays behind it, re-simulated from its record like any replay, in a
// scratch run of the store and with no sound. Any input stops it at once,
// before any button or key takes it, and the idle wait starts again. A kept
// flight that cannot be read, or was made with an older version of the
// game, plays nothing.

#include "engine/Object.h"

namespace menus {

class AttractMode final : public engine::Component {
 public:
  static constexpr double idleSeconds = 12.0;

  void OnCreate() override;
  void OnFrame() override;

  // Starts the wait afresh (a screen was shown, a flight ended).
  void Restart();

 private:
  bool MenuIdle() const;

  double idle = 0.0;  // seconds the menu has sat idle
  // A kept flight that would not play is not tried again until the menu
  // has been left and come back.
  bool refused = false;
};

}  // namespace menus
