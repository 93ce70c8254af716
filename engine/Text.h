#pragma once
// A line (or a few lines) of text on the user-interface canvas.

#include <string>

#include "engine/Graphic.h"

namespace engine {

class Text final : public Graphic {
 public:
  std::string text;
  int fontSize = 48;
  enum class Align { Left, Center, Right } align = Align::Center;
  bool bold = false;
};

}  // namespace engine
