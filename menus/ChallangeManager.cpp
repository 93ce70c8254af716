/*
 * Fills the challenge screen each time it is shown and turns a button press into a session.
 * Setdata writes the backdrop, rewards, goals and levels through the zone's references. The four
 * challenge handlers pass their mode to StartChallenge, which stores it in the shared GameData
 * before launching OnPlay. Because that mode outlives the screen, the back button has to put it
 * back to None.
 */
#include "menus/ChallangeManager.h"

#include <string>

#include "config/GameData.h"
#include "config/PrefsKey.h"
#include "menus/MainMenuManager.h"
#include "menus/MenuSupport.h"
#include "session/ChallengeGoals.h"

namespace menus {
namespace {

using config::GameData;
using config::PrefsKey;
using Mode = config::GameConstants::GameMode;

std::string Reward(Mode mode) { return "+" + std::to_string(session::ChallengeReward(mode)); }

// What the card asks for now and how far the player has come, read afresh
// each time the screen opens. A card without those labels keeps its place.
void Describe(Mode mode, engine::Text* goal, engine::Text* level) {
  if (goal) goal->text = session::ChallengeGoalText(mode);
  if (level) level->text = "LEVEL " + std::to_string(session::ChallengeLevel(mode));
}

}  // namespace

void ChallangeZone::VisitFields(framework::ZoneFieldVisitor& visitor) {
  // The null check comes first because the image's game object is listed, and reaching it
  // dereferences the reference.
  visitor.Object("bgIMG", bgIMG ? &bgIMG->gameObject() : nullptr);
  visitor.Text("trialPoints", trialPoints.get());
  visitor.Text("counterPoints", counterPoints.get());
  visitor.Text("wavesPoints", wavesPoints.get());
  visitor.Text("enamiesPoints", enamiesPoints.get());
  visitor.Text("trialGoal", trialGoal.get());
  visitor.Text("counterGoal", counterGoal.get());
  visitor.Text("wavesGoal", wavesGoal.get());
  visitor.Text("enamiesGoal", enamiesGoal.get());
  visitor.Text("trialLevel", trialLevel.get());
  visitor.Text("counterLevel", counterLevel.get());
  visitor.Text("wavesLevel", wavesLevel.get());
  visitor.Text("enamiesLevel", enamiesLevel.get());
}

void ChallangeManager::OnShown() { Setdata(); }

void ChallangeManager::Setdata() {
  ChallangeZone& z = Must(mZone());
  // The saved number is used directly as an index into bgData. The cast turns a negative number
  // into a huge one, which at() rejects like any other index out of range.
  auto bg = static_cast<std::size_t>(PrefsKey::GetInt(PrefsKey::SELECTED_BG_KEY));
  z.bgIMG->texture = GameData::Instance().bgData.at(bg).gameTexture;
  // The backdrop and the four reward labels must be set before the screen is shown; the goal and
  // level labels may be missing, as Describe skips null ones.
  z.trialPoints->text = Reward(Mode::Trail);
  z.counterPoints->text = Reward(Mode::Counter);
  z.wavesPoints->text = Reward(Mode::Waves);
  z.enamiesPoints->text = Reward(Mode::Enemies);
  Describe(Mode::Trail, z.trialGoal.get(), z.trialLevel.get());
  Describe(Mode::Counter, z.counterGoal.get(), z.counterLevel.get());
  Describe(Mode::Waves, z.wavesGoal.get(), z.wavesLevel.get());
  Describe(Mode::Enemies, z.enamiesGoal.get(), z.enamiesLevel.get());
}

void ChallangeManager::StartChallenge(Mode mode) {
  GameData::Instance().currentGameMode = mode;
  session::GamePlayManager& manager = Session();
  // The main menu stays up under this screen until the plane appears; it
  // must not start a second session in that moment.
  if (auto* menu = SessionZone().mainMenuManager.get()) menu->NoteSessionStarting();
  // The routine is started on the session manager, not on this component, whose object goes
  // inactive in the next step.
  manager.StartRoutine(manager.OnPlay(), "OnPlay");
  gameObject().SetActive(false);
}

void ChallangeManager::OnTrialBtnClicked() { StartChallenge(Mode::Trail); }
void ChallangeManager::OnCounterBtnClicked() { StartChallenge(Mode::Counter); }
void ChallangeManager::OnWavesBtnClicked() { StartChallenge(Mode::Waves); }
void ChallangeManager::OnEnamiesBtnClicked() { StartChallenge(Mode::Enemies); }

void ChallangeManager::OnBackBtnClicked() {
  GameData::Instance().currentGameMode = Mode::None;
  gameObject().SetActive(false);
}

}  // namespace menus
