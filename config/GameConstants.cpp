#include "config/GameConstants.h"

#include <string>

#include "config/GameData.h"
#include "config/PrefsKey.h"

namespace config {
namespace {

// The selected plane, read anew every time: a choice made in the hangar
// between sessions changes the next session's speeds and rocket numbers.
// The key is made once: the launch rules ask for it every frame, and the
// name is too long to be copied without the heap.
const PlaneData& SelectedPlane() {
  static const std::string key = PrefsKey::SELECTED_PLANE_KEY;
  int index = PrefsKey::GetInt(key);
  return GameData::Instance().planeData.at(static_cast<std::size_t>(index));
}

// The selected plane's entry of a list of factors, one a plane; 1 for a
// plane past its end, or with no list (the list is looked at first, so a
// game without one never reads the store here).
float SelectedPlaneFactor(const std::vector<float>& factors) {
  static const std::string key = PrefsKey::SELECTED_PLANE_KEY;
  if (factors.empty()) return 1.0f;
  const auto index = static_cast<std::size_t>(PrefsKey::GetInt(key));
  return index < factors.size() ? factors[index] : 1.0f;
}

}  // namespace

float GameConstants::GetPlayerSpeed() { return SelectedPlane().playerSpeed; }
float GameConstants::GetRocketEnemySpeed() {
  const float share = GameData::Instance().rocketPace.ofPlane;
  return share > 0.0f ? share * SelectedPlane().playerSpeed : SelectedPlane().enemySpeed;
}
float GameConstants::GetRedRocketEnemySpeed() {
  // Counter's red rockets may keep a pace of their own, below the plane's,
  // so that they trail it into the rockets that chase it.
  const GameData& data = GameData::Instance();
  if (data.currentGameMode == GameMode::Counter && data.counterRules.redOfPlane > 0.0f)
    return data.counterRules.redOfPlane * SelectedPlane().playerSpeed;
  const float share = data.rocketPace.redOfPlane;
  return share > 0.0f ? share * SelectedPlane().playerSpeed : SelectedPlane().redEnemySpeed;
}
int GameConstants::GetEarning() { return SelectedPlane().earning; }
float GameConstants::GetPlayerTurnFactor() { return SelectedPlaneFactor(GameData::Instance().planeHandling.turn); }
float GameConstants::GetRocketTurnFactor() {
  return SelectedPlaneFactor(GameData::Instance().planeHandling.rocketTurn);
}

const char* GameConstants::ModeName(GameMode mode) {
  switch (mode) {
    case GameMode::Trail: return "Trail";
    case GameMode::Counter: return "Counter";
    case GameMode::Waves: return "Waves";
    case GameMode::Enemies: return "Enemies";
    case GameMode::None: return "None";
  }
  return "None";
}

std::optional<GameConstants::GameMode> GameConstants::ModeFromName(const std::string& name) {
  for (GameMode mode : {GameMode::Trail, GameMode::Counter, GameMode::Waves, GameMode::Enemies, GameMode::None})
    if (name == ModeName(mode)) return mode;
  return std::nullopt;
}

}  // namespace config
