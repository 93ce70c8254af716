#pragma once
// The tags by which scene objects are found and told apart on contact.
// Compared as exact, case-sensitive strings.

#include <string>

namespace config {

class GameObjTags final {
 public:
  static constexpr const char* PLAYER_TAG = "player";
  static constexpr const char* ROCKET_ENEMY = "rocket_enemy";
  static constexpr const char* BIG_ENEMY = "big_enemy";
  static constexpr const char* COIN_TAG = "coin";
  static constexpr const char* ENEMY_QUEST = "enemy_quest";
  static constexpr const char* ENEMY_SMOKE = "enemy_smoke";
  static inline const std::string RED_ENEMY = "red_enemy";
  static inline const std::string RED_ROCKET_ENEMY = "red_rocket_enemy";
};

}  // namespace config
