#pragma once
// A strip that scrolls sideways under a finger, for a row of entries wider
// than the screen (a hangar row). Its content, a child rectangle that is
// usually a LayoutGroup row fitting its entries, follows a horizontal drag
// and stops at both ends: its left edge never comes in past the strip's
// left edge, nor its right edge past the strip's right. Content narrower
// than the strip sits centred in it and does not move.
//
// The strip decides itself what a press on it means, because only it can
// tell a drag from a tap. It lays a clear surface over its content that
// takes the presses there, so the canvas does not hand them to the entry
// under the finger. A press released within dragThreshold pixels (sideways)
// of where it began taps the button under the finger, which shows pressed
// meanwhile, just as the canvas would tap it; a press that moves further is
// a drag and taps nothing. Either way the game does not see the press. A
// press only counts when the strip is the topmost thing under the finger,
// so a pop-up over the strip keeps its presses.
//
// The strip places its content: pinned to its left edge and moved by the
// scroll offset, which is kept through rebuilds of the content.

#include <glm/glm.hpp>

#include "engine/Button.h"
#include "engine/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRect.h"

namespace engine::ui {

class ScrollStrip final : public Component {
 public:
  Ref<UiRect> content;
  float dragThreshold = 16.0f;  // screen pixels

  void OnCreate() override;
  void OnHidden() override;
  void OnLateFrame() override;

  // How far the content is moved from the strip's left edge, in pixels: 0
  // at the start of the row, negative once scrolled towards its end.
  float scrollOffset() const { return offset; }
  // Moves the content, clamped to the ends of the row.
  void SetScrollOffset(float value);
  // The offsets the content may take: the whole row's overhang, or the one
  // centring offset when the row fits.
  glm::vec2 ScrollLimits() const;
  bool isDragging() const { return tracking && dragging; }

 private:
  void HandlePointer();
  bool TopmostAt(glm::vec2 screenPoint) const;
  Button* ButtonAt(glm::vec2 screenPoint) const;
  void Place();

  Ref<Image> surface;
  Ref<Button> pressed;
  bool tracking = false;
  bool dragging = false;
  glm::vec2 pressAt{0.0f};
  float offsetAtPress = 0.0f;
  float offset = 0.0f;
};

}  // namespace engine::ui
