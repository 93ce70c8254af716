#pragma once
// Templates of the session's actors beyond the four the game scene hands to
// the session controller (those are in SceneParts.h): what a rocket leaves
// behind and blows up with.

#include "engine/World.h"

namespace scenes {

// The red mine a red rocket leaves where it met an ordinary rocket (tagged
// "red_enemy"; it does not move, it spins).
engine::Template RedEnemyTemplate();

}  // namespace scenes
