#include "menus/PauseManager.h"

#include "config/GameData.h"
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
  engine::Log::Info("Paused");
}

void PauseManager::OnResumeBtnClicked() {
  if (!paused) return;
  paused = false;
  if (auto* panel = pausePanel.get()) panel->SetActive(false);
  world().SetTimeScale(1.0f);
  engine::Log::Info("Resumed");
}

void PauseManager::OnHomeBtnClicked() {
  OnResumeBtnClicked();
  if (session::GamePlayManager* manager = session::GamePlayManager::Instance()) manager->LeaveFlight();
}

}  // namespace menus
