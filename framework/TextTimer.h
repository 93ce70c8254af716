#pragma once
// Shows on its object's text the seconds of game time since the object was
// shown, with one decimal ("3.3"). The first frame already shows its own
// frame time, not 0.0. Without a text it only counts.
//
// Kit: no screen of the game uses it today. It is kept, with its tests, for
// scenes to come, so it has no callers outside framework/ and tests/.

#include <string>

#include "engine/Object.h"
#include "engine/Text.h"

namespace framework {

class TextTimer final : public engine::Component {
 public:
  engine::Ref<engine::Text> timerText;
  float timerCount = 0.0f;

  void OnShown() override;
  void OnFrame() override;

  // What the timer shows for a count of seconds ("0.3" for 0.25).
  static std::string TenthsText(float seconds);
};

}  // namespace framework
