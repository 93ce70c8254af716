/*
 * Drives the PrefsKey accessors over a PrefStore and compares what comes back with the defaults,
 * the catalogue sizes and the log. PrefsKeyTest swaps the shared GameData catalogues for small
 * ones, and two parameterised fixtures build on it to run tables of odd stored values. Such values
 * are mostly put in through PrefStore directly and then read through PrefsKey, which substitutes
 * what it cannot use, warns, and leaves a ".damaged-" copy of the store. StoreDir::Take must hand
 * over each log line once, because later checks count from zero. StoreDir::Relaunch stands for a
 * restart, so reads after it show what was really saved.
 */
#include "config/PrefsKey.h"

#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>

#include <gtest/gtest.h>

#include "config/GameData.h"
#include "engine/Log.h"
#include "engine/prefs/PrefStore.h"
#include "engine/fixtures/StoreDir.h"

namespace {

using config::GameData;
using config::PrefsKey;
using engine::LogLevel;
using engine::PrefStore;
using prefs_test::StoreDir;

// A store in its own folder and catalogues of 3 planes, 4 backgrounds and 5
// trail colours; the packaged catalogues come back afterwards.
class PrefsKeyTest : public testing::Test {
 protected:
  // data refers to the one shared GameData, so the real catalogues are copied out before the
  // assignments below overwrite them.
  PrefsKeyTest() : data(GameData::Instance()) {
    planes = data.planeData;
    backgrounds = data.bgData;
    colours = data.particleData;
    // The entries are default-built because the tests depend on how many there are: the count sets
    // the length of a default lock list and the highest index that can be selected.
    data.planeData.assign(3, {});
    data.bgData.assign(4, {});
    data.particleData.assign(5, {});
  }
  // Runs while the saved copies are still alive, since members are destroyed after this body. It
  // also undoes what a single test did to the catalogues, such as clearing bgData or growing
  // planeData to 8.
  ~PrefsKeyTest() override {
    data.planeData = planes;
    data.bgData = backgrounds;
    data.particleData = colours;
  }

