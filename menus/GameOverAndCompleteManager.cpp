#include "menus/GameOverAndCompleteManager.h"

#include <string>
#include <vector>

#include "config/GameData.h"
#include "config/ModeRules.h"
#include "config/PrefsKey.h"
#include "engine/Device.h"
#include "engine/World.h"
#include "framework/ExtensionMethods.h"
#include "framework/Saturating.h"
#include "menus/MainMenuManager.h"
#include "menus/MenuSupport.h"
#include "menus/PlaneManager.h"
#include "menus/SettingsManager.h"
#include "menus/ShareSettings.h"
#include "session/ChallengeGoals.h"
#include "session/DailySky.h"
#include "session/FlightCode.h"
#include "session/FlightRecorder.h"
#include "session/Sounds.h"

namespace menus {
namespace {

using config::GameData;
using config::PrefsKey;
using Mode = config::GameConstants::GameMode;

// The level key of a challenge, or null in free play.
const char* LevelKey(Mode mode) { return config::RulesOf(mode).levelKey; }

// The still-locked planes whose unlock score a record from `before` to
// `after` reached, in catalogue order. They unlock when the hangar opens.
std::vector<std::size_t> PlanesReached(int before, int after) {
  const auto& planes = GameData::Instance().planeData;
  const std::vector<bool> locked = PrefsKey::GetLockedPlane();
  std::vector<std::size_t> reached;
  for (std::size_t i = 0; i < planes.size(); ++i)
    if (locked.at(i) && planes[i].points > before && planes[i].points <= after) reached.push_back(i);
  return reached;
}

// "New plane unlocked: Otter", or every name of several.
std::string UnlockWords(const std::vector<std::size_t>& planes) {
  std::string names;
  for (std::size_t i : planes) names += (names.empty() ? "" : ", ") + GameData::Instance().planeData[i].name;
  return std::string(planes.size() == 1 ? "New plane unlocked: " : "New planes unlocked: ") + names;
}

}  // namespace

void GameOverAndCompleteZone::VisitFields(framework::ZoneFieldVisitor& visitor) {
  visitor.Object("planeNotificationObj", planeNotificationObj.get());
  visitor.Object("buttonsObj", buttonsObj.get());
  visitor.Object("challangeObj", challangeObj.get());
  visitor.Object("challangeCounterObj", challangeCounterObj.get());
  visitor.Object("coinObj", coinObj.get());
  visitor.Object("challangeIMG", challangeIMG ? &challangeIMG->gameObject() : nullptr);
  visitor.Text("challangeCounterText", challangeCounterText.get());
  visitor.Text("challangeText", challangeText.get());
  visitor.Object("nextButtonObj", nextButtonObj.get());
  visitor.Object("bestScoreObj", bestScoreObj.get());
  visitor.Text("scoreText", scoreText.get());
  visitor.Text("bestScoreText", bestScoreText.get());
  visitor.Text("totalCoinText", totalCoinText.get());
  visitor.Text("earnedCoinText", earnedCoinText.get());
  visitor.Object("earnedCoinText", earnedCoinText ? &earnedCoinText->gameObject() : nullptr);
  visitor.Text("gameStatus", gameStatus.get());
  visitor.Object("settingObj", settingObj.get());
  visitor.Object("vibrateIMG_ON", vibrateIMG_ON.get());
  visitor.Object("vibrateIMG_OFF", vibrateIMG_OFF.get());
  visitor.Object("newBestObj", newBestObj.get());
  visitor.Object("soundIMG_ON", soundIMG_ON.get());
  visitor.Object("soundIMG_OFF", soundIMG_OFF.get());
  visitor.Object("musicIMG_ON", musicIMG_ON.get());
  visitor.Object("musicIMG_OFF", musicIMG_OFF.get());
  visitor.Object("unlockObj", unlockObj.get());
  visitor.Text("unlockText", unlockText.get());
  visitor.Object("assistedObj", assistedObj.get());
  visitor.Text("assistedText", assistedText.get());
  visitor.Object("dailyObj", dailyObj.get());
  visitor.Text("dailyText", dailyText.get());
}

void GameOverAndCompleteManager::OnShown() { SetBadge(); }

void GameOverAndCompleteManager::SetBadge() {
  Must(mZone()).planeNotificationObj->SetActive(SessionZone().planeManager->GetPlaneNotification());
}

void GameOverAndCompleteManager::SetData(bool isComplete, int earnedCoins, int score) {
  (void)earnedCoins;
  GameOverAndCompleteZone& z = Must(mZone());
  ShowUnlocks({});
  z.challangeCounterObj->SetActive(true);
  z.challangeObj->SetActive(true);
  z.challangeIMG->gameObject().SetActive(true);
  z.bestScoreObj->SetActive(false);
  z.coinObj->SetActive(true);
  z.nextButtonObj->SetActive(isComplete);

  Mode mode = GameData::Instance().currentGameMode;
  const char* levelKey = LevelKey(mode);
  bool newBest = false;
  // A flight flown at a gentler speed says so, and its best is kept apart
  // from the best of flights at the usual pace.
  const bool assisted = GameData::Instance().isAssisted;
  if (auto* mark = z.assistedObj.get()) mark->SetActive(assisted);
  if (auto* text = z.assistedText.get())
    text->text = levelKey ? "ASSISTED FLIGHT: GENTLER SPEED" : "ASSISTED FLIGHT: ITS OWN BEST";
  const char* bestKey = assisted ? PrefsKey::ASSISTED_BEST_SCORE : PrefsKey::BEST_SCORE;
  const std::string daily = levelKey ? std::string() : session::FlightRecorder::Get().DailyDate();
  if (auto* mark = z.dailyObj.get()) mark->SetActive(!daily.empty());
  lastScore = score;
  if (levelKey) {
    const engine::Sprite* pictures[] = {&z.trialSprite, &z.counterSprite, &z.waveSprite, &z.enemiesSprite};
    const char* names[] = {"TRIAL", "COUNTER", "WAVES", "ENEMIES"};
    auto index = static_cast<std::size_t>(mode);
    z.challangeIMG->sprite = *pictures[index];
    // A completed challenge shows the level it was completed at (its level
    // was raised when the goal was reached); a failed one its current level.
    z.challangeCounterText->text =
        std::to_string(isComplete ? SessionZone().completedLevel : PrefsKey::GetInt(levelKey));
    z.challangeText->text = names[index];
  } else {
    z.nextButtonObj->SetActive(false);
    z.challangeObj->SetActive(false);
    z.coinObj->SetActive(false);
    z.bestScoreObj->SetActive(true);
    int best = PrefsKey::GetInt(bestKey);
    newBest = best < score;
    if (!daily.empty()) {
      // The daily sky keeps its own best of the day and the streak; the
      // free-play best and the planes' unlocks stay as they were.
      const session::DailyStanding standing = session::CountDailyFlight(daily, score, assisted);
      best = standing.best;
      newBest = standing.newBest;
      if (newBest) session::Sounds::PlayBig(session::Sounds::NewBest, 1.5f);
      if (auto* line = z.dailyText.get())
        line->text = daily + (assisted ? "  NOT COUNTED" : "  STREAK " + std::to_string(standing.streak) +
                                                               (standing.streak == 1 ? " DAY" : " DAYS"));
    } else if (newBest) {
      if (bestKey == PrefsKey::BEST_SCORE) ShowUnlocks(PlanesReached(best, score));
      PrefsKey::SetInt(score, bestKey);
      best = score;
      session::Sounds::PlayBig(session::Sounds::NewBest, 1.5f);
    }
    z.scoreText->text = std::to_string(score);
    z.bestScoreText->text = std::to_string(best);
    SetBadge();
  }
  z.earnedCoinText->gameObject().SetActive(isComplete);
  // The reward was paid with the completion; the balance shows what it was
  // before, and counts up to what is saved now.
  const bool paid = isComplete && levelKey;
  const int reward = paid ? SessionZone().completionReward : 0;
  const int balanceBefore = PrefsKey::GetCoins() - (paid ? SessionZone().completionPaid : 0);
  z.totalCoinText->text = std::to_string(balanceBefore);
  z.gameStatus->text = !daily.empty() ? "DAILY SKY" : isComplete ? "COMPLETED" : "FAILED";
  Celebrate(newBest, isComplete && levelKey);
  if (!isComplete && levelKey) session::Sounds::PlayUi(session::Sounds::Fail);
  gameObject().SetActive(true);

  if (paid) StartRoutine(IncreaseCoins(reward, balanceBefore), "IncreaseCoins");
  SetBadge();
}

// The earned label runs down as the balance beside it runs up, a coin at a
// time ("+15", "+14", ... "+0"), so the player sees the reward move across.
// The flight's coin counter at the top of the screen counts along, so the
// two never disagree.
engine::Routine GameOverAndCompleteManager::IncreaseCoins(int earnedCoins, int totalCoins) {
  Must(mZone()).earnedCoinText->text = "+" + std::to_string(earnedCoins);
  int length = earnedCoins;
  co_await engine::WaitSeconds{0.8f};
  for (int i = 0; i < length; ++i) {
    --earnedCoins;
    Must(mZone()).earnedCoinText->text = "+" + std::to_string(earnedCoins);
    totalCoins = framework::SaturatingAdd(totalCoins, 1);
    Must(mZone()).totalCoinText->text = std::to_string(totalCoins);
    if (auto* hud = SessionZone().coinText.get()) hud->text = std::to_string(totalCoins);
    co_await engine::WaitSeconds{0.1f};
  }
}

void GameOverAndCompleteManager::OnHomeBtnClicked() {
  framework::ExtensionMethods::SetActive(*SessionZone().mainMenuManager, true);
  gameObject().SetActive(false);
}

void GameOverAndCompleteManager::OnPlaneBtnClicked() {
  session::GamePlayZone& session = SessionZone();
  framework::ExtensionMethods::SetActive(*session.mainMenuManager, true);
  framework::ExtensionMethods::SetActive(*session.planeManager, true);
  gameObject().SetActive(false);
}

void GameOverAndCompleteManager::OnReplayBtnClicked() {
  gameObject().SetActive(false);
  // Again after the daily sky flies the same day's sky.
  session::FlightRecorder& recorder = session::FlightRecorder::Get();
  if (const std::string daily = recorder.DailyDate(); !daily.empty()) recorder.RequestDailySky(daily);
  session::GamePlayManager& manager = Session();
  manager.StartRoutine(manager.OnPlay(), "OnPlay");
}

void GameOverAndCompleteManager::OnSettingBtnClicked() {
  GameOverAndCompleteZone& z = Must(mZone());
  z.buttonsObj->SetActive(false);
  z.settingObj->SetActive(true);
  SetvibrateStatus(PrefsKey::GetInt(PrefsKey::VIBRATE_KEY), /*caDoVibrate=*/false);
  // Shown as stored; opening the panel writes neither.
  int sound = PrefsKey::GetInt(PrefsKey::SOUND_KEY);
  z.soundIMG_ON->SetActive(sound == 1);
  z.soundIMG_OFF->SetActive(sound != 1);
  int music = PrefsKey::GetInt(PrefsKey::MUSIC_KEY);
  z.musicIMG_ON->SetActive(music == 1);
  z.musicIMG_OFF->SetActive(music != 1);
  // The rows beside them, the controls dialog closed.
  if (auto* rows = world().FindComponent<SettingsManager>()) {
    rows->OnHideControlsBtnClicked();
    rows->OnProgressOkBtnClicked();
    rows->Refresh();
  }
}

void GameOverAndCompleteManager::OnHideSettingsBtnClicked() {
  GameOverAndCompleteZone& z = Must(mZone());
  z.settingObj->SetActive(false);
  z.buttonsObj->SetActive(true);
}

void GameOverAndCompleteManager::OnVibrateBtnClicked() {
  SetvibrateStatus(PrefsKey::GetInt(PrefsKey::VIBRATE_KEY) != 1 ? 1 : 0, /*caDoVibrate=*/true);
}

void GameOverAndCompleteManager::SetvibrateStatus(int isOn, bool caDoVibrate) {
  GameOverAndCompleteZone& z = Must(mZone());
  z.vibrateIMG_ON->SetActive(isOn == 1);
  z.vibrateIMG_OFF->SetActive(isOn != 1);
  PrefsKey::SetInt(isOn, PrefsKey::VIBRATE_KEY);
  if (PrefsKey::GetInt(PrefsKey::VIBRATE_KEY) == 1 && caDoVibrate) engine::Device::Get().Vibrate();
}

// The unlock line: shown with the first plane's picture when a record
// reached any, hidden otherwise. Scene data without it shows nothing.
void GameOverAndCompleteManager::ShowUnlocks(const std::vector<std::size_t>& planes) {
  GameOverAndCompleteZone& z = Must(mZone());
  engine::GameObject* line = z.unlockObj.get();
  if (!line) return;
  line->SetActive(!planes.empty());
  if (planes.empty()) return;
  if (auto* words = z.unlockText.get()) words->text = UnlockWords(planes);
  if (auto* picture = z.unlockIMG.get()) picture->sprite = GameData::Instance().planeData[planes.front()].gamePaneSprite;
}

// A record or a completed challenge is greeted: the badge (for a record)
// pops in and confetti flies. Scene data without them just shows the text.
void GameOverAndCompleteManager::Celebrate(bool newBest, bool challengeCompleted) {
  GameOverAndCompleteZone& z = Must(mZone());
  if (auto* badge = z.newBestObj.get()) badge->SetActive(newBest);
  session::Celebration* party = z.celebration.get();
  if (!party) return;
  if (newBest && z.newBestObj)
    party->Play(z.newBestObj->transform());
  else if (challengeCompleted)
    party->Play(z.gameStatus->transform());
}

void GameOverAndCompleteManager::OnSoundBtnClicked() {
  SetsoundStatus(PrefsKey::GetInt(PrefsKey::SOUND_KEY) != 1 ? 1 : 0);
}

void GameOverAndCompleteManager::OnMusicBtnClicked() {
  SetmusicStatus(PrefsKey::GetInt(PrefsKey::MUSIC_KEY) != 1 ? 1 : 0);
}

void GameOverAndCompleteManager::SetsoundStatus(int isOn) {
  GameOverAndCompleteZone& z = Must(mZone());
  z.soundIMG_ON->SetActive(isOn == 1);
  z.soundIMG_OFF->SetActive(isOn != 1);
  PrefsKey::SetInt(isOn, PrefsKey::SOUND_KEY);
  session::Sounds::ApplySwitches();
}

void GameOverAndCompleteManager::SetmusicStatus(int isOn) {
  GameOverAndCompleteZone& z = Must(mZone());
  z.musicIMG_ON->SetActive(isOn == 1);
  z.musicIMG_OFF->SetActive(isOn != 1);
  PrefsKey::SetInt(isOn, PrefsKey::MUSIC_KEY);
  session::Sounds::ApplySwitches();
}

// In a browser the share also carries a link that plays the flight just
// flown (the page's address, "#flight=" and the record), when the record is
// short enough for a link to travel well.
static std::string WatchLink(const engine::Device& device, const session::FlightRecorder& recorder) {
  constexpr std::size_t longestFragment = 64 * 1024;
  const std::string page = device.PageAddress();
  const session::FlightRecord* last = recorder.LastRecord();
  if (page.empty() || !last) return {};
  const std::string fragment = session::RecordLinkFragment(*last);
  return fragment.size() > longestFragment ? std::string() : "\nWatch it: " + page + "#flight=" + fragment;
}

void GameOverAndCompleteManager::OnShareBtnClicked() {
  engine::Device& device = engine::Device::Get();
  const session::FlightRecorder& recorder = session::FlightRecorder::Get();
  if (const std::string daily = recorder.DailyDate(); !daily.empty()) {
    device.Share(ShareSettings::Title,
                 session::DailyShareText(daily, lastScore, session::EncodeFlightCode(recorder.CurrentSetup())) +
                     WatchLink(device, recorder));
    return;
  }
  std::string link = std::string(ShareSettings::StoreBaseAddress) + device.ApplicationIdentifier();
  device.Share(ShareSettings::Title, ShareSettings::TextBeforeLink + link + WatchLink(device, recorder));
}

}  // namespace menus
