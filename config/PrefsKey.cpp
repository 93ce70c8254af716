#include "config/PrefsKey.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <exception>
#include <optional>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "config/GameData.h"
#include "engine/Log.h"
#include "engine/prefs/PrefStore.h"

namespace config {
namespace {

engine::PrefStore& Store() { return engine::PrefStore::Get(); }

// Stored text quoted in a warning, cut short so a runaway value stays readable.
std::string Quote(const std::string& text) {
  constexpr std::size_t limit = 80;
  return "\"" + (text.size() > limit ? text.substr(0, limit) + "..." : text) + "\"";
}

std::vector<bool> DefaultLockList(std::size_t count) {
  std::vector<bool> list;
  list.reserve(count);
  for (std::size_t i = 0; i < count; ++i) list.push_back(i != 0);
  return list;
}

std::string EncodeLockList(const std::vector<bool>& list) {
  std::string text = "[";
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i) text += ',';
    text += list[i] ? "true" : "false";
  }
  return text + "]";
}

// The stored lock list of a catalogue of `count` entries. The game writes a
// compact array of booleans at least as long as the catalogue, but a store
// can outlive a catalogue (a newer version with more items) or be edited by
// hand, so a reading keeps whatever can be read: an entry the list does not
// cover, or one that is not a boolean, reads as its default (entry 0
// unlocked, every other locked), and extra entries stay as they are. Text that
// is not an array at all reads as the default list. Unreadable values are
// reported to the store, which keeps a copy of them before anything is
// written over them.
std::vector<bool> ReadLockList(const char* key, std::size_t count) {
  const std::string text = Store().GetString(key, "");
  if (text.empty()) return DefaultLockList(count);
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_array()) {
    Store().ReportUnreadable(key, std::string(key) + " holds " + Quote(text) +
                                      ", which is not a lock list; every entry reads as its default");
    return DefaultLockList(count);
  }
  std::vector<bool> list;
  list.reserve(std::max(count, json.size()));
  std::size_t unreadable = 0;
  for (const auto& element : json) {
    if (element.is_boolean()) {
      list.push_back(element.get<bool>());
    } else {
      list.push_back(list.size() != 0);
      ++unreadable;
    }
  }
  if (unreadable)
    Store().ReportUnreadable(key, std::string(key) + " holds " + Quote(text) + ", in which " +
                                      std::to_string(unreadable) +
                                      " entries are not true or false; they read as their defaults");
  while (list.size() < count) list.push_back(list.size() != 0);
  return list;
}

void UnlockEntry(const char* key, std::size_t count, int index, bool logCount) {
  std::vector<bool> list = ReadLockList(key, count);
  if (logCount) engine::Log::Info(list.size(), ":", index);
  // An index outside the list aborts the purchase or unlock in progress.
  list.at(static_cast<std::size_t>(index)) = false;
  Store().SetString(key, EncodeLockList(list));
  Store().Flush();
}

