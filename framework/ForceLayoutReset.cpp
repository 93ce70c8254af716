/*
 * Showing the object and calling ResetSize both start the same coroutine, which yields for one
 * frame before it rebuilds.
 */
#include "framework/ForceLayoutReset.h"

#include "engine/ui/Layout.h"

namespace framework {

void ForceLayoutReset::ResetSize() { StartRoutine(RebuildNextFrame(), "RebuildNextFrame"); }

void ForceLayoutReset::OnShown() { ResetSize(); }

engine::Routine ForceLayoutReset::RebuildNextFrame() {
  co_await engine::NextFrame{};
  engine::ui::RebuildLayout(gameObject());
}

}  // namespace framework
