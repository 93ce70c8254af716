/*
 * Keeps the one current device in a static slot, which starts as a QuietDevice and is replaced
 * through Install.
 */
#include "engine/Device.h"

#include "engine/Identity.h"
#include "engine/Log.h"

namespace engine {
namespace {

std::unique_ptr<Device>& Slot() {
  static std::unique_ptr<Device> device = std::make_unique<QuietDevice>();
  return device;
}

}  // namespace

Device& Device::Get() { return *Slot(); }

void Device::Install(std::unique_ptr<Device> device) {
  // Null is ignored, so Get can dereference the slot; installing destroys the old device.
  if (device) Slot() = std::move(device);
}

std::string QuietDevice::ApplicationIdentifier() const { return AppIdentity::Get().appId; }

void QuietDevice::Share(const std::string& title, const std::string& text) {
  lastShareTitle = title;
  lastShareText = text;
}

}  // namespace engine
