#include "session/GamePlayManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/PortableMath.h"
#include "config/GameData.h"
#include "config/GameObjTags.h"
#include "config/ModeRules.h"
#include "config/PlayerSettings.h"
#include "config/PrefsKey.h"
#include "engine/Device.h"
#include "engine/Log.h"
#include "engine/MathUtil.h"
#include "engine/Physics2D.h"
#include "engine/Random.h"
#include "engine/SpriteRenderer.h"
#include "engine/World.h"
#include "framework/Saturating.h"
#include "menus/ChallangeManager.h"
#include "menus/GameOverAndCompleteManager.h"
#include "menus/MainMenuManager.h"
#include "menus/PlaneManager.h"
#include "session/BigEnemyController.h"
#include "session/CameraFollow.h"
#include "session/FeedbackEffects.h"
#include "session/MomentText.h"
#include "session/FlightRecorder.h"
#include "session/PlayerController.h"
#include "session/RocketEnemyController.h"
#include "session/RotationHandler.h"
#include "session/Sounds.h"

namespace session {

using config::GameConstants;
using config::GameData;
using config::GameObjTags;
using config::PrefsKey;
using Mode = config::GameConstants::GameMode;
using framework::SaturatingAdd;

namespace {

const char* TrueFalse(bool value) { return value ? "True" : "False"; }

constexpr float coinFadeSeconds = 0.5f;

// Objects with the tag that are not already on their way out.
std::vector<engine::GameObject*> Live(engine::World& world, std::string_view tag) {
  auto objects = world.FindGameObjectsWithTag(tag);
  std::erase_if(objects, [](engine::GameObject* object) { return object->IsRemoving(); });
  return objects;
}

// GameOver's two flags by what they do. A session that reached its goal
// leaves the plane in view (isHidePlayer is true); a crash takes it away.
constexpr bool planeStaysInView = true;
constexpr bool planeGone = false;
constexpr bool goalReached = true;
constexpr bool sessionFailed = false;

using config::ModeRules;
using config::RulesOf;

// What each mode counts in flight towards its goal: the countdown's seconds,
// red enemies, rocket kills, big enemies, or the free-play score.
struct ModeCount {
  Mode mode;
  int GamePlayZone::*count;
};

constexpr ModeCount modeCounts[] = {
    {Mode::Trail, &GamePlayZone::timerCounter},
    {Mode::Counter, &GamePlayZone::enemyKillCounter},
    {Mode::Waves, &GamePlayZone::enemyKillCounter},
    {Mode::Enemies, &GamePlayZone::bigEnemyKillCounter},
    {Mode::None, &GamePlayZone::sessionScore},
};

int& CountOf(GamePlayZone& z, Mode mode) {
  for (const auto& row : modeCounts)
    if (row.mode == mode) return z.*row.count;
  return z.sessionScore;
}

// The score text: "count/goal" in a challenge, the bare score in free play.
std::string ScoreText(GamePlayZone& z, const ModeRules& rules) {
  std::string text = std::to_string(CountOf(z, rules.mode));
  if (rules.goalKey) text += "/" + std::to_string(PrefsKey::GetInt(rules.goalKey));
  return text;
}

// A goal, once reached, completes its challenge there and then: the goal is
// raised for the next session, the reward paid and the
// level raised, all saved as one change, so that neither quitting nor a
// crash in the seconds before the result screen keeps one without the
// others. The result screen shows what was paid.
void CompleteChallenge(GamePlayZone& z, const ModeRules& rules) {
  PrefsKey::Transaction completion;
  z.completedLevel = PrefsKey::GetInt(rules.levelKey);
  z.completionReward = config::RewardAt(rules, z.completedLevel);
  PrefsKey::SetInt(SaturatingAdd(PrefsKey::GetInt(rules.goalKey), rules.goalStep), rules.goalKey);
  const int balance = PrefsKey::GetCoins();
  const int total = SaturatingAdd(balance, z.completionReward);
  z.completionPaid = total - balance;
  PrefsKey::SetCoins(total);
  PrefsKey::SetInt(SaturatingAdd(z.completedLevel, 1), rules.levelKey);
}

// What a coin picked up now is worth: one, or in free play with
// "coinDrops.scorePerValue" one more for every so many points the flight
// has scored, so a flight that lasts and kills pays better by the coin.
int CoinWorth(const GamePlayZone& z) {
  const config::CoinDropData& drops = GameData::Instance().coinDrops;
  if (drops.scorePerValue <= 0 || GameData::Instance().currentGameMode != Mode::None) return 1;
  return std::min(drops.maxValue, 1 + z.sessionScore / drops.scorePerValue);
}

// The kill counts towards a Counter or Waves goal; reaching it ends the
// session as complete, unless it has already ended.
bool CountKillTowardsGoal(GamePlayZone& z, const ModeRules& rules) {
  const int goal = PrefsKey::GetInt(rules.goalKey);
  int& count = CountOf(z, rules.mode);
  ++count;
  return count == goal;
}

}  // namespace

void GamePlayZone::VisitFields(framework::ZoneFieldVisitor& visitor) {
  visitor.Text("scoreText", scoreText.get());
  visitor.Text("coinText", coinText.get());
}

// ---- start-up and the session's life ----

void LaunchManager::OnStart() {
  world().KeepAcrossLoads(gameObject());
  engine::Log::SetEnabled(GameData::Instance().logEnabled);
  world().LoadScene(GameData::Instance().GAME_SCENE_NAME);
}

void GamePlayManager::OnStart() {
  engine::Device::Get().KeepScreenAwake(true);
  engine::Log::SetEnabled(GameData::Instance().logEnabled);
  SetPlayerEvent();
  Setdata();
  config::PlayerSettings::Apply(&world().input());
  HideAllScreens(/*isShowMenu=*/true);
  Sounds::Start();
}

void GamePlayManager::SetPlayerEvent() { mZone()->player->SetData(*this); }

void GamePlayManager::Setdata() {
  SetAndSaveCoinsData(/*isIncrement=*/false);
  SetNormalSpeed();
  StopRotateAndMovement();
  mZone()->player->IsShowParticle(false);
}

void GamePlayManager::HideAllScreens(bool isShowMenu) {
  GamePlayZone& z = *mZone();
  z.mainMenuManager->gameObject().SetActive(isShowMenu);
  z.planeManager->gameObject().SetActive(false);
  z.gameOverAndCompleteManager->gameObject().SetActive(false);
  z.challangeManager->gameObject().SetActive(false);
}

void GamePlayManager::OnPlayBtnClicked() { StartRoutine(OnPlay(), "OnPlay"); }

engine::Routine GamePlayManager::OnPlay() {
  GamePlayZone& z = *mZone();
  Sounds::PlayUi(Sounds::Play);
  z.rocketEnemyRoutine.Stop();
  // Whatever the last session's end left pending belongs to it: its result
  // step must not stop or cover this one, and its sweep is done now, so its
  // enemies do not fly on into this session.
  z.openMenuRoutine.Stop();
  z.bigEnemyRoutine.Stop();
  z.redEnemyRoutine.Stop();
  if (IsInvoking("DestroyAllEnemies")) {
    CancelInvoke("DestroyAllEnemies");
    DestroyAllEnemies();
  }
  z.isGameOver = false;
  threatRoutine.Stop();
  recycleRoutine.Stop();
  extraRockets = 0;
  z.sessionScore = 0;
  z.enemyKillCounter = 0;
  z.sessionCoinCounter = 0;
  z.completedLevel = z.completionReward = z.completionPaid = 0;
  z.bigEnemyKillCounter = 0;
  SetDefaultScoreData();
  DestroyAllCoins();
  z.backgroundHandler->transform().localPosition = {0, 0, 108};
  z.player->gameObject().SetActive(false);
  // The flight's own seed and a fresh start of what it reads; its record
  // begins with this frame.
  z.enemyPrefebCounter = FlightRecorder::Get().Begin(world(), z.enemyPrefebCounter);
  // Nothing of the last flight's motion carries into the first step.
  z.player->rigidbody2D->velocity = {0.0f, 0.0f};
  z.player->rigidbody2D->angularVelocity = 0.0f;
  co_await engine::NextFrame{};

  z.player->gameObject().SetActive(false);
  z.player->IsShowParticle(true);
  z.player->ResetTransform();
  // The bank of the last flight's last turn goes with it.
  z.player->animator->Rebind();
  z.player->chieldObj->transform().localRotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  z.backgroundHandler->ResetSteering();
  if (auto* view = world().FindComponent<CameraFollow>()) view->Snap();
  ChangePlaneAndBGUI();
  DestroyAllEnemySmokes();
  co_await engine::WaitSeconds{0.1f};

  // The last flight's objects are gone by now; the physics forgets them.
  world().physics().Rebuild();
  SetNormalSpeed();
  StartRotateAndMovement();
  GameData::Instance().isAssisted = false;
  ApplyPace();
  // The settings as stored now (they are read again for every flight).
  config::PlayerSettings::Apply(&world().input());
  switch (GameData::Instance().currentGameMode) {
    case Mode::Trail:
      z.timerRoutine.Stop();
      z.timerRoutine = StartRoutine(Timer(PrefsKey::GetInt(PrefsKey::TRIAL_TIME_KEY)), "Timer");
      [[fallthrough]];
    case Mode::Counter:
    case Mode::Waves:
    case Mode::None:
      GenerateRedEnemy();
      z.rocketEnemyRoutine =
          StartRoutine(InstantiateEnemyWithDelay(GameConstants::GetEarning(), 2.0f, /*inOnPlay=*/true),
                       "InstantiateEnemyWithDelay");
      threatRoutine = StartRoutine(RaiseThreat(), "RaiseThreat");
      recycleRoutine = StartRoutine(RecycleStragglers(), "RecycleStragglers");
      break;
    case Mode::Enemies:
      z.bigEnemyRoutine = StartRoutine(InstantiateBigEnemyWithDelay(), "InstantiateBigEnemyWithDelay");
      break;
  }
  z.player->gameObject().SetActive(false);
  co_await engine::WaitSeconds{0.1f};

  z.player->gameObject().SetActive(true);
  if (!keepMenuUp) z.mainMenuManager->gameObject().SetActive(false);
}

void GamePlayManager::ChangePlaneAndBGUI() {
  GamePlayZone& z = *mZone();
  GameData& data = GameData::Instance();
  auto bg = static_cast<std::size_t>(PrefsKey::GetInt(PrefsKey::SELECTED_BG_KEY));
  z.backgroundHandler->SetTexture(data.bgData.at(bg).gameTexture);
  auto plane = static_cast<std::size_t>(PrefsKey::GetInt(PrefsKey::SELECTED_PLANE_KEY));
  z.player->SetTexture(data.planeData.at(plane).gamePaneSprite);
  auto particle = static_cast<std::size_t>(PrefsKey::GetInt(PrefsKey::SELECTED_PARTICLE_KEY));
  z.player->SetParticleSystem(data.particleData.at(particle).particleColor);
}

void GamePlayManager::SetNormalSpeed() {
  GameData& data = GameData::Instance();
  data.rocketEnemyMoveSpeed = GameConstants::GetRocketEnemySpeed();
  data.redRocketEnemyMoveSpeed = GameConstants::GetRedRocketEnemySpeed();
  data.playerMoveSpeed = GameConstants::GetPlayerSpeed();
}

void GamePlayManager::SetSlowSpeed() {
  GameData& data = GameData::Instance();
  data.rocketEnemyMoveSpeed = GameConstants::SLOW_SPEED;
  data.redRocketEnemyMoveSpeed = GameConstants::SLOW_SPEED;
  data.playerMoveSpeed = GameConstants::SLOW_SPEED;
}

void GamePlayManager::StartRotateAndMovement() {
  GameData::Instance().isRotate = true;
  GameData::Instance().isMovement = true;
}

void GamePlayManager::StopRotateAndMovement() {
  GameData::Instance().isRotate = false;
  GameData::Instance().isMovement = false;
}

engine::Routine GamePlayManager::Timer(int startFrom) {
  GamePlayZone& z = *mZone();
  z.timerCounter = startFrom;
  for (;;) {
    SetScoreText(std::to_string(z.timerCounter));
    if (z.timerCounter >= 1 && z.timerCounter <= 3) Sounds::PlayUi(Sounds::Tick);
    if (z.timerCounter <= 0) break;
    --z.timerCounter;
    co_await engine::WaitSeconds{1.0f};
  }
  GameData::Instance().isRotate = false;
  // The countdown may outlast a crash by a frame: only a session still in
  // flight completes.
  if (!z.isGameOver) SetCoinLevelData();
  GameOver(planeStaysInView, goalReached);
  if (auto* moment = MomentText::Find(world())) moment->Show("SURVIVED");
}

void GamePlayManager::GameOver(bool isHidePlayer, bool isGameComplete) {
  GamePlayZone& z = *mZone();
  // A session ends once. A red enemy a slowed rocket destroys after a crash
  // still counts, but it cannot turn the crash into a completion, show the
  // crashed plane again or fill the result screen a second time.
  if (z.isGameOver) return;
  z.isGameOver = true;
  GameData::Instance().isRotate = false;
  z.rocketEnemyRoutine.Stop();
  engine::Log::Error("Game Over|", TrueFalse(isHidePlayer), "<", TrueFalse(isGameComplete));
  if (GameData::Instance().currentGameMode == Mode::Trail) z.timerRoutine.Stop();
  SetSlowSpeed();
  z.player->gameObject().SetActive(isHidePlayer);
  z.player->IsShowParticle(false);
  if (isGameComplete)
    Sounds::PlayBig(Sounds::Complete, 1.4f);
  else if (!isHidePlayer)
    Sounds::PlayBig(Sounds::Crash, 1.6f);
  if (!isHidePlayer && !isGameComplete)
    if (auto* feedback = FeedbackEffects::Find(world())) feedback->Crash(z.player->transform().position());
  FlightRecorder::Get().NoteGameOver(world(), z.player->transform());
  z.openMenuRoutine = StartRoutine(OpenMenuScene(isGameComplete), "OpenMenuScene");
  Invoke("DestroyAllEnemies", 2.0f, [this] { DestroyAllEnemies(); });
}

engine::Routine GamePlayManager::OpenMenuScene(bool isComplete) {
  co_await engine::WaitSeconds{3.0f};
  GamePlayZone& z = *mZone();
  GameData::Instance().isMovement = false;
  ApplyPace();
  FlightRecorder::Get().End(world(), {.score = z.sessionScore,
                                      .kills = z.enemyKillCounter + z.bigEnemyKillCounter,
                                      .coins = z.sessionCoinCounter,
                                      .ending = isComplete ? FlightEnding::Completed : FlightEnding::Crashed});
  if (isWatching) co_return;
  z.gameOverAndCompleteManager->SetData(isComplete, z.sessionCoinCounter, z.sessionScore);
}

void GamePlayManager::LeaveFlight() {
  GamePlayZone& z = *mZone();
  StopAllRoutines();
  CancelInvoke("DestroyAllEnemies");
  FlightRecorder& recorder = FlightRecorder::Get();
  if (recorder.Recording()) {
    recorder.NoteGameOver(world(), z.player->transform());
    recorder.End(world(), {.score = z.sessionScore,
                           .kills = z.enemyKillCounter + z.bigEnemyKillCounter,
                           .coins = z.sessionCoinCounter,
                           .ending = FlightEnding::Left});
  }
  StopRotateAndMovement();
  SetNormalSpeed();
  ApplyPace();
  for (std::string_view tag : {GameObjTags::ROCKET_ENEMY, GameObjTags::BIG_ENEMY, GameObjTags::COIN_TAG,
                               GameObjTags::ENEMY_SMOKE, GameObjTags::RED_ROCKET_ENEMY, GameObjTags::RED_ENEMY})
    for (engine::GameObject* object : world().FindGameObjectsWithTag(tag)) world().Destroy(*object);
  z.player->gameObject().SetActive(false);
  z.player->IsShowParticle(false);
  HideAllScreens(true);
  engine::Log::Info("Left the flight for the main menu");
}

void GamePlayManager::ApplyPace() {
  GameData& data = GameData::Instance();
  const float pace = data.isMovement ? config::PlayerSettings::Pace() : 1.0f;
  if (pace < 1.0f) data.isAssisted = true;
  world().SetTimeScale(pace);
}

void GamePlayManager::VivrateDevice() {
  if (PrefsKey::GetInt(PrefsKey::VIBRATE_KEY) == 1) engine::Device::Get().Vibrate();
}

// ---- spawning ----

bool GamePlayManager::CanInstentiateEnemy() {
  world().FindGameObjectsWithTag(GameObjTags::ROCKET_ENEMY, liveRockets);
  auto live = static_cast<int>(liveRockets.size());
  return GameConstants::GetEarning() + extraRockets >= live;
}

glm::vec3 GamePlayManager::RocketSpawnPosition(int index) {
  GamePlayZone& z = *mZone();
  const config::RocketSpawnData& spawns = GameData::Instance().rocketSpawns;
  bool own = !spawns.points.empty();
  std::size_t count = own ? spawns.points.size() : z.smallEnemySpwan.size();
  auto at = static_cast<std::size_t>(index) % count;
  // Own points keep the scene's depth for rockets.
  glm::vec3 point = z.smallEnemySpwan.at(own ? 0 : at)->position();
  if (!own && spawns.distanceScale == 1.0f && !spawns.turnWithPlane) return point;
  // The scene's points are laid out for a plane flying up the screen; taken
  // as offsets from the plane, they are scaled and turned to its heading.
  engine::Transform& plane = z.player->transform();
  glm::vec2 from(plane.position());
  glm::vec2 offset = (own ? spawns.points[at] : glm::vec2(point) - from) * spawns.distanceScale;
  if (spawns.turnWithPlane) {
    glm::vec3 up = plane.up();
    glm::vec2 nose = glm::length(glm::vec2(up)) > 1e-4f ? glm::normalize(glm::vec2(up)) : glm::vec2(0.0f, 1.0f);
    glm::vec2 side(nose.y, -nose.x);  // to the right of the nose
    offset = side * offset.x + nose * offset.y;
  }
  return {from.x + offset.x, from.y + offset.y, point.z};
}

void GamePlayManager::SpawnOneRocket() {
  GamePlayZone& z = *mZone();
  const auto& own = GameData::Instance().rocketSpawns.points;
  auto points = static_cast<int>(own.empty() ? z.smallEnemySpwan.size() : own.size());
  if (z.enemyPrefebCounter >= points) z.enemyPrefebCounter = 0;
  SpawnRocketAt(z.enemyPrefebCounter);
  ++z.enemyPrefebCounter;
}

void GamePlayManager::SpawnRocketAt(int index) { LaunchRocketFrom(RocketSpawnPosition(index)); }

void GamePlayManager::LaunchRocketFrom(const glm::vec3& at) {
  GamePlayZone& z = *mZone();
  engine::GameObject& rocket = world().Instantiate(z.rocketEnemyTemplate, at);
  if (GameData::Instance().rocketSpawns.facePlane) {
    glm::vec3 to = z.player->transform().position() - at;
    rocket.transform().SetRotation(engine::RotationZ(engine::portable::Atan2(to.x, to.y) * -engine::Rad2Deg));
  }
  Sounds::PlayAt(Sounds::Launch, at);
  rocket.name = "Rocket_Enemy";
  rocket.tag = GameObjTags::ROCKET_ENEMY;
  if (auto* controller = rocket.GetComponent<RocketEnemyController>())
    controller->StartMovement(z.player->transform(), this, /*isDisableCollider=*/false,
                              /*isBlueRocketEnemy=*/false, /*canGenerateRedEnemy=*/false);
}

engine::Routine GamePlayManager::InstantiateEnemyWithDelay(int length, float delay, bool inOnPlay) {
  if (!CanInstentiateEnemy()) co_return;
  // Whatever the delay asked for, the first wait is 1.5 s.
  if (delay != 0.0f) co_await engine::WaitSeconds{1.5f};
  if (inOnPlay) {
    if (GameData::Instance().isRotate) SpawnOneRocket();
    co_await engine::WaitSeconds{0.5f};
    ++mZone()->enemyPrefebCounter;
  }
  for (int i = 0; i < length; ++i) {
    if (GameData::Instance().isRotate && CanInstentiateEnemy()) SpawnOneRocket();
    co_await engine::WaitSeconds{engine::Random::Range(delay, delay * delay)};
  }
}

void GamePlayManager::InstantiateEnemy(int length) {
  if (CanInstentiateEnemy())
    StartRoutine(InstantiateEnemyWithDelay(length, 0.0f, /*inOnPlay=*/false), "InstantiateEnemyWithDelay");
}

engine::Routine GamePlayManager::RaiseThreat() {
  // Trail may grow a threat of its own over its short countdown, launched
  // ahead of the nose: a plane that holds a line meets it head on, one that
  // watches turns across it. Free play may grow one of its own too, for a
  // flight that has no goal to end it: the longer a plane lives, the more
  // rockets are in the air.
  const GameData& setup = GameData::Instance();
  const bool trail = setup.currentGameMode == Mode::Trail && setup.trailThreat.stepSeconds > 0.0f;
  const bool free = setup.currentGameMode == Mode::None && setup.freePlayThreat.stepSeconds > 0.0f;
  const config::RisingThreatData& threat = trail ? setup.trailThreat : free ? setup.freePlayThreat : setup.risingThreat;
  if (threat.stepSeconds <= 0.0f) co_return;
  for (int step = 1;; ++step) {
    co_await engine::WaitSeconds{threat.stepSeconds};
    GameData& data = GameData::Instance();
    if (!data.isRotate) co_return;
    extraRockets = std::min(threat.maxExtraRockets, step * threat.rocketsPerStep);
    float gain = std::min(threat.maxSpeedGain, static_cast<float>(step) * threat.speedPerStep);
    data.rocketEnemyMoveSpeed = GameConstants::GetRocketEnemySpeed() * (1.0f + gain);
    // The new room is filled at once; kills and coins keep it filled.
    if (!CanInstentiateEnemy()) continue;
    if ((trail || free) && threat.launchAhead > 0.0f) {
      const engine::Transform& plane = mZone()->player->transform();
      const glm::vec3 nose = plane.up();
      const glm::vec3 from = RocketSpawnPosition(0);
      const glm::vec2 ahead = glm::length(glm::vec2(nose)) > 1e-4f ? glm::normalize(glm::vec2(nose)) : glm::vec2(0, 1);
      const glm::vec2 at = glm::vec2(plane.position()) + ahead * threat.launchAhead;
      LaunchRocketFrom({at.x, at.y, from.z});
    } else if (trail) {
      SpawnRocketAt(0);
    } else
      SpawnOneRocket();
  }
}

engine::Routine GamePlayManager::RecycleStragglers() {
  const float limit = GameData::Instance().rocketSpawns.recycleSeconds;
  stragglers.clear();
  if (limit <= 0.0f) co_return;
  // Out of sight: beyond the screen's reach from the plane at the centre.
  constexpr float outOfSight = 10.0f;
  constexpr float step = 1.0f;
  for (;;) {
    co_await engine::WaitSeconds{step};
    if (!GameData::Instance().isRotate) co_return;
    GamePlayZone& z = *mZone();
    const engine::Transform& plane = z.player->transform();
    const glm::vec2 from(plane.position());
    const glm::vec2 nose(plane.up());
    std::erase_if(stragglers, [](const Straggler& s) { return !s.rocket; });
    world().FindGameObjectsWithTag(GameObjTags::ROCKET_ENEMY, stragglerScan);
    for (engine::GameObject* rocket : stragglerScan) {
      auto known = std::find_if(stragglers.begin(), stragglers.end(),
                                [rocket](const Straggler& s) { return s.rocket.get() == rocket; });
      if (known == stragglers.end()) known = stragglers.insert(stragglers.end(), Straggler{rocket});
      const glm::vec2 offset = glm::vec2(rocket->transform().position()) - from;
      const float distance = glm::length(offset);
      const bool fallingBack = glm::dot(offset, nose) < 0.0f && distance > outOfSight && distance > known->distance;
      known->trailing = fallingBack ? known->trailing + step : 0.0f;
      known->distance = distance;
      if (known->trailing < limit) continue;
      // Quietly, with no kill and no coin: it comes back ahead of the nose.
      world().Destroy(*rocket);
      known->rocket = {};
      SpawnRocketAt(0);
    }
  }
}

void GamePlayManager::GenerateRedEnemy() {
  GamePlayZone& z = *mZone();
  z.redEnemyRoutine.Stop();
  z.redEnemyRoutine = StartRoutine(InstantiateRedEnemyWithDelay(), "InstantiateRedEnemyWithDelay");
}

engine::Routine GamePlayManager::InstantiateRedEnemyWithDelay() {
  co_await engine::WaitSeconds{GameConstants::RED_ROCKET_ENEMY_INIT_TIME};
  // Counter may launch a few red rockets more than its goal, so that one
  // that gets away does not lose the level.
  const int spare = GameData::Instance().currentGameMode == Mode::Counter
                        ? std::max(0, GameData::Instance().counterRules.spareRedRockets)
                        : 0;
  const int total = SaturatingAdd(PrefsKey::GetInt(PrefsKey::COUNTER_KEY), spare);
  for (int i = 0; i < total; ++i) {
    // Once play is off the remaining passes would spawn nothing and wait
    // for nothing, all in this frame: a large stored goal would make that
    // frame as long as the goal, so they are skipped together.
    if (!GameData::Instance().isRotate) break;
    GamePlayZone& z = *mZone();
    glm::vec3 at = z.smallEnemySpwan.at(2)->position();
    engine::GameObject& rocket = world().Instantiate(z.redRocketEnemyTemplate, at);
    Sounds::PlayAt(Sounds::Launch, at);
    rocket.name = "Red_Rocket_Enemy";
    rocket.tag = GameObjTags::RED_ROCKET_ENEMY;
    // Only in the Counter challenge does a red rocket leave red mines behind.
    const bool leavesMines = GameData::Instance().currentGameMode == Mode::Counter;
    if (auto* controller = rocket.GetComponent<RocketEnemyController>())
      controller->StartMovement(z.player->transform(), this, /*isDisableCollider=*/false,
                                /*isBlueRocketEnemy=*/true, /*canGenerateRedEnemy=*/leavesMines);
    co_await engine::WaitSeconds{GameConstants::RED_ROCKET_ENEMY_INIT_TIME};
  }
}

engine::Routine GamePlayManager::InstantiateBigEnemyWithDelay() {
  for (int i = 0; i < PrefsKey::GetInt(PrefsKey::ENEMIES_KEY); ++i) {
    while (static_cast<int>(Live(world(), GameObjTags::BIG_ENEMY).size()) >= maxLiveBigEnemies) {
      if (!GameData::Instance().isRotate) co_return;
      co_await engine::NextFrame{};
    }
    GamePlayZone& z = *mZone();
    glm::vec3 a = z.bigEnemirsTransform.at(0)->position();
    glm::vec3 b = z.bigEnemirsTransform.at(1)->position();
    float x = engine::Random::Range(a.x, b.x);
    float y = engine::Random::Range(a.y - 3.0f, a.y + 3.0f);
    const config::BigEnemySpawnData& spawns = GameData::Instance().bigEnemySpawns;
    if (spawns.distance > 0.0f) {
      glm::vec2 at = BigEnemyPlaceAhead(static_cast<int>(Live(world(), GameObjTags::BIG_ENEMY).size()));
      x = at.x;
      y = at.y;
    }
    engine::GameObject& enemy = world().Instantiate(z.bigEnemyTemplate, {x, y, 0.0f});
    enemy.name = "Big_Enemy";
    enemy.tag = GameObjTags::BIG_ENEMY;
    if (auto* controller = enemy.GetComponent<BigEnemyController>()) {
      controller->SetData(*z.player, *this);
      if (spawns.holdPosition && controller->point) controller->point->transform().SetPosition({x, y, 0.0f});
    }
    co_await engine::NextFrame{};
  }
}

void GamePlayManager::DestroyAllEnemies() {
  VivrateDevice();
  auto rockets = world().FindGameObjectsWithTag(GameObjTags::ROCKET_ENEMY);
  auto redRockets = world().FindGameObjectsWithTag(GameObjTags::RED_ROCKET_ENEMY);
  auto bigEnemies = world().FindGameObjectsWithTag(GameObjTags::BIG_ENEMY);
  auto redEnemies = world().FindGameObjectsWithTag(GameObjTags::RED_ENEMY);
  for (const auto* list : {&rockets, &redRockets})
    for (engine::GameObject* rocket : *list)
      if (auto* controller = rocket->GetComponent<RocketEnemyController>())
        controller->DestroySelf(/*canDestroyCloud=*/false);
  for (engine::GameObject* enemy : bigEnemies)
    if (auto* controller = enemy->GetComponent<BigEnemyController>()) controller->DestroySelf();
  for (engine::GameObject* red : redEnemies) world().Destroy(*red);
  DestroyAllCoins();
}

void GamePlayManager::DestroyAllCoins() {
  for (engine::GameObject* coin : world().FindGameObjectsWithTag(GameObjTags::COIN_TAG)) world().Destroy(*coin);
  for (const auto& coin : fadingCoins)
    if (engine::GameObject* object = coin.get()) world().Destroy(*object);
  fadingCoins.clear();
}

void GamePlayManager::DropCoin(const glm::vec3& at) {
  engine::GameObject& dropped = world().Instantiate(mZone()->coinTemplate, at);
  if (const float life = GameData::Instance().coinDrops.lifeSeconds; life > 0.0f)
    StartRoutine(ExpireCoin(dropped, life), "ExpireCoin");
  auto coins = Live(world(), GameObjTags::COIN_TAG);
  for (std::size_t i = 0; i + static_cast<std::size_t>(maxLiveCoins) < coins.size(); ++i) {
    // Untagged, the fading coin can no longer be picked up or counted.
    engine::GameObject& oldest = *coins[i];
    oldest.tag.clear();
    std::erase_if(fadingCoins, [](const engine::Ref<engine::GameObject>& coin) { return !coin; });
    fadingCoins.emplace_back(oldest);
    StartRoutine(FadeCoin(oldest), "FadeCoin");
  }
}

engine::Routine GamePlayManager::ExpireCoin(engine::GameObject& coin, float life) {
  engine::Ref<engine::GameObject> dropped(coin);
  co_await engine::WaitSeconds{life};
  // Taken, faded for room, or cleared with the session: nothing to do.
  if (!dropped || dropped->tag != GameObjTags::COIN_TAG) co_return;
  dropped->tag.clear();
  std::erase_if(fadingCoins, [](const engine::Ref<engine::GameObject>& c) { return !c; });
  fadingCoins.emplace_back(*dropped);
  StartRoutine(FadeCoin(*dropped), "FadeCoin");
}

engine::Routine GamePlayManager::FadeCoin(engine::GameObject& coin) {
  engine::Ref<engine::GameObject> fading(coin);
  engine::Ref<engine::SpriteRenderer> renderer(coin.GetComponent<engine::SpriteRenderer>());
  const float alpha = renderer ? renderer->color.a : 1.0f;
  for (float t = 0.0f; t < coinFadeSeconds; t += world().time().deltaTime) {
    if (!fading) co_return;
    if (renderer) renderer->color.a = alpha * (1.0f - t / coinFadeSeconds);
    co_await engine::NextFrame{};
  }
  if (fading) world().Destroy(*fading);
}

void GamePlayManager::DestroyAllEnemySmokes() {
  for (engine::GameObject* smoke : world().FindGameObjectsWithTag(GameObjTags::ENEMY_SMOKE)) world().Destroy(*smoke);
}

// ---- scoring ----

glm::vec2 GamePlayManager::BigEnemyPlaceAhead(int already, bool onCourse) {
  // Ahead of the plane, where the player will find it, each one beyond
  // those already there.
  const config::BigEnemySpawnData& spawns = GameData::Instance().bigEnemySpawns;
  engine::Transform& plane = mZone()->player->transform();
  glm::vec2 nose = glm::normalize(glm::vec2(plane.up()));
  glm::vec2 side(nose.y, -nose.x);
  float distance = spawns.distance > 0.0f ? spawns.distance : 13.0f;
  // Two draws, in statements of their own: within one expression each
  // compiler may make them in its own order, and the builds would part.
  const float sideSign = engine::Random::RangeInclusive(0, 1) == 0 ? -1.0f : 1.0f;
  const float offset = engine::Random::Range(spawns.clearance, std::max(spawns.clearance, spawns.spread));
  return glm::vec2(plane.position()) + nose * (distance + 4.0f * static_cast<float>(already)) +
         side * sideSign * (onCourse ? 0.0f : offset);
}

void GamePlayManager::SetScoreText(const std::string& text) {
  if (auto* score = mZone()->scoreText.get()) score->text = text;
}

void GamePlayManager::OnRocketEnemyDestroyed(engine::Transform& trans, bool canInstentiateCoin, bool isRedEnemy) {
  (void)isRedEnemy;
  if (!GameData::Instance().isRotate) return;
  GamePlayZone& z = *mZone();
  SetNoneScoreData(/*isIncrement=*/true);
  if (GameData::Instance().currentGameMode == Mode::Waves) SetAndCheckWaveScore();
  Mode mode = GameData::Instance().currentGameMode;
  if (mode == Mode::None || mode == Mode::Waves)
    if (auto* feedback = FeedbackEffects::Find(world())) feedback->KillPop(trans.position());
  if (z.isCoinAccept) {
    z.isCoinAccept = false;
    if (canInstentiateCoin) {
      DropCoin(trans.position());
      Sounds::PlayAt(Sounds::CoinDrop, trans.position());
    }
    Invoke("EnableIsCoinAccept", 0.3f, [this] { EnableIsCoinAccept(); });
  }
  if (GameData::Instance().currentGameMode != Mode::Enemies) InstantiateEnemy(1);
}

void GamePlayManager::OnRedEnemyDestroyed(bool isGameOver) {
  if (isGameOver) {
    GameOver(planeGone, sessionFailed);
    return;
  }
  SetNoneScoreData(/*isIncrement=*/true);
  if (GameData::Instance().currentGameMode == Mode::Counter) SetAndCheckCounterScore();
}

void GamePlayManager::OnBigEnemyDestroyed(BigEnemyController& bigEnemyController, bool canInstentiateCoins) {
  if (!GameData::Instance().isRotate) return;
  if (!canInstentiateCoins) {
    GameOver(planeGone, sessionFailed);
    return;
  }
  GamePlayZone& z = *mZone();
  ++z.bigEnemyKillCounter;
  for (auto& point : bigEnemyController.enemyTransforms) DropCoin(point->position());
  Sounds::PlayAt(Sounds::CoinDrop, bigEnemyController.transform().position());
  SetAndCheckBigEnemyScore();
}

void GamePlayManager::OnPlayerDestroyed(bool isShowPlayer) {
  if (!GameData::Instance().isRotate) return;
  VivrateDevice();
  GameOver(isShowPlayer, sessionFailed);
}

void GamePlayManager::OnCoinReceived() {
  Sounds::PlayAt(Sounds::Coin, mZone()->player->transform().position());
  if (auto* feedback = FeedbackEffects::Find(world()))
    feedback->CoinPicked(mZone()->player->transform().position(), CoinWorth(*mZone()));
  SetAndSaveCoinsData(/*isIncrement=*/true);
  if (GameData::Instance().currentGameMode != Mode::Enemies)
    StartRoutine(InstantiateEnemyWithDelay(1, 0.1f, /*inOnPlay=*/false), "InstantiateEnemyWithDelay");
}

void GamePlayManager::SetNoneScoreData(bool isIncrement) {
  if (!isIncrement || GameData::Instance().currentGameMode != Mode::None) return;
  GamePlayZone& z = *mZone();
  z.enemyKillCounter = SaturatingAdd(z.enemyKillCounter, 1);
  z.sessionScore = SaturatingAdd(z.sessionScore, 1);
  SetScoreText(std::to_string(z.sessionScore));
}

void GamePlayManager::SetAndCheckCounterScore() { SetAndCheckKillGoal(Mode::Counter); }

void GamePlayManager::SetAndCheckWaveScore() { SetAndCheckKillGoal(Mode::Waves); }

void GamePlayManager::SetAndCheckKillGoal(Mode mode) {
  const ModeRules& rules = RulesOf(mode);
  GamePlayZone& z = *mZone();
  const bool reached = CountKillTowardsGoal(z, rules);
  SetScoreText(ScoreText(z, rules));
  if (reached && !z.isGameOver) {
    SetCoinLevelData();
    GameOver(planeStaysInView, goalReached);
  }
}

void GamePlayManager::SetAndCheckBigEnemyScore() {
  const ModeRules& rules = RulesOf(Mode::Enemies);
  GamePlayZone& z = *mZone();
  SetScoreText(ScoreText(z, rules));
  if (z.bigEnemyKillCounter == PrefsKey::GetInt(rules.goalKey) && !z.isGameOver) {
    SetCoinLevelData();
    VivrateDevice();
    GameOver(planeStaysInView, goalReached);
  }
}

void GamePlayManager::SetDefaultScoreData() {
  GamePlayZone& z = *mZone();
  SetScoreText(ScoreText(z, RulesOf(GameData::Instance().currentGameMode)));
  if (auto* coins = z.coinText.get()) coins->text = std::to_string(PrefsKey::GetCoins());
}

void GamePlayManager::SetAndSaveCoinsData(bool isIncrement) {
  GamePlayZone& z = *mZone();
  int balance = PrefsKey::GetCoins();
  if (isIncrement) {
    const int worth = CoinWorth(z);
    balance = SaturatingAdd(PrefsKey::GetCoins(), worth);
    z.sessionCoinCounter = SaturatingAdd(z.sessionCoinCounter, worth);
  }
  PrefsKey::SetCoins(balance);
  // A completed challenge's reward is already saved, but the counter counts
  // it in only with the result screen.
  if (auto* coins = z.coinText.get()) coins->text = std::to_string(balance - z.completionPaid);
}

void GamePlayManager::EnableIsCoinAccept() { mZone()->isCoinAccept = true; }

void GamePlayManager::SetCoinLevelData() {
  const ModeRules& rules = RulesOf(GameData::Instance().currentGameMode);
  if (rules.levelKey) CompleteChallenge(*mZone(), rules);
}

}  // namespace session
