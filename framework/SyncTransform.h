#pragma once
// Copies a target's world position, world rotation and local scale onto its
// object every frame, as its flags choose. The None bit wins: with it set,
// nothing is copied whatever else is set.

#include <cstdint>

#include "engine/Object.h"

namespace framework {

enum class SyncValue : std::uint8_t {
  None = 2,
  Position = 4,
  Rotation = 8,
  Scaling = 16,
  All = 28,  // Position | Rotation | Scaling
};

constexpr SyncValue operator|(SyncValue a, SyncValue b) {
  return static_cast<SyncValue>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr bool HasFlag(SyncValue set, SyncValue flag) {
  return (static_cast<std::uint8_t>(set) & static_cast<std::uint8_t>(flag)) != 0;
}

class SyncTransform final : public engine::Component {
 public:
  engine::Ref<engine::Transform> target;
  SyncValue syncValues = SyncValue::All;

  void OnFrame() override;
};

}  // namespace framework
