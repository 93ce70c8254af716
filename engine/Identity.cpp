/*
 * Holds the identity in one function-local static; Set stores the new one before it resets the
 * resource root.
 */
#include "engine/Identity.h"

#include "engine/Resources.h"

namespace engine {
namespace {

Identity& Slot() {
  static Identity identity;
  return identity;
}

}  // namespace

const Identity& AppIdentity::Get() { return Slot(); }

void AppIdentity::Set(Identity identity) {
  Slot() = std::move(identity);
  Resources::SetRoot({});
}

}  // namespace engine
