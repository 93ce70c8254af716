#pragma once
// A line (or a few lines, split at "\n") of text on the user-interface
// canvas, drawn inside its UiRect's rectangle with a font from the
// system's fonts. The backend renders each distinct line once and keeps it,
// so a text that does not change costs one copy per frame.

#include <string>

#include <glm/glm.hpp>

#include "engine/Graphic.h"

namespace engine {

class Text final : public Graphic {
 public:
  std::string text;
  int fontSize = 48;
  enum class Align { Left, Center, Right } align = Align::Center;
  enum class VerticalAlign { Top, Middle, Bottom } verticalAlign = VerticalAlign::Middle;
  bool bold = false;
  // A soft drop shadow keeps white text readable over a bright sky.
  bool shadow = false;
  Color shadowColor{0.0f, 0.0f, 0.1f, 0.55f};
  glm::vec2 shadowOffset{0.0f, -3.0f};  // screen pixels, y up
  // A line wider than its rectangle is drawn at a smaller size rather than
  // spilling over (a coin balance that grew a digit).
  bool shrinkToFit = true;
};

}  // namespace engine
