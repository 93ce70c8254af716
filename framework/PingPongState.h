#pragma once
// A behaviour on an animation-controller state whose playback speed is
// multiplied by the float parameter "pingPong": at the start of the clip it
// sets it to 1 and at the end to -1, so the state plays forwards to its end,
// backwards to its start, and so on. In between it leaves it alone.
//
// Kit: no screen of the game uses it today. It is kept, with its tests, for
// scenes to come, so it has no callers outside framework/ and tests/.

#include "engine/Animator.h"

namespace framework {

class PingPongState final : public engine::AnimatorStateBehaviour {
 public:
  static constexpr const char* PING_PONG_PARAM = "pingPong";

  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
};

}  // namespace framework
