/*
 * Mirrors the chosen parts of a target's transform each frame. None is a real bit (2) outside All
 * (28), so it has to be tested first to block the copies.
 */
#include "framework/SyncTransform.h"

namespace framework {

void SyncTransform::OnFrame() {
  engine::Transform* t = target.get();
  if (!t || HasFlag(syncValues, SyncValue::None)) return;
  if (HasFlag(syncValues, SyncValue::Position)) transform().SetPosition(t->position());
  if (HasFlag(syncValues, SyncValue::Rotation)) transform().SetRotation(t->rotation());
  if (HasFlag(syncValues, SyncValue::Scaling)) transform().localScale = t->localScale;
}

}  // namespace framework
