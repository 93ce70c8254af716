#pragma once
// Small rocket markers at the edge of the screen, one for each ordinary
// rocket that is chasing the plane from outside the view, so a player can
// see what is coming from behind. Closer rockets show stronger.

#include <vector>

#include "engine/Object.h"
#include "engine/Resources.h"

namespace engine::ui {
class Image;
}

namespace session {

class ThreatMarkers final : public engine::Component {
 public:
  engine::Sprite markerSprite{"art/rocket.svg"};
  float margin = 34.0f;  // logical pixels kept between a marker and the edge

  void OnLateFrame() override;
  // How many markers are showing now.
  int shownCount() const;

 private:
  engine::ui::Image& Marker(std::size_t index);
  std::vector<engine::Ref<engine::ui::Image>> markers;
};

}  // namespace session
