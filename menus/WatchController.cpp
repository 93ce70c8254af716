#include "menus/WatchController.h"

#include "config/GameData.h"
#include "config/ModeRules.h"
#include "config/PlayerSettings.h"
#include "config/PrefsKey.h"
#include "engine/FramePacer.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/audio/Audio.h"
#include "engine/prefs/PrefStore.h"
#include "menus/ChallangeManager.h"
#include "menus/GameOverAndCompleteManager.h"
#include "menus/PlaneManager.h"
#include "menus/MainMenuManager.h"
#include "menus/MenuSupport.h"
#include "session/FlightRecorder.h"

namespace menus {

namespace {

// The object that holds the in-flight displays: the score's parent.
engine::GameObject* FlightDisplays(session::GamePlayZone& z) {
  auto* score = z.scoreText.get();
  auto* holder = score ? score->transform().parent() : nullptr;
  return holder ? &holder->gameObject() : nullptr;
}

}  // namespace

using config::PrefsKey;

void WatchController::OnWatchBtnClicked() {
  if (watching || starting) return;
  const session::FlightRecord* last = session::FlightRecorder::Get().LastRecord();
  if (!last || last->frames.empty()) return;
  Watch(*last, From::Result);
}

void WatchController::Watch(const session::FlightRecord& played, From origin, std::function<void()> then) {
  if (watching || starting || played.frames.empty()) return;
  record = played;
  from = origin;
  afterwards = std::move(then);
  const session::FlightRecord* last = session::FlightRecorder::Get().LastRecord();
  lastBefore = last ? std::optional<session::FlightRecord>(*last) : std::nullopt;
  modeBefore = config::GameData::Instance().currentGameMode;
  watchedResult.reset();
  starting = true;
  paused = fast = false;
  // The flight starts between frames, as a verified replay does, so its
  // first frame runs at the record's first frame time.
  engine::FramePacer::Set([this](float, std::vector<float>& times) {
    if (starting) Start();
    session::FlightRecorder& recorder = session::FlightRecorder::Get();
    if (!watching || !recorder.Replaying()) return;
    const std::size_t at = recorder.ReplayedFrames();
    const std::size_t count = paused ? 1 : fast ? 2 : 1;
    for (std::size_t i = 0; i < count && at + i < record.frames.size(); ++i)
      times.push_back(record.frames[at + i].deltaTime);
  });
}

void WatchController::Start() {
  starting = false;
  session::GamePlayZone& z = SessionZone();
  kept = {z.enemyKillCounter, z.enemyPrefebCounter, z.sessionCoinCounter, z.timerCounter, z.bigEnemyKillCounter,
          z.sessionScore, z.completedLevel, z.completionReward, z.completionPaid,
          z.scoreText.get() ? z.scoreText.get()->text : std::string()};
  engine::PrefStore::Get().BeginScratch();
  // The flight's own settings, in the scratch run only.
  const session::FlightSetup& sky = record.setup;
  const config::ModeRules& rules = config::RulesOf(sky.mode);
  PrefsKey::SetInt(sky.plane, PrefsKey::SELECTED_PLANE_KEY);
  if (rules.goalKey) PrefsKey::SetInt(sky.goal, rules.goalKey);
  if (rules.levelKey) PrefsKey::SetInt(sky.level, rules.levelKey);
  config::PlayerSettings::SetRate(PrefsKey::STEERING_SENSITIVITY_KEY, sky.steeringPercent);
  config::PlayerSettings::SetRate(PrefsKey::KEY_TURN_RATE_KEY, sky.keyTurnPercent);
  // The record's frame times are the flight's own, paced already.
  PrefsKey::SetInt(100, PrefsKey::GENTLE_SPEED_KEY);
  config::GameData::Instance().currentGameMode = sky.mode;
  session::FlightRecorder& recorder = session::FlightRecorder::Get();
  recorder.RequestSky(sky.seed, sky.spawnPoint);
  recorder.RequestReplay(&record);
  if (from == From::Result) {
    Must(z.gameOverAndCompleteManager.get()).gameObject().SetActive(false);
  } else {
    // Behind the menu, the menu's own sky steps aside for the flight's.
    if (auto* backdrop = Must(z.mainMenuManager.get()).mZone()->bgIMG.get())
      backdrop->gameObject().SetActive(from != From::Attract);
    z.planeManager->gameObject().SetActive(false);
    z.challangeManager->gameObject().SetActive(false);
  }
  if (from == From::Attract) {
    engine::audio::Audio& audio = engine::audio::Audio::Get();
    soundBefore = audio.soundOn();
    audio.SetSoundOn(false);
    // Behind the menu the flight's own displays (score, coins, edge badges)
    // would show through where the menu's sky stepped aside.
    if (auto* hud = FlightDisplays(z)) hud->SetActive(false);
  }
  session::GamePlayManager& session = Session();
  session.isWatching = true;
  session.keepMenuUp = from == From::Attract;
  watching = true;
  session.OnPlayBtnClicked();
  ShowBar();
  engine::Log::Info(from == From::Result ? "Watching the last flight"
                    : from == From::Menu ? "Watching a kept flight"
                                         : "Attract mode: the best flight plays behind the menu");
}

void WatchController::StopAttract() {
  if (Attracting()) Finish(true);
}

void WatchController::OnFrame() {
  if (!watching) return;
  // The replay ends by itself, or through the pause panel's Home.
  if (!session::FlightRecorder::Get().Recording())
    Finish(from == From::Attract || !SessionZone().mainMenuManager->gameObject().activeSelf());
}

void WatchController::OnHidden() {
  if (watching || starting) Finish(false);
}

void WatchController::OnWatchPauseBtnClicked() {
  if (!watching) return;
  paused = !paused;
  if (paused)
    world().SetTimeScale(0.0f);
  else
    Session().ApplyPace();
  ShowBar();
}

void WatchController::OnWatchSpeedBtnClicked() {
  if (!watching) return;
  fast = !fast;
  ShowBar();
}

void WatchController::OnWatchLeaveBtnClicked() {
  if (watching) Finish(true);
}

void WatchController::Finish(bool toResult) {
  const bool wasWatching = watching;
  starting = watching = paused = fast = false;
  engine::FramePacer::Set(nullptr);
  if (!wasWatching) return;
  session::GamePlayManager& session = Session();
  session::GamePlayZone& z = SessionZone();
  session::FlightRecorder& recorder = session::FlightRecorder::Get();
  if (!recorder.Recording() && recorder.LastRecord() &&
      recorder.LastRecord()->result.ending != session::FlightEnding::Left) {
    watchedResult = recorder.LastRecord()->result;
    engine::Log::Info(*watchedResult == record.result ? "The replay ended as the flight did"
                                                      : "The replay ended differently from the flight");
  }
  // The replay's objects go as Leave takes them (a replay still flying ends
  // there, as a left flight); only then is the scratch run forgotten.
  if (toResult) session.LeaveFlight();
  session.isWatching = false;
  session.keepMenuUp = false;
  engine::PrefStore::Get().EndScratch();
  if (from == From::Result) {
    recorder.RestoreLast(record);
    config::GameData::Instance().currentGameMode = record.setup.mode;
  } else {
    // A flight watched from the menu was never the player's last one.
    if (lastBefore)
      recorder.RestoreLast(*lastBefore);
    else
      recorder.ForgetLast();
    lastBefore.reset();
    config::GameData::Instance().currentGameMode = modeBefore;
    if (auto* backdrop = Must(z.mainMenuManager.get()).mZone()->bgIMG.get()) backdrop->gameObject().SetActive(true);
    if (from == From::Attract) {
      engine::audio::Audio::Get().SetSoundOn(soundBefore);
      if (auto* hud = FlightDisplays(z)) hud->SetActive(true);
    }
  }
  z.enemyKillCounter = kept.kills;
  z.enemyPrefebCounter = kept.spawnPoint;
  z.sessionCoinCounter = kept.coins;
  z.timerCounter = kept.timer;
  z.bigEnemyKillCounter = kept.bigKills;
  z.sessionScore = kept.score;
  z.completedLevel = kept.level;
  z.completionReward = kept.reward;
  z.completionPaid = kept.paid;
  if (auto* score = z.scoreText.get()) score->text = kept.scoreText;
  // The balance shown in flight counted the replay's coins: it shows the
  // stored one again.
  if (auto* coins = z.coinText.get()) coins->text = std::to_string(PrefsKey::GetCoins() - z.completionPaid);
  if (auto* bar = barObj.get()) bar->SetActive(false);
  if (toResult && from == From::Result) {
    // The flight's result screen, as it was filled, comes back.
    z.mainMenuManager->gameObject().SetActive(false);
    Must(z.gameOverAndCompleteManager.get()).gameObject().SetActive(true);
  }
  engine::Log::Info("Stopped watching");
  if (auto then = std::move(afterwards); then && toResult && from == From::Menu) then();
}

void WatchController::ShowBar() {
  if (auto* bar = barObj.get()) bar->SetActive((watching || starting) && from != From::Attract);
  if (auto* text = pauseText.get()) text->text = paused ? "RESUME" : "PAUSE";
  if (auto* text = speedText.get()) text->text = fast ? "1x" : "2x";
}

}  // namespace menus
