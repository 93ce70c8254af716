#pragma once
// The session controller of the game scene: start-up, a session's life from
// the tap to the result screen, the spawning schedule, and the scoring of
// what the actors report.

#include <vector>

#include "config/GameConstants.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "framework/BManager.h"
#include "session/GamePlayZone.h"
#include "session/IGameEvents.h"

namespace session {

class GamePlayManager final : public framework::BManager<GamePlayManager>, public IGameEvents {
 public:
  // A stored goal may be as large as a player makes it, but what it puts on
  // the field at once is bounded: beyond this many live big enemies the next
  // waits until one is destroyed, so the goal stays reachable and a frame's
  // work stays small.
  static constexpr int maxLiveBigEnemies = 12;
  // Coins nobody picks up would otherwise pile up for as long as a session
  // lasts: past this many the oldest fades away.
  static constexpr int maxLiveCoins = 20;

  GamePlayZone* mZone() { return zone.Get(*this); }

  // A replay watched from the result screen is flying: its end fills no
  // result screen of its own (the watch controller goes back to the one of
  // the flight it replayed).
  bool isWatching = false;
  // A replay played behind the main menu (attract mode) leaves it up.
  bool keepMenuUp = false;

  void OnStart() override;

  // Lifecycle.
  void OnPlayBtnClicked();
  engine::Routine OnPlay();
  void SetPlayerEvent();
  void Setdata();
  void HideAllScreens(bool isShowMenu);
  void ChangePlaneAndBGUI();
  void SetNormalSpeed();
  void SetSlowSpeed();
  void StartRotateAndMovement();
  void StopRotateAndMovement();
  engine::Routine Timer(int startFrom);
  void GameOver(bool isHidePlayer, bool isGameComplete);
  engine::Routine OpenMenuScene(bool isComplete);
  void VivrateDevice();
  // Home from the pause panel: the flight ends as a crash would end it for
  // the menus, with no result screen, no reward and no best score. Coins
  // already picked up stay banked (each was saved as it was picked up); the
  // session's counters keep their values until the next Play zeroes them.
  void LeaveFlight();
  // The gentler speed: the game clock runs at its pace while a flight
  // moves, and at the usual pace otherwise; a flight that runs slower even
  // for a moment is marked as assisted (GameData::isAssisted).
  void ApplyPace();

  // Spawning.
  bool CanInstentiateEnemy();
  void InstantiateEnemy(int length);
  engine::Routine InstantiateEnemyWithDelay(int length, float delay, bool inOnPlay);
  void GenerateRedEnemy();
  // A place for a big enemy ahead of the plane's nose, beyond `already`
  // others (the game data's big enemy spawns); with `onCourse`, right on
  // the line the plane flies rather than to one side of it.
  glm::vec2 BigEnemyPlaceAhead(int already, bool onCourse = false);
  engine::Routine InstantiateRedEnemyWithDelay();
  engine::Routine InstantiateBigEnemyWithDelay();
  void DestroyAllEnemies();
  void DestroyAllCoins();
  void DestroyAllEnemySmokes();
  // The rising threat of a flight (an addition to the design, off unless the
  // asset asks for it): more rockets allowed, and faster, step by step.
  engine::Routine RaiseThreat();

  // Scoring.
  void OnRocketEnemyDestroyed(engine::Transform& trans, bool canInstentiateCoin, bool isRedEnemy) override;
  void OnRedEnemyDestroyed(bool isGameOver) override;
  void OnBigEnemyDestroyed(BigEnemyController& bigEnemyController, bool canInstentiateCoins) override;
  void OnPlayerDestroyed(bool isShowPlayer) override;
  void OnCoinReceived() override;
  void SetNoneScoreData(bool isIncrement);
  void SetAndCheckCounterScore();
  void SetAndCheckWaveScore();
  void SetAndCheckBigEnemyScore();
  void SetDefaultScoreData();
  void SetAndSaveCoinsData(bool isIncrement);
  void EnableIsCoinAccept();
  void SetCoinLevelData();

 private:
  void SpawnOneRocket();
  void DropCoin(const glm::vec3& at);
  engine::Routine FadeCoin(engine::GameObject& coin);
  engine::Routine ExpireCoin(engine::GameObject& coin, float life);
  glm::vec3 RocketSpawnPosition(int index);
  void SetAndCheckKillGoal(config::GameConstants::GameMode mode);
  void SetScoreText(const std::string& text);
  framework::ZoneCache<GamePlayZone> zone;
  std::vector<engine::Ref<engine::GameObject>> fadingCoins;
  // Rockets allowed over `earning` by the rising threat, this flight.
  int extraRockets = 0;
  engine::RoutineHandle threatRoutine;
  // Rockets trailing out of sight behind the plane: how long each has
  // fallen back, for `rocketSpawns.recycleSeconds`.
  struct Straggler {
    engine::Ref<engine::GameObject> rocket;
    float distance = 0.0f;
    float trailing = 0.0f;
  };
  std::vector<Straggler> stragglers;
  std::vector<engine::GameObject*> stragglerScan;  // kept between looks
  engine::RoutineHandle recycleRoutine;
  engine::Routine RecycleStragglers();
  void SpawnRocketAt(int index);
  // A rocket launched from a point, facing the plane if the game data asks.
  void LaunchRocketFrom(const glm::vec3& at);
  // One red rocket from its spawn point, riding after the plane.
  void LaunchRedRocket();
  // The live rockets, counted into a vector kept between calls: each big
  // enemy asks every frame whether it may launch.
  std::vector<engine::GameObject*> liveRockets;
};

// The loader scene's start-up: keeps itself alive, switches logging, and
// loads the game scene once.
class LaunchManager final : public framework::BManager<LaunchManager> {
 public:
  void OnStart() override;
};

}  // namespace session
