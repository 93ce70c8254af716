#pragma once
// Rebuilds the layout of its user-interface rectangle one frame after it is
// shown, or after ResetSize: by then the content added or resized in the
// previous frame is in place, and the layout reflects it.
//
// Kit: no screen of the game uses it today. It is kept, with its tests, for
// scenes to come, so it has no callers outside framework/ and tests/.

#include "engine/Object.h"

namespace framework {

class ForceLayoutReset final : public engine::Component {
 public:
  void ResetSize();

  void OnShown() override;

 private:
  engine::Routine RebuildNextFrame();
};

}  // namespace framework
