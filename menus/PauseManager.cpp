/*
 * Stops game time while the pause panel is up and starts it again afterwards. An input-step hook
 * turns key presses into Pause or OnResumeBtnClicked, so a key and the Resume button end the pause
 * by the same path. The paused flag makes a repeated call of either do nothing. Home resumes first
 * and then leaves the flight.
 */
#include "menus/PauseManager.h"

#include <string>

#include "config/GameData.h"
#include "config/PlayerSettings.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "session/GamePlayManager.h"

namespace menus {

using engine::Action;

void PauseManager::OnCreate() {
  world().SetPointerHook(*this, [this] { HandleKeys(); });
}

bool PauseManager::InFlight() const { return config::GameData::Instance().isRotate; }

void PauseManager::HandleKeys() {
  engine::Input& input = world().input();
  if (paused) {
    if (input.Pressed(Action::Pause)) {
      input.Consume(Action::Pause);
      OnResumeBtnClicked();
    }
    return;
  }
  if (!InFlight()) return;
  if (input.Pressed(Action::Pause) || input.BackPressed() || input.FocusLost()) {
    // Both are consumed whichever one opened the panel, so a press that counts as Pause and as
    // Back is not answered a second time.
    input.Consume(Action::Pause);
    input.ConsumeBack();
    Pause();
  }
}

void PauseManager::Pause() {
  if (paused || !InFlight()) return;
  paused = true;
  world().SetTimeScale(0.0f);
  if (auto* panel = pausePanel.get()) panel->SetActive(true);
  const engine::Bindings& keys = world().input().CurrentBindings();
  if (auto* hint = hintText.get())
    hint->text = "Esc, " + std::string(engine::KeyLabel(keys.keys[engine::Bindings::PauseKey])) + " or " +
                 std::string(engine::PadButtonLabel(keys.pad[engine::Bindings::PausePad])) +
                 " resumes. Home ends the flight.";
  if (auto* line = settingsText.get()) {
    // A stored pace of 100 reads "off"; 80 would read "80 %".
    const int pace = config::PlayerSettings::GentleSpeedPercent();
    line->text = std::string("Gentler speed ") + (pace == 100 ? "off" : std::to_string(pace) + " %") +
                 ", reduced motion " + (config::PlayerSettings::ReducedMotion() ? "on" : "off");
  }
  engine::Log::Info("Paused");
}

void PauseManager::OnResumeBtnClicked() {
  if (!paused) return;
  paused = false;
  if (auto* panel = pausePanel.get()) panel->SetActive(false);
  // Back to the flight's own pace (slower under the gentler speed).
  world().SetTimeScale(1.0f);
  // With no session manager the scale stays at the 1 just set.
  if (session::GamePlayManager* manager = session::GamePlayManager::Instance()) manager->ApplyPace();
  engine::Log::Info("Resumed");
}

void PauseManager::OnHomeBtnClicked() {
  // Clears the flag and restarts the clock, so the menus do not inherit a time scale of 0.
  OnResumeBtnClicked();
  if (session::GamePlayManager* manager = session::GamePlayManager::Instance()) manager->LeaveFlight();
}

}  // namespace menus
