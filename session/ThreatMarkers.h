#pragma once
// Markers at the edge of the screen for what chases the plane from outside
// the view: ordinary rockets, red rockets and big enemies, each kind with its
// own colour, its own badge outline and its own picture inside the badge,
// whose tip points at the threat. A threat counts as off screen until a good part of it shows.
// The closer a threat is to coming into view, the bigger,
// brighter and faster-pulsing its marker, so the one to watch stands out.

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "engine/Color.h"
#include "engine/Object.h"
#include "engine/Resources.h"

namespace engine::ui {
class Image;
class UiRect;
}

namespace session {

class ThreatMarkers final : public engine::Component {
 public:
  enum class Kind { Rocket, RedRocket, BigEnemy };
  static constexpr std::size_t kindCount = 3;

  struct Look {
    engine::Sprite icon;   // the threat's own picture, drawn turned as it flies
    engine::Color tint;    // the badge's colour
    float size = 80.0f;    // the badge's diameter, before it grows
    float reach = 30.0f;   // how far the threat's picture reaches from its centre
  };
  std::array<Look, kindCount> looks{{
      {engine::Sprite{"art/rocket.svg"}, {1.0f, 0.58f, 0.16f, 1.0f}, 80.0f, 30.0f},
      {engine::Sprite{"art/red_rocket.svg"}, {1.0f, 0.22f, 0.36f, 1.0f}, 80.0f, 34.0f},
      {engine::Sprite{"art/big_enemy.svg"}, {0.74f, 0.46f, 1.0f, 1.0f}, 112.0f, 120.0f},
  }};
  // Each kind's badge has its own outline, so the kinds tell apart without
  // their colours: a round badge for a rocket, a diamond for a red rocket,
  // a hexagon for a big enemy.
  std::array<engine::Sprite, kindCount> badgeSprites{{engine::Sprite{"art/marker_badge.svg"},
                                                      engine::Sprite{"art/marker_badge_diamond.svg"},
                                                      engine::Sprite{"art/marker_badge_hexagon.svg"}}};
  // Logical pixels kept clear between a badge (its tip included) and the
  // edges; the top keeps clear of the score and the coins.
  float sideInset = 10.0f;
  float bottomInset = 10.0f;
  float topInset = 180.0f;
  float tipReach = 0.9f;  // the tip's distance from the centre, in badge diameters
  // How far outside the view a threat is still "closing in": at this many
  // pixels or more its marker is at its calmest.
  float nearPixels = 720.0f;
  // Words on screen that a badge must not cover while they show (the first
  // flights' steering hint): a badge that would sit on one slides along its
  // edge of the screen until it is clear of it, the way the top keeps clear
  // of the score.
  std::vector<engine::Ref<engine::ui::UiRect>> keepClear;

  void OnLateFrame() override;
  // How many markers are showing now, of one kind or of all.
  int shownCount() const;
  int shownCount(Kind kind) const;

 private:
  struct Marker {
    engine::Ref<engine::GameObject> root;
    engine::Ref<engine::ui::Image> badge;
    engine::Ref<engine::ui::Image> icon;
    float phase = 0.0f;  // of the pulse, in turns
  };
  Marker& MarkerOf(Kind kind, std::size_t index);
  // Where a badge at `at`, reaching `reach` from its centre, goes to keep
  // clear of the shown `keepClear` rectangles, within the inset frame
  // [low, high] (screen pixels).
  glm::vec2 KeptClear(glm::vec2 at, float reach, glm::vec2 low, glm::vec2 high) const;
  std::array<std::vector<Marker>, kindCount> markers;
  // Kept from frame to frame, so that a steady frame allocates nothing.
  std::vector<engine::GameObject*> threats;
  std::vector<std::pair<float, engine::Transform*>> shown;
};

}  // namespace session
