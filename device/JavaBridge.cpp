/*
 * Owns the one installed bridge, which Get lends out as a raw pointer.
 */
#include "device/JavaBridge.h"

namespace device {
namespace {

std::unique_ptr<JavaBridge>& Slot() {
  static std::unique_ptr<JavaBridge> bridge;
  return bridge;
}

}  // namespace

JavaBridge* JavaBridge::Get() { return Slot().get(); }

// Destroys the previous bridge, so pointers from earlier Get calls expire.
void JavaBridge::Install(std::unique_ptr<JavaBridge> bridge) { Slot() = std::move(bridge); }

}  // namespace device
