/*
 * Measures the offset as own position minus target position, then reapplies it each frame. Without
 * a target the object is left alone.
 */
#include "framework/SyncOffset.h"

#include "framework/ExtensionMethods.h"

namespace framework {

void SyncOffset::OnShown() {
  if (engine::Transform* t = target.get()) mOffset = transform().position() - t->position();
}

void SyncOffset::OnFrame() {
  if (engine::Transform* t = target.get())
    transform().SetPosition(ExtensionMethods::GetOffsetPosition(transform(), *t, mOffset, direction));
}

}  // namespace framework
