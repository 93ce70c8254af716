#pragma once
// The keys of everything the game remembers, with their defaults (the one
// table every read without a default of its own uses), and the encodings of
// the lock lists and the new-plane list. A thin facade over the preference
// store: every write is flushed at once, nothing is cached, and a stored
// value the game cannot play with reads as the default.

#include <string>
#include <vector>

namespace config {

class PrefsKey final {
 public:
  static constexpr const char* COIN_KEY = "COIN_KEY";
  static constexpr const char* SELECTED_PLANE_KEY = "SELECTED_PLANE_KEY";
  static constexpr const char* SELECTED_BG_KEY = "SELECTED_BG_KEY";
  static constexpr const char* SELECTED_PARTICLE_KEY = "SELECTED_PARTICLE_KEY";
  static constexpr const char* VIBRATE_KEY = "VIVBRATE_KEY";
  static constexpr const char* TRIAL_TIME_KEY = "TRIAL_TIME_KEY";
  static constexpr const char* COUNTER_KEY = "COUNTER_KEY";
  static constexpr const char* WAVES_KEY = "WAVES_KEY";
  static constexpr const char* ENEMIES_KEY = "ENEMIES_KEY";
  static constexpr const char* TRIAL_COIN_COUNTER_KEY = "TRIAL_COIN_COUNTER_KEY";
  static constexpr const char* COUNTER_COIN_COUNTER_KEY = "COUNTER_COIN_COUNTER_KEY";
  static constexpr const char* WAVES_COIN_COUNTER_KEY = "WAVES_COIN_COUNTER_KEY";
  static constexpr const char* ENEMIES_COIN_COUNTER_KEY = "ENEMIES_COIN_COUNTER_KEY";
  static constexpr const char* LOCKED_PLANE_KEY = "LOCKED_PLANE_KEY";
  static constexpr const char* LOCKED_BG_KEY = "LOCKED_BG_KEY";
  static constexpr const char* LOCKED_PARTICLE_KEY = "LOCKED_PARTICLE_KEY";
  static constexpr const char* BEST_SCORE = "BEST_SCORE";
  static constexpr const char* PLANE_NOTIFICATION_INDEX = "PLANE_NOTIFICATION_INDEX";
  // 1 once the player has steered the plane through a full turn; until then
  // every flight shows the steering hint.
  static constexpr const char* STEERING_LEARNT_KEY = "STEERING_LEARNT_KEY";
  // Added beside vibration: the sound and music switches, 1 on, any other
  // value off.
  static constexpr const char* SOUND_KEY = "SOUND_KEY";
  static constexpr const char* MUSIC_KEY = "MUSIC_KEY";
  // Settings every player can use. Reduced motion: 1 on, any other value
  // off (the default). The gentler speed: the game's pace in percent, 100
  // (the default, off), 80 or 65. The finger's steering and the keys' turn
  // rate: percent of the usual, 50 to 150, default 100.
  static constexpr const char* REDUCED_MOTION_KEY = "REDUCED_MOTION_KEY";
  static constexpr const char* GENTLE_SPEED_KEY = "GENTLE_SPEED_KEY";
  static constexpr const char* STEERING_SENSITIVITY_KEY = "STEERING_SENSITIVITY_KEY";
  static constexpr const char* KEY_TURN_RATE_KEY = "KEY_TURN_RATE_KEY";
  // The best free-play score of flights flown at a gentler speed, kept
  // apart from "BEST_SCORE".
  static constexpr const char* ASSISTED_BEST_SCORE = "ASSISTED_BEST_SCORE";
  // The player's keys and pad buttons, as short names joined by "|", in the
  // slot order of engine::Bindings; empty (the default) for the usual ones.
  static constexpr const char* KEY_BINDINGS_KEY = "KEY_BINDINGS_KEY";
  // The daily sky: the best score of the day DAILY_DATE_KEY ("YYYY-MM-DD",
  // UTC; empty by default), and the streak of days flown, whose last day is
  // DAILY_LAST_KEY. A date that does not read starts both afresh.
  static constexpr const char* DAILY_BEST_KEY = "DAILY_BEST_KEY";
  static constexpr const char* DAILY_DATE_KEY = "DAILY_DATE_KEY";
  static constexpr const char* DAILY_STREAK_KEY = "DAILY_STREAK_KEY";
  static constexpr const char* DAILY_LAST_KEY = "DAILY_LAST_KEY";
  static constexpr const char* PAD_BINDINGS_KEY = "PAD_BINDINGS_KEY";

  // While one is alive, the writes made reach the saved progress together or
  // not at all: a purchase (the coins paid, the item unlocked and chosen) or
  // a challenge's completion (the goal raised, the reward paid, the level
  // raised). One left by an error forgets its writes.
  class Transaction final {
   public:
    Transaction();
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

   private:
    int exceptions;
  };

  // The fresh-install value of every int key above (0 for an unknown key).
  static int DefaultInt(const std::string& key);

  static int GetCoins();
  static void SetCoins(int coins);
  // The stored value, or the key's fresh-install value from DefaultInt.
  static int GetInt(const std::string& key);
  static int GetInt(const std::string& key, int defaultValue);
  static void SetInt(int value, const std::string& key);
  static std::string GetString(const std::string& key, const std::string& defaultValue);
  static void SetString(const std::string& value, const std::string& key);

  static std::vector<bool> GetLockedPlane();
  static std::vector<bool> GetLockedBG();
  static std::vector<bool> GetLockedParticle();
  static void SetLockedPlane(int index);
  static void SetLockedBG(int index);
  static void SetLockedParticle(int index);
  static std::vector<bool> GetDefaultLockedPlaneData();
  static std::vector<bool> GetDefaultLockedBGData();
  static std::vector<bool> GetDefaultLockedParticleData();

  static std::vector<int> GetPlaneNotificationIndex();
  static void SetPlaneNotificationIndex(const std::vector<int>& list);
};

}  // namespace config
