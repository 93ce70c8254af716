#pragma once
// On an overlay camera (the user interface's): draws after every other
// camera, over their picture, or clears to black when it is the only one.

#include <cstdint>
#include <optional>

#include "engine/Camera.h"
#include "engine/Object.h"

namespace session {

class CameraOnTop final : public engine::Component {
 public:
  engine::Ref<engine::Camera> uiCam;

  // Once: the depth goes above every camera there is now (cameras added
  // later do not raise it again).
  void OnStart() override;
  void OnFrame() override;

 private:
  // Whether it was the only camera shown, and when the scene was last
  // counted: the count only changes with what the scene shows.
  bool alone = false;
  std::optional<std::uint64_t> countedAt;
};

}  // namespace session
