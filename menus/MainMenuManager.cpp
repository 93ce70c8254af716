#include "menus/MainMenuManager.h"

#include <string>

#include "config/GameData.h"
#include "config/ModeRules.h"
#include "config/PlayerSettings.h"
#include "config/PrefsKey.h"
#include "engine/World.h"
#include "framework/ExtensionMethods.h"
#include "menus/ChallangeManager.h"
#include "menus/FlightsManager.h"
#include "menus/GameOverAndCompleteManager.h"
#include "menus/MenuSupport.h"
#include "menus/PlaneManager.h"
#include "menus/WatchController.h"
#include "session/ChallengeGoals.h"
#include "session/FlightCode.h"
#include "session/FlightRecorder.h"

namespace menus {
namespace {

using config::GameData;
using config::PrefsKey;
using Mode = config::GameConstants::GameMode;

// Longer than the one frame and 0.2 s a session takes to show its plane,
// short enough that a menu that somehow stayed up answers again at once.
constexpr double sessionStartGuard = 0.5;

void ShowBalance(MainMenuZone& z) { z.coinsText->text = std::to_string(PrefsKey::GetCoins()); }

}  // namespace

void MainMenuZone::VisitFields(framework::ZoneFieldVisitor& visitor) {
  visitor.Text("coinsText", coinsText.get());
  visitor.Object("planeIMG", planeIMG ? &planeIMG->gameObject() : nullptr);
  visitor.Object("bgIMG", bgIMG ? &bgIMG->gameObject() : nullptr);
  visitor.Object("planeNotificationObj", planeNotificationObj.get());
  visitor.Object("playModeObj", playModeObj.get());
  visitor.Text("playModeText", playModeText.get());
  visitor.Text("controlsText", controlsText.get());
}

void MainMenuManager::ShowControls() {
  if (auto* line = Must(mZone()).controlsText.get())
    line->text = "Steer: drag around the plane, Left/Right or " +
                 config::PlayerSettings::TurnKeysText(world().input().CurrentBindings()) + ", or a pad's stick";
}

void MainMenuManager::OnShown() {
  sessionRequestedAt = -1.0;
  SetData();
  CheckForPlaneNotification();
  ShowBalance(Must(mZone()));
  ShowControls();
}

void MainMenuManager::SetData() {
  MainMenuZone& z = Must(mZone());
  GameData& data = GameData::Instance();
  ShowBalance(z);
  auto bg = static_cast<std::size_t>(PrefsKey::GetInt(PrefsKey::SELECTED_BG_KEY));
  z.bgIMG->texture = data.bgData.at(bg).gameTexture;
  // Full screen on a wide display: the bars beside the game show the same sky.
  world().letterboxFill = data.bgData.at(bg).gameTexture;
  auto plane = static_cast<std::size_t>(PrefsKey::GetInt(PrefsKey::SELECTED_PLANE_KEY));
  z.planeIMG->sprite = data.planeData.at(plane).gamePaneSprite;
  ShowPlayMode();
}

// Play starts the current mode, which stays the challenge played last
// until the challenge screen's Back clears it: the line under Play says so,
// so that a player who expects free play is not surprised.
void MainMenuManager::ShowPlayMode() {
  MainMenuZone& z = Must(mZone());
  const Mode mode = GameData::Instance().currentGameMode;
  shownMode = mode;
  engine::GameObject* line = z.playModeObj.get();
  if (!line) return;
  const bool challenge = config::RulesOf(mode).levelKey != nullptr;
  line->SetActive(challenge);
  if (challenge && z.playModeText)
    z.playModeText->text = std::string("Play starts ") + session::ChallengeName(mode) + "  \xC2\xB7  LEVEL " +
                           std::to_string(session::ChallengeLevel(mode));
}

void MainMenuManager::OnFrame() {
  if (GameData::Instance().currentGameMode != shownMode) ShowPlayMode();
  // A flight record dropped on the window plays, checked as a file named
  // on the command line is.
  if (const auto& dropped = world().input().DroppedFile())
    if (auto* flights = world().FindComponent<FlightsManager>(true)) flights->PlayRecordFile(*dropped);
}

// Any of the menu's buttons, pressed while the best flight plays behind it
// (by a tool that taps buttons without input), ends that first.
static void StopAttract(engine::World& world) {
  if (auto* watch = world.FindComponent<WatchController>()) watch->StopAttract();
}

void MainMenuManager::CheckForPlaneNotification() {
  MainMenuZone& z = Must(mZone());
  ShowBalance(z);
  z.planeNotificationObj->SetActive(SessionZone().planeManager->GetPlaneNotification());
}

void MainMenuManager::NoteSessionStarting() { sessionRequestedAt = world().time().time; }

bool MainMenuManager::SessionStarting() const {
  return sessionRequestedAt >= 0.0 && world().time().time - sessionRequestedAt < sessionStartGuard;
}

void MainMenuManager::OnPlayBtnClicked() {
  StopAttract(world());
  if (SessionStarting()) return;
  NoteSessionStarting();
  Session().OnPlayBtnClicked();
}

void MainMenuManager::OnDailyBtnClicked() {
  StopAttract(world());
  if (SessionStarting()) return;
  if (!session::FlightRecorder::Get().RequestDailySky(session::TodayUtc())) return;
  config::GameData::Instance().currentGameMode = config::GameConstants::GameMode::None;
  ShowPlayMode();
  NoteSessionStarting();
  Session().OnPlayBtnClicked();
}

void MainMenuManager::OnPlaneBtnCLicked() {
  StopAttract(world());
  if (SessionStarting()) return;
  framework::ExtensionMethods::SetActive(*SessionZone().planeManager, true);
}

void MainMenuManager::OnChallangeBtnClicked() {
  StopAttract(world());
  if (SessionStarting()) return;
  framework::ExtensionMethods::SetActive(*SessionZone().challangeManager, true);
}

void MainMenuManager::OnFlightsBtnClicked() {
  StopAttract(world());
  if (SessionStarting()) return;
  if (auto* flights = world().FindComponent<FlightsManager>(true)) flights->gameObject().SetActive(true);
}

void MainMenuManager::OnSettingBtnCLicked() {
  StopAttract(world());
  if (SessionStarting()) return;
  SessionZone().gameOverAndCompleteManager->OnSettingBtnClicked();
}

}  // namespace menus
