/*
 * Counts the seconds the menu sits idle and, at idleSeconds, loads the kept free-play record and
 * hands it to the WatchController. The pointer hook works against that count: input zeroes it and
 * ends a running show. Both paths meet in `idle`, while `refused` keeps a failed load from being
 * repeated each frame.
 */
#include "menus/AttractMode.h"

#include "config/GameData.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "menus/ChallangeManager.h"
#include "menus/FlightsManager.h"
#include "menus/GameOverAndCompleteManager.h"
#include "menus/PlaneManager.h"
#include "menus/MainMenuManager.h"
#include "menus/MenuSupport.h"
#include "menus/WatchController.h"
#include "session/FlightRecorder.h"

namespace menus {

void AttractMode::OnCreate() {
  world().SetPointerHook(*this, [this] {
    engine::Input& input = world().input();
    if (!input.AnyInput()) return;
    Restart();
    auto* watch = world().FindComponent<WatchController>();
    // Input during a replay that is not an attract show still resets the wait, but is left for
    // others to use.
    if (!watch || !watch->Attracting()) return;
    // The press that stops the show does nothing else: a tap on Play is
    // not also a flight started under the replay's last frame.
    input.ConsumeAll();
    watch->StopAttract();
  });
}

void AttractMode::Restart() { idle = 0.0; }

bool AttractMode::MenuIdle() const {
  auto* session = session::GamePlayManager::Instance();
  auto* zone = session ? session->mZone() : nullptr;
  if (!zone || !zone->mainMenuManager || !zone->mainMenuManager->gameObject().activeInHierarchy()) return false;
  if (config::GameData::Instance().isMovement || session::FlightRecorder::Get().Recording()) return false;
  // Nothing over the menu: no hangar, challenges, result, settings or flights panel.
  if (zone->planeManager->gameObject().activeSelf() || zone->challangeManager->gameObject().activeSelf() ||
      zone->gameOverAndCompleteManager->gameObject().activeSelf())
    return false;
  if (auto* flights = world().FindComponent<FlightsManager>(true); flights && flights->gameObject().activeSelf())
    return false;
  if (engine::GameObject* settings = world().Find("Settings"); settings && settings->activeInHierarchy()) return false;
  return !world().input().TextWanted();
}

void AttractMode::OnFrame() {
  auto* watch = world().FindComponent<WatchController>();
  // A running replay holds the count at zero, so a full 12 seconds must pass after it ends.
  if (!watch || watch->Watching() || watch->Attracting()) {
    Restart();
    return;
  }
  if (!MenuIdle()) {
    refused = false;
    Restart();
    return;
  }
  // Unscaled time, so a slowed or stopped game clock does not stretch the wait.
  idle += world().time().unscaledDeltaTime;
  if (refused || idle < idleSeconds) return;
  session::FlightRecord record;
  std::string error;
  const auto file = KeptFlightFile(config::GameConstants::GameMode::None);
  std::error_code ec;
  // The error_code form of exists does not throw. For a missing file `error` stays empty, so
  // nothing is logged.
  if (!std::filesystem::exists(file, ec) || !session::LoadRecord(file, record, error) || record.frames.empty()) {
    if (!error.empty()) engine::Log::Info("Attract mode plays nothing: the kept flight ", error);
    refused = true;
    return;
  }
  watch->Watch(record, WatchController::From::Attract);
}

}  // namespace menus
