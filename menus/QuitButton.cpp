/*
 * Shows the wired button only where the device can quit, and passes its tap on.
 */
#include "menus/QuitButton.h"

#include "engine/Device.h"
#include "engine/Log.h"

namespace menus {

void QuitButton::OnShown() {
  if (auto* object = button.get()) object->SetActive(engine::Device::Get().CanQuit());
}

void QuitButton::OnQuitBtnClicked() {
  engine::Log::Info("Quit");
  engine::Device::Get().Quit();
}

}  // namespace menus
