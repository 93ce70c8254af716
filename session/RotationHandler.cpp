#include "session/RotationHandler.h"

#include "engine/Log.h"

namespace session {

void RotationHandler::SetTexture(const engine::Texture&) { engine::Log::Warning("RotationHandler.SetTexture: not done yet"); }

}  // namespace session
