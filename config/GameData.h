#pragma once
// The configuration asset and the session's live blackboard: the game scene's
// name, the logging switch, the run flags and current speeds, the current
// mode, and the three catalogues. Loaded from assets/GameData.json; never saved.

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "config/GameConstants.h"
#include "engine/Color.h"
#include "engine/Resources.h"
#include "framework/BData.h"

namespace config {

// One plane of the hangar.
struct PlaneData {
  std::string name;               // shown in the hangar
  engine::Sprite selectPaneSprite;
  engine::Sprite gamePaneSprite;
  float playerSpeed = 0.0f;
  float enemySpeed = 0.0f;
  float redEnemySpeed = 0.0f;
  int earning = 0;
  int points = 0;
  bool isLock = true;
  bool isShowNotification = false;
};

// One background or one trail colour of the hangar.
struct BGAndParticleData {
  std::string name;
  engine::Sprite selectSprite;
  engine::Texture gameTexture;
  int points = 0;
  bool isLock = true;
  engine::Color particleColor;
};

class GameData final : public framework::BData<GameData> {
 public:
  static constexpr const char* TypeName = "GameData";

  std::string GAME_SCENE_NAME = "Game";
  bool logEnabled = true;
  bool isRotate = false;
  bool isMovement = false;
  float playerMoveSpeed = 0.1f;
  float playerRotationSpeed = 5.0f;
  float rocketEnemyMoveSpeed = 0.1f;
  float redRocketEnemyMoveSpeed = 0.1f;
  GameConstants::GameMode currentGameMode = GameConstants::GameMode::None;
  std::vector<PlaneData> planeData;
  std::vector<BGAndParticleData> bgData;
  std::vector<BGAndParticleData> particleData;

  std::string getResrcPath() const override;
  void FromJson(const nlohmann::json& json);

  // What a game that cannot run without it lacks ("no planes in planeData"),
  // or empty when the catalogues are usable.
  std::string MissingCatalogue() const;
};

}  // namespace config
