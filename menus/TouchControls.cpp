/*
 * Shows a pause button only while a touch device is in an unpaused flight, and swaps key hints for
 * finger wording; both recheck every late frame.
 */
#include "menus/TouchControls.h"

#include "engine/Device.h"
#include "engine/Text.h"
#include "engine/World.h"
#include "menus/PauseManager.h"

namespace menus {

void PauseButton::OnStart() {
  pause = world().FindComponent<PauseManager>();
  Show();
}

void PauseButton::OnLateFrame() { Show(); }

void PauseButton::Show() {
  engine::GameObject* object = button.get();
  if (!object) return;
  PauseManager* manager = pause.get();
  const bool wanted =
      manager && manager->InFlight() && !manager->IsPaused() && engine::Device::Get().TouchDevice();
  // Show runs every frame, so the object is touched only when its state must change.
  if (object->activeSelf() != wanted) object->SetActive(wanted);
}

void PauseButton::OnPauseBtnClicked() {
  if (PauseManager* manager = pause.get()) manager->Pause();
  Show();
}

void TouchWords::Show() {
  engine::Text* words = text.get();
  // The comparison avoids rewriting text that already matches.
  if (words && words->text != fingerWords && engine::Device::Get().TouchDevice()) words->text = fingerWords;
}

}  // namespace menus
