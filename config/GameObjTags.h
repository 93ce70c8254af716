#pragma once
// The tags by which scene objects are found and told apart on contact.
// Compared as exact, case-sensitive strings; every one is a constant known
// at compile time, looked up and compared without a copy.

#include <string_view>

namespace config {

class GameObjTags final {
 public:
  static constexpr std::string_view PLAYER_TAG = "player";
  static constexpr std::string_view ROCKET_ENEMY = "rocket_enemy";
  static constexpr std::string_view BIG_ENEMY = "big_enemy";
  static constexpr std::string_view COIN_TAG = "coin";
  static constexpr std::string_view ENEMY_QUEST = "enemy_quest";
  static constexpr std::string_view ENEMY_SMOKE = "enemy_smoke";
  static constexpr std::string_view RED_ENEMY = "red_enemy";
  static constexpr std::string_view RED_ROCKET_ENEMY = "red_rocket_enemy";
};

}  // namespace config