  // The value a copy kept aside holds under key.
  std::string AsideValue(const std::string& key) const {
    // Expects exactly one copy. Any other count comes back as text such as "(2 copies)", so the
    // caller's comparison fails and shows the number found.
    const auto aside = dir.FilesNamed(".damaged-");
    if (aside.size() != 1) return "(" + std::to_string(aside.size()) + " copies)";
    sqlite3* db = nullptr;
    // Opened with SQLite itself and read-only, so looking at the copy neither creates nor changes
    // a file and does not disturb the store PrefStore has open.
    sqlite3_open_v2(aside[0].c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db, "SELECT text_value FROM prefs WHERE key = ?1", -1, &query, nullptr);
    sqlite3_bind_text(query, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    std::string value = "(absent)";
    // The text belongs to the statement, so it is copied into value before sqlite3_finalize
    // releases it.
    if (sqlite3_step(query) == SQLITE_ROW) value = reinterpret_cast<const char*>(sqlite3_column_text(query, 0));
    // The statement goes first, because sqlite3_close refuses to close a connection that still has
    // one.
    sqlite3_finalize(query);
    sqlite3_close(db);
    return value;
  }

  // The text under key in whichever copy kept aside holds the key.
  std::string AsideValueOf(const std::string& key) const {
    // Unlike AsideValue, this accepts several copies and returns the first text found, in the
    // order FilesNamed lists them.
    for (const auto& aside : dir.FilesNamed(".damaged-")) {
      sqlite3* db = nullptr;
      sqlite3_open_v2(aside.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
      sqlite3_stmt* query = nullptr;
      // The type condition passes over a row that has the key but was stored with another type.
      sqlite3_prepare_v2(db, "SELECT text_value FROM prefs WHERE key = ?1 AND type = 1", -1, &query, nullptr);
      sqlite3_bind_text(query, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      std::string value;
      if (sqlite3_step(query) == SQLITE_ROW) value = reinterpret_cast<const char*>(sqlite3_column_text(query, 0));
      sqlite3_finalize(query);
      sqlite3_close(db);
      // An empty text counts as not found here, so the search goes on to the next copy.
      if (!value.empty()) return value;
    }
    return "(absent)";
  }

  // Declared first, so the store's folder is ready before the constructor body runs and outlives
  // the other members.
  StoreDir dir;
  GameData& data;
  std::vector<config::PlaneData> planes;
  std::vector<config::BGAndParticleData> backgrounds, colours;
};

TEST_F(PrefsKeyTest, AFreshInstallReadsItsDefaultsAndWritesNothing) {
  // Several keys are spelled out as text, which pins the stored name. VIVBRATE_KEY has to be known
  // under exactly this spelling: it defaults to 1, whereas an unknown key gives 0.
  const std::pair<const char*, int> fresh[] = {
      {PrefsKey::COIN_KEY, 0},
      {PrefsKey::SELECTED_PLANE_KEY, 0},
      {PrefsKey::SELECTED_BG_KEY, 0},
      {PrefsKey::SELECTED_PARTICLE_KEY, 0},
      {"VIVBRATE_KEY", 1},
      {PrefsKey::TRIAL_TIME_KEY, 10},
      {PrefsKey::COUNTER_KEY, 1},
      {PrefsKey::WAVES_KEY, 5},
      {PrefsKey::ENEMIES_KEY, 1},
      {PrefsKey::TRIAL_COIN_COUNTER_KEY, 1},
      {PrefsKey::COUNTER_COIN_COUNTER_KEY, 1},
      {PrefsKey::WAVES_COIN_COUNTER_KEY, 1},
      {PrefsKey::ENEMIES_COIN_COUNTER_KEY, 1},
      {"BEST_SCORE", 0},
      {"STEERING_LEARNT_KEY", 0},
      {"SOUND_KEY", 1},
      {"MUSIC_KEY", 1},
      {"REDUCED_MOTION_KEY", 0},
      {"GENTLE_SPEED_KEY", 100},
      {"STEERING_SENSITIVITY_KEY", 100},
      {"KEY_TURN_RATE_KEY", 100},
      {"ASSISTED_BEST_SCORE", 0},
  };
  for (const auto& [key, value] : fresh) {
    // The default must be the same by all three routes: asked for directly, passed in by the
    // caller, and filled in by GetInt itself.
    EXPECT_EQ(PrefsKey::DefaultInt(key), value) << key;
    EXPECT_EQ(PrefsKey::GetInt(key, PrefsKey::DefaultInt(key)), value) << key;
    EXPECT_EQ(PrefsKey::GetInt(key), value) << key;
  }
  EXPECT_EQ(PrefsKey::DefaultInt("SOMETHING_ELSE"), 0);
  EXPECT_EQ(PrefsKey::GetCoins(), 0);
  // true means locked. With nothing stored, the first item of a catalogue is open and the rest are
  // locked.
  EXPECT_EQ(PrefsKey::GetLockedPlane(), (std::vector<bool>{false, true, true}));
  EXPECT_EQ(PrefsKey::GetLockedBG(), (std::vector<bool>{false, true, true, true}));
  EXPECT_EQ(PrefsKey::GetLockedParticle(), (std::vector<bool>{false, true, true, true, true}));
  EXPECT_EQ(PrefsKey::GetDefaultLockedPlaneData(), PrefsKey::GetLockedPlane());
  EXPECT_EQ(PrefsKey::GetDefaultLockedBGData(), PrefsKey::GetLockedBG());
  EXPECT_EQ(PrefsKey::GetDefaultLockedParticleData(), PrefsKey::GetLockedParticle());
  EXPECT_TRUE(PrefsKey::GetPlaneNotificationIndex().empty());
  // Checked after all the reads above, since a read that opened the store for writing would have
  // made the folder.
  EXPECT_FALSE(std::filesystem::exists(dir.saves));

  // An empty catalogue has no first item to leave open, so the list is empty too.
  data.bgData.clear();
  EXPECT_TRUE(PrefsKey::GetLockedBG().empty());
}

TEST_F(PrefsKeyTest, BuyingBackground2StoresTheWholeListAndNothingElse) {
  PrefsKey::SetLockedBG(2);
  // The line gives the length of the list and then the index being unlocked, here 4 backgrounds
  // and index 2.
  EXPECT_EQ(StoreDir::Take(LogLevel::Info), (std::vector<std::string>{"4:2"}));
  const auto entries = PrefStore::Get().All();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].key, "LOCKED_BG_KEY");
  // std::get throws if the value was stored as another type, so this also proves that the list is
  // kept as text. Unlocking index 2 turns the default [false,true,true,true] into this.
  EXPECT_EQ(std::get<std::string>(entries[0].value), "[false,true,false,true]");
  EXPECT_EQ(PrefsKey::GetLockedBG(), (std::vector<bool>{false, true, false, true}));

  // Only the background unlock writes its line.
  PrefsKey::SetLockedPlane(1);
  PrefsKey::SetLockedParticle(4);
  EXPECT_TRUE(StoreDir::Take(LogLevel::Info).empty());
  dir.Relaunch();
  EXPECT_EQ(PrefsKey::GetString(PrefsKey::LOCKED_PLANE_KEY, ""), "[false,false,true]");
  EXPECT_EQ(PrefsKey::GetString(PrefsKey::LOCKED_PARTICLE_KEY, ""), "[false,true,true,true,false]");
}

TEST_F(PrefsKeyTest, AnUnwrittenListIsANewListEachTime) {
  // Changing the returned list must not reach the defaults the next call builds, nor count as a
  // write to the store.
  auto first = PrefsKey::GetLockedBG();
  first[1] = false;
  EXPECT_EQ(PrefsKey::GetLockedBG(), (std::vector<bool>{false, true, true, true}));
  EXPECT_FALSE(PrefStore::Get().HasKey(PrefsKey::LOCKED_BG_KEY));
}

TEST_F(PrefsKeyTest, AnUnlockOutsideTheCatalogueAbortsAndWritesNothing) {
  // With 4 backgrounds the valid indexes are 0 to 3, so 4 is the first one past the end.
  EXPECT_THROW(PrefsKey::SetLockedBG(4), std::out_of_range);
  EXPECT_THROW(PrefsKey::SetLockedPlane(-1), std::out_of_range);
  // The background line is logged before the index is checked, so it appears even though the
  // unlock throws.
  EXPECT_EQ(StoreDir::Take(LogLevel::Info), (std::vector<std::string>{"4:4"}));
  EXPECT_TRUE(PrefStore::Get().All().empty());
}

TEST_F(PrefsKeyTest, TheValueComesFirstAndEveryWriteLasts) {
  PrefsKey::SetInt(5, "WAVES_KEY");
  // Both arguments are strings, so swapping value and key would compile without complaint. Reading
  // the list back after the relaunch is what catches it.
  PrefsKey::SetString("[false,false,true]", PrefsKey::LOCKED_PLANE_KEY);
  PrefsKey::SetCoins(120);
  PrefsKey::SetInt(0, PrefsKey::VIBRATE_KEY);
  dir.Relaunch();
  EXPECT_EQ(PrefsKey::GetInt("WAVES_KEY", 0), 5);
  EXPECT_EQ(PrefsKey::GetInt(PrefsKey::VIBRATE_KEY), 0) << "a stored value beats the default";
  // Had SetInt taken its arguments the other way round, 5 would have become the key.
  EXPECT_FALSE(PrefStore::Get().HasKey("5"));
  EXPECT_EQ(PrefsKey::GetString(PrefsKey::LOCKED_PLANE_KEY, ""), "[false,false,true]");
  EXPECT_EQ(PrefsKey::GetCoins(), 120);
}

TEST_F(PrefsKeyTest, NotificationListEncoding) {
  // Every index is followed by a bar, so {3, 1} becomes "3|1|". Order and duplicates are kept, and
  // an empty list is written as empty text.
  const std::pair<std::vector<int>, const char*> written[] = {
      {{3, 1}, "3|1|"}, {{}, ""}, {{0}, "0|"}, {{2, 2, 1}, "2|2|1|"}};
  // The texts below use indexes up to 7. With the fixture's 3 planes those would be dropped as out
  // of range and reported.
  data.planeData.assign(8, {});
  for (const auto& [list, text] : written) {
    PrefsKey::SetPlaneNotificationIndex(list);
    // The "?" would come back if the key were missing, so the empty list is shown to be stored and
    // not skipped.
    EXPECT_EQ(PrefsKey::GetString(PrefsKey::PLANE_NOTIFICATION_INDEX, "?"), text);
    EXPECT_EQ(PrefsKey::GetPlaneNotificationIndex(), list) << text;
  }
  // Reading is looser than writing: empty parts are skipped, the last bar may be missing, and
  // spaces or a plus sign around a number are accepted without a warning.
  const std::pair<const char*, std::vector<int>> read[] = {
      {"|4||7|", {4, 7}}, {"5", {5}}, {"||", {}}, {" 4 |+5|", {4, 5}}};
  for (const auto& [text, list] : read) {
    PrefsKey::SetString(text, PrefsKey::PLANE_NOTIFICATION_INDEX);
    EXPECT_EQ(PrefsKey::GetPlaneNotificationIndex(), list) << text;
  }
  EXPECT_TRUE(StoreDir::Take(LogLevel::Warning).empty());
}

// Stored values the game never writes itself: what reads back, and whether it
// is reported. Reported values are warned about once and kept in a copy of
// the store beside it, so the next write over them loses nothing.
struct OddValue {
  const char* key;
  const char* stored;
  std::vector<bool> locks;  // for lock lists (4 backgrounds)
  std::vector<int> notifications;  // for the notification list (3 planes)
  bool reported;
};

// A lock entry that is not true or false falls back to the default for its own position, so
// [false,1,null,false] keeps the last false while the two middle entries read true. Text that is
// not a JSON list gives the whole default list. A list that is merely short or long is not damage.
// In the notification list each bad part is dropped alone: with 3 planes, index 3 is already
// outside, and 99999999999 does not fit an int.
const OddValue oddValues[] = {
    {"LOCKED_BG_KEY", "[ false , true,\n false,\ttrue ]", {false, true, false, true}, {}, false},
    {"LOCKED_BG_KEY", "[false]", {false, true, true, true}, {}, false},
    {"LOCKED_BG_KEY", "[]", {false, true, true, true}, {}, false},
    {"LOCKED_BG_KEY", "[false,false,true,true,false,true]", {false, false, true, true, false, true}, {}, false},
    {"LOCKED_BG_KEY", "not json", {false, true, true, true}, {}, true},
    {"LOCKED_BG_KEY", "[false,false", {false, true, true, true}, {}, true},
    {"LOCKED_BG_KEY", "{\"0\":false}", {false, true, true, true}, {}, true},
    {"LOCKED_BG_KEY", "\"[false]\"", {false, true, true, true}, {}, true},
    {"LOCKED_BG_KEY", "[false,1,null,false]", {false, true, true, false}, {}, true},
    {"LOCKED_BG_KEY", "[1,false]", {false, false, true, true}, {}, true},
    {"PLANE_NOTIFICATION_INDEX", "2|x|1|", {}, {2, 1}, true},
    {"PLANE_NOTIFICATION_INDEX", "1.5|0|", {}, {0}, true},
    {"PLANE_NOTIFICATION_INDEX", "3|", {}, {}, true},
    {"PLANE_NOTIFICATION_INDEX", "-1|2|99999999999|", {}, {2}, true},
};

// GoogleTest finds this by argument type and uses it to describe a row. PrintToString escapes the
// line break and tab in the first row.
void PrintTo(const OddValue& odd, std::ostream* out) { *out << odd.key << " = " << testing::PrintToString(odd.stored); }

// PrefsKeyTest is a plain fixture, so the parameter interface is added here to make GetParam
// available to TEST_P.
class PrefsKeyOddValue : public PrefsKeyTest, public testing::WithParamInterface<OddValue> {};

TEST_P(PrefsKeyOddValue, ReadsWhatCanBeReadAndKeepsTheRest) {
  const OddValue& odd = GetParam();
  PrefStore::Get().SetString(odd.key, odd.stored);
  // The second reading must give the same result and add no second warning.
  for (int reading = 0; reading < 2; ++reading) {
    if (odd.key == std::string("LOCKED_BG_KEY"))
      EXPECT_EQ(PrefsKey::GetLockedBG(), odd.locks);
    else
      EXPECT_EQ(PrefsKey::GetPlaneNotificationIndex(), odd.notifications);
  }
  const auto warnings = StoreDir::Take(LogLevel::Warning);
  EXPECT_EQ(warnings.size(), odd.reported ? 1u : 0u);
  if (!odd.reported) {
    EXPECT_TRUE(dir.FilesNamed(".damaged-").empty());
    return;
  }
  EXPECT_NE(warnings[0].find(odd.key), std::string::npos) << warnings[0];
  // Writing over the value (an unlock, a seen notification) keeps the readable
  // part in the store and the original in the copy.
  if (odd.key == std::string("LOCKED_BG_KEY")) {
    // Every background row already reads index 0 as open, so this unlock alters no flag. It just
    // forces the readable list to be written over the stored text.
    PrefsKey::SetLockedBG(0);
    std::vector<bool> expected = odd.locks;
    expected[0] = false;
    EXPECT_EQ(PrefsKey::GetLockedBG(), expected);
  } else {
    PrefsKey::SetPlaneNotificationIndex(PrefsKey::GetPlaneNotificationIndex());
  }
  EXPECT_EQ(AsideValue(odd.key), odd.stored);
  // Neither the overwrite nor the reads around it may report the value again.
  EXPECT_TRUE(StoreDir::Take(LogLevel::Warning).empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, PrefsKeyOddValue, testing::ValuesIn(oddValues));

// Stored integers the game could not play with read as the caller's
// default, warned about once and kept in a copy; the rest stand as stored,
// whatever they are (a kill goal of 0 or below never completes, a countdown
// of 0 or below completes at once). The
// catalogues here hold 3 planes, 4 backgrounds and 5 trail colours.
struct OddInt {
  const char* key;
  int stored;
  int reads;
  bool reported;
};

// A selection is valid from 0 to one below the catalogue size, so plane 2 stands and plane 3 reads
// as 0. A negative coin counter reads as its default of 1, while the largest int stands. The
// smallest int is written as a subtraction because 2147483648 does not fit an int literal.
const OddInt oddInts[] = {
    {"SELECTED_PLANE_KEY", 99, 0, true},
    {"SELECTED_PLANE_KEY", -1, 0, true},
    {"SELECTED_PLANE_KEY", 3, 0, true},
    {"SELECTED_PLANE_KEY", 2, 2, false},
    {"SELECTED_BG_KEY", 4, 0, true},
    {"SELECTED_BG_KEY", 3, 3, false},
    {"SELECTED_PARTICLE_KEY", 99, 0, true},
    {"SELECTED_PARTICLE_KEY", 4, 4, false},
    {"TRIAL_TIME_KEY", -1, -1, false},
    {"TRIAL_TIME_KEY", 0, 0, false},
    {"TRIAL_COIN_COUNTER_KEY", -2147483647 - 1, 1, true},
    {"ENEMIES_COIN_COUNTER_KEY", -3, 1, true},
    {"WAVES_COIN_COUNTER_KEY", 2147483647, 2147483647, false},
    {"COUNTER_KEY", -5, -5, false},
    {"ENEMIES_KEY", 1000000, 1000000, false},
    {"COIN_KEY", 2147483647, 2147483647, false},
};

void PrintTo(const OddInt& odd, std::ostream* out) { *out << odd.key << " = " << odd.stored; }

class PrefsKeyOddInt : public PrefsKeyTest, public testing::WithParamInterface<OddInt> {};

TEST_P(PrefsKeyOddInt, AnUnplayableValueReadsAsTheDefaultAndIsKept) {
  const OddInt& odd = GetParam();
  PrefStore::Get().SetInt(odd.key, odd.stored);
  for (int reading = 0; reading < 2; ++reading)
    EXPECT_EQ(PrefsKey::GetInt(odd.key, PrefsKey::DefaultInt(odd.key)), odd.reads);
  const auto warnings = StoreDir::Take(LogLevel::Warning);
  ASSERT_EQ(warnings.size(), odd.reported ? 1u : 0u);
  if (!odd.reported) {
    EXPECT_TRUE(dir.FilesNamed(".damaged-").empty());
    return;
  }
  // The warning has to carry both the key and the rejected number, for example "SELECTED_PLANE_KEY
  // holds 99".
  EXPECT_NE(warnings[0].find(std::string(odd.key) + " holds " + std::to_string(odd.stored)), std::string::npos)
      << warnings[0];
  EXPECT_EQ(dir.FilesNamed(".damaged-").size(), 1u) << "the value is kept before anything is written over it";
  // Asks PrefStore, not PrefsKey, so the raw number is seen and not the default put in its place.
  EXPECT_EQ(PrefStore::Get().GetInt(odd.key, 0), odd.stored) << "reading changes nothing stored";
}

INSTANTIATE_TEST_SUITE_P(Cases, PrefsKeyOddInt, testing::ValuesIn(oddInts));

// A value of the wrong type is damage like any other unreadable value: it
// reads as the default, is reported, and is kept before it is written over.
// However many launches find a bad value still stored, one copy of it is kept.
TEST_F(PrefsKeyTest, AValueOfTheWrongTypeIsKeptOnceHoweverManyLaunchesFindIt) {
  // Puts text under a key that is read as a number, next to a selection that has the right type
  // but lies outside the 4 backgrounds.
  PrefStore::Get().SetString("COIN_KEY", "lots");
  PrefStore::Get().SetInt(PrefsKey::SELECTED_BG_KEY, 99);
  for (int launch = 0; launch < 3; ++launch) {
    EXPECT_EQ(PrefsKey::GetCoins(), 0);
    EXPECT_EQ(PrefsKey::GetInt(PrefsKey::SELECTED_BG_KEY), 0);
    const auto warnings = StoreDir::Take(LogLevel::Warning);
    // Each launch warns afresh about both values, yet the number of copies stays at 2 in all, one
    // for each bad value.
    ASSERT_EQ(warnings.size(), 2u) << "launch " << launch;
    EXPECT_NE(warnings[0].find("COIN_KEY holds the text lots"), std::string::npos) << warnings[0];
    EXPECT_EQ(dir.FilesNamed(".damaged-").size(), 2u) << "launch " << launch;
    dir.Relaunch();
  }
  // Two copies exist by now, so AsideValue would answer "(2 copies)" and the search has to go
  // through them.
  EXPECT_EQ(AsideValueOf("COIN_KEY"), "lots");
  PrefsKey::SetCoins(1);
  EXPECT_EQ(PrefsKey::GetCoins(), 1);
}

TEST_F(PrefsKeyTest, UnlockingWritesBackTheListAsStored) {
  const std::pair<const char*, const char*> unlocks[] = {
      // Shorter than the catalogue (it grew since): the rest take their defaults.
      {"[false]", "[false,true,true,false]"},
      // Longer: the extra entries go back as they were.
      {"[false,true,true,true,false,true]", "[false,true,true,false,false,true]"},
  };
  for (const auto& [stored, written] : unlocks) {
    PrefsKey::SetString(stored, PrefsKey::LOCKED_BG_KEY);
    // The stored list is first filled up to the catalogue's length, then index 3 is cleared:
    // [false] grows to [false,true,true,true] and is written as [false,true,true,false].
    PrefsKey::SetLockedBG(3);
    EXPECT_EQ(PrefsKey::GetString(PrefsKey::LOCKED_BG_KEY, ""), written);
  }
  // The first number is the length after filling up, so [false] logs 4, while the longer list logs
  // its own 6.
  EXPECT_EQ(StoreDir::Take(LogLevel::Info), (std::vector<std::string>{"4:3", "6:3"}));
}

}  // namespace
