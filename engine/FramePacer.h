#pragma once
// What the backends run for one frame of the clock. Usually the tick alone;
// a replay watched in the game runs its recorded frame times instead (two
// of them in a tick at double speed), so it flies exactly as the flight did
// whatever the display's rate.

#include <functional>
#include <vector>

namespace engine::FramePacer {

// Fills `times` (empty on entry) with the frame times to run for a tick of
// `tick` seconds; an empty list runs the tick itself.
using Pacer = std::function<void(float tick, std::vector<float>& times)>;

void Set(Pacer pacer);

// The frame times to run now. The list is reused from call to call.
const std::vector<float>& Times(float tick);

}  // namespace engine::FramePacer
