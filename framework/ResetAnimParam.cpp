#include "framework/ResetAnimParam.h"

#include <cmath>
#include <limits>

namespace framework {
namespace {

// Truncation toward zero; a value outside the integer range (which a plain
// conversion would leave undefined) is held at the nearest end, NaN reads 0.
int Truncate(float value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483648.0f) return std::numeric_limits<int>::max();
  if (value <= -2147483648.0f) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

}  // namespace

void ResetAnimParam::resetParam(engine::Animator& animator) const {
  for (const auto& param : paramArray) {
    switch (param.paramType) {
      case ParamType::Integer:
        animator.SetInteger(param.name, Truncate(param.value));
        break;
      case ParamType::Float:
        animator.SetFloat(param.name, param.value);
        break;
      case ParamType::Bool:
        animator.SetBool(param.name, param.value >= 0);
        break;
    }
  }
}

void ResetAnimParam::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) {
  (void)state, (void)layer;
  resetParam(animator);
}

}  // namespace framework