// One piece of the notification list: a decimal integer, with surrounding
// blanks and a plus sign tolerated.
std::optional<int> ParsePiece(std::string_view piece) {
  while (!piece.empty() && (piece.front() == ' ' || piece.front() == '\t')) piece.remove_prefix(1);
  while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\t')) piece.remove_suffix(1);
  if (piece.size() > 1 && piece.front() == '+') piece.remove_prefix(1);
  int value = 0;
  const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
  if (piece.empty() || error != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
  return value;
}

struct IntDefault {
  const char* key;
  int value;
};

constexpr IntDefault intDefaults[] = {
    {PrefsKey::COIN_KEY, 0},
    {PrefsKey::SELECTED_PLANE_KEY, 0},
    {PrefsKey::SELECTED_BG_KEY, 0},
    {PrefsKey::SELECTED_PARTICLE_KEY, 0},
    {PrefsKey::VIBRATE_KEY, 1},
    {PrefsKey::TRIAL_TIME_KEY, 10},
    {PrefsKey::COUNTER_KEY, 1},
    {PrefsKey::WAVES_KEY, 5},
    {PrefsKey::ENEMIES_KEY, 1},
    {PrefsKey::TRIAL_COIN_COUNTER_KEY, 1},
    {PrefsKey::COUNTER_COIN_COUNTER_KEY, 1},
    {PrefsKey::WAVES_COIN_COUNTER_KEY, 1},
    {PrefsKey::ENEMIES_COIN_COUNTER_KEY, 1},
    {PrefsKey::BEST_SCORE, 0},
    {PrefsKey::STEERING_LEARNT_KEY, 0},
    {PrefsKey::SOUND_KEY, 1},
    {PrefsKey::MUSIC_KEY, 1},
    {PrefsKey::REDUCED_MOTION_KEY, 0},
    {PrefsKey::GENTLE_SPEED_KEY, 100},
    {PrefsKey::STEERING_SENSITIVITY_KEY, 100},
    {PrefsKey::KEY_TURN_RATE_KEY, 100},
    {PrefsKey::ASSISTED_BEST_SCORE, 0},
    {PrefsKey::DAILY_BEST_KEY, 0},
    {PrefsKey::DAILY_STREAK_KEY, 0},
};

// Why a stored integer cannot be played with, or nothing when it can. A
// selection must index its catalogue (the session start and the hangar look
// the entry up), and a level below zero would pay a negative reward. Every
// other integer is taken as it stands: a kill goal of 0 or below simply
// never completes, and a Trail countdown of 0 or below completes at its
// first step.
std::optional<std::string> Unplayable(const std::string& key, int value) {
  const GameData& data = GameData::Instance();
  const std::pair<const char*, std::size_t> catalogues[] = {
      {PrefsKey::SELECTED_PLANE_KEY, data.planeData.size()},
      {PrefsKey::SELECTED_BG_KEY, data.bgData.size()},
      {PrefsKey::SELECTED_PARTICLE_KEY, data.particleData.size()},
  };
  for (const auto& [selection, size] : catalogues)
    if (key == selection) {
      if (value >= 0 && static_cast<std::size_t>(value) < size) return std::nullopt;
      return key + " holds " + std::to_string(value) + ", which is not one of the " + std::to_string(size) +
             " entries of its catalogue";
    }
  const char* neverNegative[] = {PrefsKey::TRIAL_COIN_COUNTER_KEY, PrefsKey::COUNTER_COIN_COUNTER_KEY,
                                 PrefsKey::WAVES_COIN_COUNTER_KEY, PrefsKey::ENEMIES_COIN_COUNTER_KEY};
  for (const char* counter : neverNegative)
    if (key == counter && value < 0) return key + " holds " + std::to_string(value) + ", which cannot be negative";
  if ((key == PrefsKey::DAILY_BEST_KEY || key == PrefsKey::DAILY_STREAK_KEY) && value < 0)
    return key + " holds " + std::to_string(value) + ", which cannot be negative";
  // The gentler speed is one of three paces; the two steering rates are
  // the settings' sliders, 50 to 150 %.
  if (key == PrefsKey::GENTLE_SPEED_KEY && value != 100 && value != 80 && value != 65)
    return key + " holds " + std::to_string(value) + ", which is not 100, 80 or 65";
  if ((key == PrefsKey::STEERING_SENSITIVITY_KEY || key == PrefsKey::KEY_TURN_RATE_KEY) &&
      (value < 50 || value > 150))
    return key + " holds " + std::to_string(value) + ", which is not from 50 to 150";
  return std::nullopt;
}

}  // namespace

PrefsKey::Transaction::Transaction() : exceptions(std::uncaught_exceptions()) { Store().BeginTransaction(); }

PrefsKey::Transaction::~Transaction() {
  if (std::uncaught_exceptions() > exceptions)
    Store().AbandonTransaction();
  else
    Store().CommitTransaction();
}

int PrefsKey::DefaultInt(const std::string& key) {
  for (const auto& entry : intDefaults)
    if (key == entry.key) return entry.value;
  return 0;
}

int PrefsKey::GetCoins() { return GetInt(COIN_KEY); }

void PrefsKey::SetCoins(int coins) {
  Store().SetInt(COIN_KEY, coins);
  Store().Flush();
}

int PrefsKey::GetInt(const std::string& key) { return GetInt(key, DefaultInt(key)); }

