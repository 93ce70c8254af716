#pragma once
// Fixed tuning constants, the session modes, and the four lookups that read
// the selected plane's values (the selection is read from the store each call).

#include <optional>
#include <string>

namespace config {

class GameConstants final {
 public:
  enum class GameMode : int { Trail = 0, Counter = 1, Waves = 2, Enemies = 3, None = 4 };

  static constexpr float SLOW_SPEED = 0.3f;
  static constexpr float BIG_ENEMY_DISTANCE = 250.0f;
  static constexpr float QUEST_MOVE_SPEED = 10.1f;
  static constexpr float ENEMY_CLOUD_DESTROY_TIME = 6.0f;
  static constexpr float RED_ROCKET_ENEMY_INIT_TIME = 7.0f;

  // Each throws std::out_of_range when the selected plane is not in the catalogue.
  static float GetPlayerSpeed();
  static float GetRocketEnemySpeed();
  static float GetRedRocketEnemySpeed();
  static int GetEarning();
  // How fast the selected plane follows the finger: the game's rotation
  // speed times the plane's own turn from "planeHandling".
  static float GetPlayerTurnFactor();
  // How hard the rockets chasing the selected plane turn, against
  // "rocketPace"'s turn: the plane's own rocket turn from "planeHandling".
  static float GetRocketTurnFactor();

  static const char* ModeName(GameMode mode);
  static std::optional<GameMode> ModeFromName(const std::string& name);
};

}  // namespace config
