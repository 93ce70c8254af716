#pragma once
// Turns its object's text into a waiting animation: the message as it stood
// when shown, followed by ". ", then "...", then two spaces, each phase
// `time` seconds long but the first two, which share the first `time`
// (a full cycle is 1.5 × time). Hiding it restores the bare message; showing
// it again continues the cycle where it stood. Without a text it does
// nothing.
//
// Kit: no screen of the game uses it today. It is kept, with its tests, for
// scenes to come, so it has no callers outside framework/ and tests/.

#include <string>

#include "engine/Object.h"
#include "engine/Text.h"

namespace framework {

class TextAnim final : public engine::Component {
 public:
  float time = 1.0f;
  engine::Ref<engine::Text> mText;
  std::string msg;
  float updateTime = 0.0f;

  void OnShown() override;
  void OnFrame() override;
  void OnHidden() override;
};

}  // namespace framework