// A value the game could not play with (a hand-edited selection outside its
// catalogue, say) reads as the caller's default, with one warning and a copy
// of the store kept aside, like an unreadable lock list.
int PrefsKey::GetInt(const std::string& key, int defaultValue) {
  const int value = Store().GetInt(key, defaultValue);
  if (value == defaultValue) return value;
  if (auto problem = Unplayable(key, value)) {
    Store().ReportUnreadable(key, *problem + "; it reads as " + std::to_string(defaultValue));
    return defaultValue;
  }
  return value;
}

void PrefsKey::SetInt(int value, const std::string& key) {
  Store().SetInt(key, value);
  Store().Flush();
}

std::string PrefsKey::GetString(const std::string& key, const std::string& defaultValue) {
  return Store().GetString(key, defaultValue);
}

void PrefsKey::SetString(const std::string& value, const std::string& key) {
  Store().SetString(key, value);
  Store().Flush();
}

std::vector<bool> PrefsKey::GetLockedPlane() {
  return ReadLockList(LOCKED_PLANE_KEY, GameData::Instance().planeData.size());
}

std::vector<bool> PrefsKey::GetLockedBG() { return ReadLockList(LOCKED_BG_KEY, GameData::Instance().bgData.size()); }

std::vector<bool> PrefsKey::GetLockedParticle() {
  return ReadLockList(LOCKED_PARTICLE_KEY, GameData::Instance().particleData.size());
}

void PrefsKey::SetLockedPlane(int index) {
  UnlockEntry(LOCKED_PLANE_KEY, GameData::Instance().planeData.size(), index, /*logCount=*/false);
}

void PrefsKey::SetLockedBG(int index) {
  UnlockEntry(LOCKED_BG_KEY, GameData::Instance().bgData.size(), index, /*logCount=*/true);
}

void PrefsKey::SetLockedParticle(int index) {
  UnlockEntry(LOCKED_PARTICLE_KEY, GameData::Instance().particleData.size(), index, /*logCount=*/false);
}

std::vector<bool> PrefsKey::GetDefaultLockedPlaneData() {
  return DefaultLockList(GameData::Instance().planeData.size());
}

std::vector<bool> PrefsKey::GetDefaultLockedBGData() { return DefaultLockList(GameData::Instance().bgData.size()); }

std::vector<bool> PrefsKey::GetDefaultLockedParticleData() {
  return DefaultLockList(GameData::Instance().particleData.size());
}

// Every index in the list marks a plane of the catalogue, so a piece that is
// not a number, or a number that is not a plane, is left out (with a warning)
// rather than handed to the hangar.
std::vector<int> PrefsKey::GetPlaneNotificationIndex() {
  const std::string text = Store().GetString(PLANE_NOTIFICATION_INDEX, "");
  const auto planes = static_cast<long long>(GameData::Instance().planeData.size());
  std::vector<int> list;
  std::string notNumbers, notPlanes;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('|', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view piece(text.data() + start, end - start);
    start = end + 1;
    if (piece.empty()) continue;
    const auto value = ParsePiece(piece);
    if (!value)
      notNumbers += (notNumbers.empty() ? "" : ", ") + Quote(std::string(piece));
    else if (*value < 0 || *value >= planes)
      notPlanes += (notPlanes.empty() ? "" : ", ") + std::to_string(*value);
    else
      list.push_back(*value);
  }
  if (!notNumbers.empty() || !notPlanes.empty()) {
    std::string problem = std::string(PLANE_NOTIFICATION_INDEX) + " holds " + Quote(text) + ";";
    if (!notNumbers.empty()) problem += " pieces that are not numbers (" + notNumbers + ")";
    if (!notNumbers.empty() && !notPlanes.empty()) problem += " and";
    if (!notPlanes.empty())
      problem += " indexes outside the " + std::to_string(planes) + " planes (" + notPlanes + ")";
    Store().ReportUnreadable(PLANE_NOTIFICATION_INDEX, problem + " are ignored");
  }
  return list;
}

void PrefsKey::SetPlaneNotificationIndex(const std::vector<int>& list) {
  std::string text;
  for (int index : list) text += std::to_string(index) + "|";
  Store().SetString(PLANE_NOTIFICATION_INDEX, text);
  Store().Flush();
}

}  // namespace config
