#pragma once
// A behaviour on an animation-controller state: when the state is entered,
// it sets the listed controller parameters, in order. Integer takes the
// value truncated toward zero (clamped to the integer range), Float takes it
// as it is, Bool is true for a value of 0 or more.
//
// Kit: no screen of the game uses it today. It is kept, with its tests, for
// scenes to come, so it has no callers outside framework/ and tests/.

#include <string>
#include <vector>

#include "engine/Animator.h"

namespace framework {

class ResetAnimParam final : public engine::AnimatorStateBehaviour {
 public:
  enum class ParamType { Integer = 0, Float = 1, Bool = 2 };

  struct ParamInfo {
    std::string name;
    ParamType paramType = ParamType::Integer;
    float value = -1.0f;
  };

  std::vector<ParamInfo> paramArray;

  void resetParam(engine::Animator& animator) const;

  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
};

}  // namespace framework
