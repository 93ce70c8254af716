#include "framework/PingPongState.h"

namespace framework {

void PingPongState::OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) {
  (void)layer;
  // The start is compared in double precision, the end as a float.
  if (static_cast<double>(state.normalizedTime) <= 0.01) {
    animator.SetFloat(PING_PONG_PARAM, 1.0f);
  } else if (state.normalizedTime >= 0.99f) {
    animator.SetFloat(PING_PONG_PARAM, -1.0f);
  }
}

}  // namespace framework
