#pragma once
// The explosions of a session: a picture that swells and fades with a burst
// of sparks, each removing itself a moment later (nothing else removes
// them). The plane, the rockets and the big enemy instantiate them where
// something blew up.

#include "engine/World.h"

namespace scenes {

// An ordinary rocket, or the plane, blowing up.
engine::Template BlastExplosionTemplate();
// A red rocket or a red mine blowing up.
engine::Template RedBlastExplosionTemplate();
// A big enemy blowing up.
engine::Template BigBlastExplosionTemplate();
// The plane's crash: an explosion bigger still, and its pieces flung out.
engine::Template CrashExplosionTemplate();
engine::Template PlanePiecesTemplate();
// A golden glint where a coin was picked up.
engine::Template CoinBurstTemplate();

}  // namespace scenes
