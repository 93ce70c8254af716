#include "engine/prefs/PrefStore.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/fixtures/CountRecord.h"
#include "engine/prefs/Journal.h"
#include "engine/fixtures/StoreDir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using engine::LogLevel;
using engine::PrefStore;
using prefs_test::StoreDir;

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

unsigned Mode(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

fs::path WithSuffix(const fs::path& path, const char* suffix) {
  fs::path result = path;
  result += suffix;
  return result;
}

TEST(PrefStore, ReadsOfAMissingStoreGiveDefaultsAndCreateNothing) {
  StoreDir dir;
  auto& store = PrefStore::Get();
  EXPECT_EQ(store.GetInt("COIN_KEY", 7), 7);
  EXPECT_EQ(store.GetString("LOCKED_BG_KEY", "none"), "none");
  EXPECT_FALSE(store.HasKey("COIN_KEY"));
  EXPECT_TRUE(store.All().empty());
  store.DeleteKey("COIN_KEY");
  store.DeleteAll();
  store.Flush();
  store.SyncNow();
  EXPECT_FALSE(fs::exists(dir.saves));

  // The first write makes a private folder and file; SQLite's companions
  // take the file's mode.
  store.SetInt("COIN_KEY", 3);
  EXPECT_EQ(Mode(dir.saves), 0700u);
  EXPECT_EQ(Mode(dir.File()), 0600u);
  EXPECT_EQ(Mode(WithSuffix(dir.File(), "-wal")), 0600u);
  EXPECT_EQ(Mode(WithSuffix(dir.File(), "-shm")), 0600u);
  EXPECT_TRUE(StoreDir::Take(LogLevel::Warning).empty());
}

TEST(PrefStore, KeepsIntsAndStringsApartAndAcrossLaunches) {
  StoreDir dir;
  auto& store = PrefStore::Get();
  store.SetInt("b", -5);
  store.SetString("a", "[false,true]");
  store.SetString("empty", "");
  store.SetInt("max", INT32_MAX);
  store.SetInt("min", INT32_MIN);
  store.SetString("text", std::string("with\0nul and ü", 15));
  // A key read as the other type gives the caller's default, and is reported
  // as a value the game cannot read.
  EXPECT_EQ(store.GetInt("a", 42), 42);
  EXPECT_EQ(store.GetString("b", "dflt"), "dflt");
  EXPECT_EQ(StoreDir::Take(LogLevel::Warning).size(), 2u);
  store.SetInt("swap", 1);
  store.SetString("swap", "now a string");
  store.SetInt("gone", 9);
  store.DeleteKey("gone");

  dir.Relaunch();
  EXPECT_EQ(store.GetInt("b", 0), -5);
  EXPECT_EQ(store.GetString("a", ""), "[false,true]");
  EXPECT_TRUE(store.HasKey("empty"));
  EXPECT_EQ(store.GetString("empty", "dflt"), "");
  EXPECT_EQ(store.GetInt("max", 0), INT32_MAX);
  EXPECT_EQ(store.GetInt("min", 0), INT32_MIN);
  EXPECT_EQ(store.GetString("text", ""), std::string("with\0nul and ü", 15));
  EXPECT_EQ(store.GetString("swap", ""), "now a string");
  EXPECT_EQ(store.GetInt("swap", -1), -1);
  EXPECT_EQ(StoreDir::Take(LogLevel::Warning).size(), 1u);
  EXPECT_FALSE(store.HasKey("gone"));

  std::vector<std::string> keys;
  for (const auto& entry : store.All()) keys.push_back(entry.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "empty", "max", "min", "swap", "text"}));

  store.DeleteAll();
  dir.Relaunch();
  EXPECT_TRUE(store.All().empty());
  EXPECT_TRUE(StoreDir::Take(LogLevel::Warning).empty());
}

// Commits land in the write-ahead log; a checkpoint copies them into the
// database file proper (after syncing the log). SyncNow does it before it
// returns; after a plain write the worker does it on its own shortly after.
TEST(PrefStore, CheckpointsCarryWritesIntoTheDatabaseFile) {
  StoreDir dir;
  auto& store = PrefStore::Get();
  store.SetString("first", "marker-synced-now");
  store.SyncNow();
  EXPECT_NE(ReadBytes(dir.File()).find("marker-synced-now"), std::string::npos);

  store.SetString("second", "marker-by-the-worker");
  store.Flush();
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (ReadBytes(dir.File()).find("marker-by-the-worker") == std::string::npos &&
         std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_NE(ReadBytes(dir.File()).find("marker-by-the-worker"), std::string::npos);
}

// The game thread never waits for the disk. Its writes meet the log in three
// states: empty (a fresh store, after SyncNow, or emptied by the worker once
// the store was left alone), copied into the database but not yet emptied
// (after every checkpoint in play), and holding uncopied frames. None of them
// may make the game's connection sync.
TEST(PrefStore, WritesLeaveEverySyncToTheWorker) {
  StoreDir dir;
  auto& store = PrefStore::Get();
  const auto syncsBefore = PrefStore::GameSyncCount();
  const fs::path wal = WithSuffix(dir.File(), "-wal");
  auto waitFor = [](const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
  };
  std::error_code ec;

  // Left alone, the worker copies the log into the database and empties it.
  for (int i = 0; i < 50; ++i) store.SetInt("COIN_KEY", i);
  store.Flush();
  EXPECT_TRUE(waitFor([&] { return fs::file_size(wal, ec) == 0; }));
  store.SetInt("COIN_KEY", 100);

  // SyncNow copies and empties it before it returns.
  store.SetInt("COIN_KEY", 101);
  store.SyncNow();
  EXPECT_EQ(fs::file_size(wal, ec), 0u);
  store.SetInt("COIN_KEY", 102);

  // A checkpoint in play copies the log but leaves it: the next write appends.
  store.SetString("marker", "copied-not-emptied");
  store.Flush();
  EXPECT_TRUE(waitFor([&] { return ReadBytes(dir.File()).find("copied-not-emptied") != std::string::npos; }));
  store.SetInt("COIN_KEY", 103);

  EXPECT_EQ(PrefStore::GameSyncCount(), syncsBefore);
  dir.Relaunch();
  EXPECT_EQ(store.GetInt("COIN_KEY", 0), 103);
}

// A writer that never pauses never leaves the store idle, yet neither its
// journal nor its log may grow without bound, and no write may be lost while
// the journal starts again from the top, many times over.
TEST(PrefStore, AWriterThatNeverPausesLosesNothingAndStaysBounded) {
  StoreDir dir;
  auto& store = PrefStore::Get();
  store.SetInt("COIN_KEY", 0);
  const fs::path wal = WithSuffix(dir.File(), "-wal");
  std::uintmax_t largest = 0;
  constexpr int coins = 200000;  // many times what the journal holds
  for (int coin = 1; coin <= coins; ++coin) {
    store.SetString("TRAIL_KEY", std::string(40, static_cast<char>('a' + coin % 26)));
    store.SetInt("COIN_KEY", coin);
    std::error_code ec;
    if (coin % 64 == 0) largest = std::max(largest, fs::file_size(wal, ec));
  }
  EXPECT_LT(largest, 64u << 20);
  EXPECT_TRUE(store.Status().saving);
  dir.Relaunch();
  EXPECT_EQ(store.GetInt("COIN_KEY", 0), coins);
  EXPECT_TRUE(StoreDir::Take(LogLevel::Warning).empty());
}

TEST(PrefStore, DefaultDirectoryIsTheUsersDataFolder) {
  const char* oldData = std::getenv("XDG_DATA_HOME");
  const std::string savedData = oldData ? oldData : "";
  const char* oldHome = std::getenv("HOME");
  const std::string savedHome = oldHome ? oldHome : "";

  ::setenv("HOME", "/home/pilot", 1);
  ::setenv("XDG_DATA_HOME", "/data/pilot", 1);
  EXPECT_EQ(PrefStore::DefaultDirectory(), fs::path("/data/pilot/skydart"));
  // A relative XDG_DATA_HOME does not count.
  ::setenv("XDG_DATA_HOME", "relative/data", 1);
  EXPECT_EQ(PrefStore::DefaultDirectory(), fs::path("/home/pilot/.local/share/skydart"));
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(PrefStore::DefaultDirectory(), fs::path("/home/pilot/.local/share/skydart"));

  if (oldData) ::setenv("XDG_DATA_HOME", savedData.c_str(), 1);
  if (oldHome)
    ::setenv("HOME", savedHome.c_str(), 1);
  else
    ::unsetenv("HOME");
}

// ---------------------------------------------------------------------------
// Another program's locks. A tool or a second copy of the game may hold the
// file for a while; the game thread never waits for it, holds what it cannot
// save, and never writes values it did not read over ones it could not.

// A connection of another program's that holds the store's write lock (or,
// exclusive, every lock) until it lets go.
class OtherProgram final {
 public:
  OtherProgram(const fs::path& file, bool exclusive) {
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    const char* sql = exclusive ? "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; SELECT count(*) FROM prefs"
                                : "BEGIN IMMEDIATE; UPDATE prefs SET int_value = 50 WHERE key = 'COIN_KEY'";
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  }
  ~OtherProgram() { LetGo(); }
  OtherProgram(const OtherProgram&) = delete;
  OtherProgram& operator=(const OtherProgram&) = delete;
  void LetGo() {
    if (!db) return;
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    db = nullptr;
  }

 private:
  sqlite3* db = nullptr;
};

// Another copy of the game, as far as the folder's lock goes.
class OtherCopy final {
 public:
  explicit OtherCopy(const fs::path& saves) {
    fs::create_directories(saves);
    fd = ::open((saves / PrefStore::LockFileName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  }
  ~OtherCopy() { Quit(); }
  OtherCopy(const OtherCopy&) = delete;
  OtherCopy& operator=(const OtherCopy&) = delete;
  void Quit() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }

 private:
  int fd = -1;
};

// Looks at the status (which retries held writes) until saving works again.
bool SavingAgainWithin(std::chrono::seconds limit) {
  const auto giveUp = std::chrono::steady_clock::now() + limit;
  while (!PrefStore::Get().Status().saving && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return PrefStore::Get().Status().saving;
}

TEST(PrefStoreLock, AWriteMeetingAnotherProgramsLockIsHeldNotWaitedFor) {
  StoreDir dir;
  auto& store = PrefStore::Get();
  store.SetInt("COIN_KEY", 1);
  store.Settle();
  // A write that waited for the lock would wait this long.
  store.SetLockWait(std::chrono::seconds(30));
  OtherProgram other(dir.File(), false);
  const auto before = std::chrono::steady_clock::now();
  store.SetInt("BEST_SCORE", 12);
  store.SetInt("BEST_SCORE", 13);
  store.Settle();
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(10));
  EXPECT_EQ(store.GetInt("BEST_SCORE", 0), 13);
  const auto status = store.Status();
  EXPECT_FALSE(status.saving);
  EXPECT_EQ(status.problem, "another program is using the save file");

  other.LetGo();
  EXPECT_TRUE(SavingAgainWithin(std::chrono::seconds(20)));
  EXPECT_FALSE(store.ValuesLost());
  dir.Relaunch();
  EXPECT_EQ(store.GetInt("COIN_KEY", 0), 50);
  EXPECT_EQ(store.GetInt("BEST_SCORE", 0), 13);
}

// Quitting while another program holds the lock: what could not reach the
// file is in the journal, and the next start saves it.
TEST(PrefStoreLock, QuittingWhileLockedKeepsTheHeldWritesForTheNextStart) {
  StoreDir dir;
  auto& store = PrefStore::Get();
  store.SetInt("COIN_KEY", 1);
  store.Settle();
  store.SetLockWait(std::chrono::milliseconds(100));
  OtherProgram other(dir.File(), false);
  store.SetInt("BEST_SCORE", 12);
  StoreDir::Take(LogLevel::Warning);
  store.Close();
  EXPECT_FALSE(store.ValuesLost());
  const auto warnings = StoreDir::Take(LogLevel::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("BEST_SCORE"), std::string::npos) << warnings[0];
  other.LetGo();
  dir.Relaunch();
  EXPECT_FALSE(store.ValuesLost());
  EXPECT_EQ(store.GetInt("COIN_KEY", 0), 50);
  EXPECT_EQ(store.GetInt("BEST_SCORE", 0), 12);
}

// Another program holds every lock while the game starts: the game cannot
// read its progress, so it must not save anything over it.
TEST(PrefStoreLock, AStoreLockedAtStartUpIsNeverWrittenOverWithDefaults) {
  StoreDir dir;
  auto& store = PrefStore::Get();
  store.SetInt("COIN_KEY", 4321);
  dir.Relaunch();
  store.SetLockWait(std::chrono::milliseconds(100));
  OtherProgram other(dir.File(), true);
  EXPECT_EQ(store.GetInt("COIN_KEY", 0), 0);
  EXPECT_FALSE(store.Status().saving);
  EXPECT_EQ(store.Status().problem, "another program is using the save file");
  store.SetInt("COIN_KEY", 1);
  EXPECT_EQ(store.GetInt("COIN_KEY", 0), 1);

  other.LetGo();
  EXPECT_TRUE(SavingAgainWithin(std::chrono::seconds(20)));
  EXPECT_EQ(store.GetInt("COIN_KEY", 0), 4321);
  EXPECT_TRUE(store.ValuesLost());
  EXPECT_FALSE(StoreDir::Take(LogLevel::Warning).empty());
  dir.Relaunch();
  EXPECT_EQ(store.GetInt("COIN_KEY", 0), 4321);
  EXPECT_TRUE(dir.FilesNamed("damaged").empty());
}

// The first screen stores the balance it has just shown. While the file
// cannot be read (or another copy writes it), that is no change the player
// made, and losing it is no loss.
TEST(PrefStoreLock, StoringAgainWhatWasReadIsNoLossWhenItCannotBeSaved) {
  StoreDir dir;
  auto& store = PrefStore::Get();
  store.SetInt("COIN_KEY", 4321);
  dir.Relaunch();
  store.SetLockWait(std::chrono::milliseconds(100));
  auto other = std::make_unique<OtherProgram>(dir.File(), true);
  store.SetInt("COIN_KEY", store.GetInt("COIN_KEY", 0));
  other->LetGo();
  EXPECT_TRUE(SavingAgainWithin(std::chrono::seconds(20)));
  EXPECT_FALSE(store.ValuesLost());

  dir.Relaunch();
  OtherCopy first(dir.saves);
  store.SetInt("COIN_KEY", store.GetInt("COIN_KEY", 0));
  store.SetInt("BEST_SCORE", store.GetInt("BEST_SCORE", 0));
  first.Quit();
  EXPECT_TRUE(SavingAgainWithin(std::chrono::seconds(5)));
  EXPECT_FALSE(store.ValuesLost());
  EXPECT_EQ(store.GetInt("COIN_KEY", 0), 4321);

  // Also when that first write is the one that finds the folder taken.
  StoreDir fresh;
  OtherCopy owner(fresh.saves);
  store.SetInt("COIN_KEY", store.GetInt("COIN_KEY", 0));
  store.Close();
  EXPECT_FALSE(store.ValuesLost());
}

TEST(PrefStoreLock, ALockLetGoWithinTheStartUpWaitIsWaitedFor) {
  StoreDir dir;
  auto& store = PrefStore::Get();
  store.SetInt("COIN_KEY", 4321);
  dir.Relaunch();
  store.SetLockWait(std::chrono::seconds(30));
  auto other = std::make_unique<OtherProgram>(dir.File(), true);
  std::thread letGo([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    other->LetGo();
  });
  EXPECT_EQ(store.GetInt("COIN_KEY", 0), 4321);
  letGo.join();
  EXPECT_TRUE(store.Status().saving);
  EXPECT_TRUE(StoreDir::Take(LogLevel::Error).empty());
}

// ---------------------------------------------------------------------------
// One writer per folder, and changes from outside. A second copy of the game
// on the same folder, or the sqlite3 tool, must never have its changes
// written over by values the game read before them.

// The sqlite3 tool: one statement, committed.
void Outside(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

std::optional<int> OnDisk(const fs::path& file, const std::string& key) {
  sqlite3* db = nullptr;
  std::optional<int> value;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db, ("SELECT int_value FROM prefs WHERE key = '" + key + "'").c_str(), -1, &query, nullptr);
    if (sqlite3_step(query) == SQLITE_ROW) value = sqlite3_column_int(query, 0);
    sqlite3_finalize(query);
  }
  sqlite3_close(db);
  return value;
}

// A save that does not fit in the journal (or finds it full) goes into the
// file on the game thread, after everything the journal held before it, and
// the journal takes the next save again.
TEST(PrefStore, ASaveTooBigForTheJournalGoesStraightIntoTheFile) {
  StoreDir dir;
  auto& store = PrefStore::Get();
  store.SetInt("COIN_KEY", 1);
  store.SetString("BIG", std::string(300 << 10, 'b'));
  EXPECT_TRUE(store.Status().saving);
  EXPECT_EQ(OnDisk(dir.File(), "COIN_KEY"), 1) << "the journal's save went in first";
  store.SetInt("COIN_KEY", 2);
  dir.Relaunch();
  EXPECT_EQ(store.GetString("BIG", "").size(), 300u << 10);
  EXPECT_EQ(store.GetInt("COIN_KEY", 0), 2);
  EXPECT_TRUE(StoreDir::Take(LogLevel::Warning).empty());
}

TEST(PrefStoreOneWriter, ASecondCopyShowsTheSaveWritesNothingAndTakesOverWhenTheFirstQuits) {
  StoreDir dir;
  auto& store = PrefStore::Get();
  store.SetInt("COIN_KEY", 15);
  dir.Relaunch();
  OtherCopy first(dir.saves);
  EXPECT_EQ(store.GetInt("COIN_KEY", 0), 15) << "the second copy shows what is saved";
  EXPECT_FALSE(store.Status().saving);
  EXPECT_EQ(store.Status().problem, PrefStore::GuestProblem);
  store.SetInt("COIN_KEY", 16);
  EXPECT_EQ(store.GetInt("COIN_KEY", 0), 16);
  EXPECT_EQ(OnDisk(dir.File(), "COIN_KEY"), 15) << "the second copy wrote";

  // The first copy earns meanwhile; the second follows what it saves.
  Outside(dir.File(), "UPDATE prefs SET int_value = 20 WHERE key = 'COIN_KEY'");
  Outside(dir.File(), "INSERT INTO prefs VALUES('BEST_SCORE', 0, 40, NULL)");
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(store.GetInt("BEST_SCORE", 0), 40);
  EXPECT_EQ(store.GetInt("COIN_KEY", 0), 16) << "its own change stands for this run";

  // The first quits: the second saves from then on, from what was saved.
  first.Quit();
  EXPECT_TRUE(SavingAgainWithin(std::chrono::seconds(5)));
  EXPECT_TRUE(store.ValuesLost()) << "the coin earned without saving was dropped, and said so";
  EXPECT_EQ(store.GetInt("COIN_KEY", 0), 20);
  store.SetInt("COIN_KEY", store.GetInt("COIN_KEY", 0) + 1);
  dir.Relaunch();
  EXPECT_EQ(store.GetInt("COIN_KEY", 0), 21);
  EXPECT_EQ(store.GetInt("BEST_SCORE", 0), 40);
}

TEST(PrefStoreOneWriter, ACopyThatFindsTheFolderTakenNeverMakesTheFile) {
  StoreDir dir;
  OtherCopy first(dir.saves);
  auto& store = PrefStore::Get();
  store.SetInt("COIN_KEY", 1);
  EXPECT_EQ(store.Status().problem, PrefStore::GuestProblem);
  EXPECT_FALSE(fs::exists(dir.File()));
  store.Close();
  EXPECT_TRUE(store.ValuesLost());
}

// A page makes the store's file only once there is something to keep: the
// balance its first screen stores again waits in memory (reads see it, and
// nothing says progress is not kept) until the next change or SyncNow. A
// copy that finds another one writing drops it as before.
TEST(PrefStoreDeferredFile, AWriteOfWhatWasReadWaitsForAChangeOrASync) {
  StoreDir dir;
  auto& store = PrefStore::Get();
  store.DeferFileCreation(true);
  struct Off {
    ~Off() { PrefStore::Get().DeferFileCreation(false); }
  } off;
  for (const bool bySync : {true, false}) {
    SCOPED_TRACE(bySync ? "made by SyncNow" : "made by a change");
    dir.Relaunch();
    fs::remove_all(dir.saves);
    store.SetInt("COIN_KEY", store.GetInt("COIN_KEY", 0));
    store.SetString("LOCKED_BG_KEY", store.GetString("LOCKED_BG_KEY", "[false]"));
    EXPECT_FALSE(fs::exists(dir.File()));
    EXPECT_TRUE(store.HasKey("COIN_KEY"));
    EXPECT_TRUE(store.Status().saving);
    if (bySync)
      store.SyncNow();
    else
      store.SetInt("BEST_SCORE", 12);
    ASSERT_TRUE(fs::exists(dir.File()));
    store.Settle();
    EXPECT_EQ(OnDisk(dir.File(), "COIN_KEY"), 0);
    EXPECT_EQ(OnDisk(dir.File(), "BEST_SCORE"), bySync ? std::nullopt : std::optional<int>(12));
    dir.Relaunch();
    EXPECT_EQ(store.GetString("LOCKED_BG_KEY", ""), "[false]");
  }

  // A change made before any read is no wait: it makes the file at once.
  dir.Relaunch();
  fs::remove_all(dir.saves);
  store.SetInt("COIN_KEY", 5);
  EXPECT_TRUE(fs::exists(dir.File()));

  dir.Relaunch();
  fs::remove_all(dir.saves);
  OtherCopy first(dir.saves);
  store.SetInt("COIN_KEY", store.GetInt("COIN_KEY", 0));
  EXPECT_EQ(store.Status().problem, PrefStore::GuestProblem);
  store.SyncNow();
  EXPECT_FALSE(fs::exists(dir.File()));
  store.Close();
  EXPECT_FALSE(store.ValuesLost()) << "storing again what was read is no loss";
  EXPECT_TRUE(StoreDir::Take(LogLevel::Error).empty());
}

// The sqlite3 tool edits the file while the game runs. Its values are read
// in before the game's next read or write, and the game's own later changes
// are added to them, not worked out from what it knew before.
TEST(PrefStoreOutside, AnotherProgramsChangesAreReadInAndKeptWithTheGamesLaterOnes) {
  StoreDir dir;
  auto& store = PrefStore::Get();
  store.SetInt("COIN_KEY", 10);
  store.SetString("LOCKED_BG_KEY", "[false,true,true,true]");
  store.Settle();
  Outside(dir.File(),
          "UPDATE prefs SET int_value = 9999 WHERE key = 'COIN_KEY';"
          "INSERT INTO prefs VALUES('BEST_SCORE', 0, 500, NULL);"
          "UPDATE prefs SET text_value = '[false,false,false,false]' WHERE key = 'LOCKED_BG_KEY'");
  // A write of another key looks first (the worker does, before it applies
  // the write; the game takes in what it found at its next read).
  store.SetInt("SELECTED_BG_KEY", 2);
  store.Settle();
  EXPECT_EQ(store.GetInt("BEST_SCORE", 0), 500);
  EXPECT_EQ(store.GetString("LOCKED_BG_KEY", ""), "[false,false,false,false]");
  store.SetInt("COIN_KEY", store.GetInt("COIN_KEY", 0) + 1);
  const auto warnings = StoreDir::Take(LogLevel::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("COIN_KEY 10 to 9999"), std::string::npos) << warnings[0];

  // A read looks too (a few times a second at most, and what the look
  // finds is read a moment later).
  store.Settle();
  Outside(dir.File(), "UPDATE prefs SET int_value = 600 WHERE key = 'BEST_SCORE'");
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (store.GetInt("BEST_SCORE", 0) != 600 && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(store.GetInt("BEST_SCORE", 0), 600);

  dir.Relaunch();
  EXPECT_EQ(store.GetInt("COIN_KEY", 0), 10000);
  EXPECT_EQ(store.GetInt("BEST_SCORE", 0), 600);
  EXPECT_EQ(store.GetInt("SELECTED_BG_KEY", 0), 2);
  EXPECT_EQ(store.GetString("LOCKED_BG_KEY", ""), "[false,false,false,false]");
}

TEST(PrefStoreOutside, AFolderMovedAwayWhileTheGameRunsIsSavedAfreshWithEverything) {
  StoreDir dir;
  auto& store = PrefStore::Get();
  store.SetInt("COIN_KEY", 7);
  store.SetInt("BEST_SCORE", 30);
  fs::rename(dir.saves, dir.root / "moved");
  store.SetInt("COIN_KEY", 8);
  store.Settle();
  EXPECT_FALSE(StoreDir::Take(LogLevel::Warning).empty());
  EXPECT_TRUE(store.Status().saving);
  dir.Relaunch();
  EXPECT_EQ(store.GetInt("COIN_KEY", 0), 8);
  EXPECT_EQ(store.GetInt("BEST_SCORE", 0), 30);
}

// Writes inside a transaction reach the file together, as one commit, or
// not at all.
TEST(PrefStoreTransaction, CommitsItsWritesAsOneOrForgetsThem) {
  StoreDir dir;
  auto& store = PrefStore::Get();
  store.SetInt("COIN_KEY", 100);
  store.Settle();
  const auto commits = PrefStore::CommitCount();
  store.BeginTransaction();
  store.SetInt("COIN_KEY", 0);
  store.BeginTransaction();
  store.SetString("LOCKED_BG_KEY", "[false,false]");
  store.CommitTransaction();
  store.SetInt("SELECTED_BG_KEY", 1);
  EXPECT_EQ(store.GetInt("COIN_KEY", -1), 0) << "reads see the transaction's writes";
  EXPECT_EQ(OnDisk(dir.File(), "COIN_KEY"), 100) << "nothing reaches the file before the commit";
  store.CommitTransaction();
  EXPECT_EQ(PrefStore::CommitCount(), commits + 1);
  store.Settle();
  EXPECT_EQ(OnDisk(dir.File(), "COIN_KEY"), 0);
  EXPECT_EQ(OnDisk(dir.File(), "SELECTED_BG_KEY"), 1);

  store.BeginTransaction();
  store.SetInt("COIN_KEY", 55);
  store.AbandonTransaction();
  EXPECT_EQ(store.GetInt("COIN_KEY", -1), 0);
  EXPECT_EQ(PrefStore::CommitCount(), commits + 1);
  dir.Relaunch();
  EXPECT_EQ(store.GetInt("COIN_KEY", -1), 0);
  EXPECT_EQ(store.GetString("LOCKED_BG_KEY", ""), "[false,false]");
}

// ---------------------------------------------------------------------------
// Damaged files. Each case makes a store file by some road, damages it, and
// says which keys must still read their values; every other key must read
// its default. The damaged file must be kept aside byte for byte, and the
// fresh file must open cleanly on the next launch.

void Exec(sqlite3* db, const char* sql) { ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; }

struct DamageCase {
  const char* name;
  std::function<void(const StoreDir&)> make;
  std::map<std::string, PrefStore::Value> kept;
  std::vector<std::string> lost;
  std::size_t keyWarnings;  // one per unreadable key that is still named
  bool manySurvive;         // some of ManyKeys() must come through
};

// A healthy store with many keys over many pages, closed cleanly (so all of
// it is in the main file).
void ManyKeys() {
  auto& store = PrefStore::Get();
  for (int i = 0; i < 400; ++i) store.SetString("key" + std::to_string(1000 + i), std::string(100, 'a' + i % 26));
  store.SetInt("COIN_KEY", 250);
  store.Close();
}

// A store file made by hand, as another tool would: `sql` runs in a fresh
// database at the store's place. With `inLog`, the database is in WAL mode and
// everything stays in its log (nothing is checkpointed on close).
void MakeByHand(const StoreDir& dir, const std::string& sql, bool inLog = false, const fs::path& at = {}) {
  const fs::path file = at.empty() ? dir.File() : at;
  fs::create_directories(file.parent_path());
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  if (inLog) {
    Exec(db, "PRAGMA journal_mode=WAL");
    sqlite3_wal_autocheckpoint(db, 0);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  }
  Exec(db, sql.c_str());
  sqlite3_close(db);
  std::error_code ec;
  fs::remove(WithSuffix(file, "-shm"), ec);
}

const std::string ourTable =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, int_value INTEGER, text_value TEXT) "
    "WITHOUT ROWID;";

// Three commits in the log: the coins, then the best score, then the waves.
void ThreeCommitsInTheLog(const StoreDir& dir) {
  MakeByHand(dir,
             ourTable +
                 "INSERT INTO prefs VALUES('COIN_KEY', 0, 10, NULL);"
                 "INSERT INTO prefs VALUES('BEST_SCORE', 0, 20, NULL);"
                 "INSERT INTO prefs VALUES('WAVES_KEY', 0, 30, NULL);",
             true);
}

void FlipByte(const fs::path& path, std::size_t at) {
  std::string bytes = ReadBytes(path);
  ASSERT_LT(at, bytes.size());
  bytes[at] = static_cast<char>(bytes[at] ^ 0x20);
  WriteBytes(path, bytes);
}

// What a kill of the game right after `write` leaves in `into`: the file as
// the last sync left it, then the log and its note as the write left them.
void KilledAfter(const fs::path& from, const fs::path& into, const std::function<void()>& write) {
  auto& store = PrefStore::Get();
  store.SyncNow();
  fs::create_directories(into);
  const auto copy = [&](const char* suffix) {
    fs::copy_file(WithSuffix(from / PrefStore::FileName, suffix), WithSuffix(into / PrefStore::FileName, suffix),
                  fs::copy_options::overwrite_existing);
  };
  copy("");
  write();
  store.Settle();
  copy(".logid");
  copy("-wal");
}

// Puts a left-behind save in place: its file and note from `save`, the log
// from `log`.
void LeaveBehind(const StoreDir& dir, const fs::path& save, const fs::path& log) {
  auto& store = PrefStore::Get();
  store.Close();
  for (const auto& [from, suffix] : {std::pair{save, ""}, {save, ".logid"}, {log, "-wal"}})
    fs::copy_file(WithSuffix(from / PrefStore::FileName, suffix), WithSuffix(dir.File(), suffix),
                  fs::copy_options::overwrite_existing);
  std::error_code ec;
  fs::remove(WithSuffix(dir.File(), "-shm"), ec);
  store.SetDirectory(dir.saves);
}

// 5,000 coins and a best of 90 in the file, then a kill right after the waves
// were written: what is left is in `into`.
void NewerSaveKilled(const StoreDir& dir, const fs::path& into) {
  auto& store = PrefStore::Get();
  store.SetDirectory(dir.saves);
  store.SetInt("COIN_KEY", 5000);
  store.SetInt("BEST_SCORE", 90);
  KilledAfter(dir.saves, into, [&] { store.SetInt("WAVES_KEY", 3); });
}

// An older log of this same save, as a kill left it in `old`: 4,321 coins
// and a best of 77 written after the file's last sync.
void OlderLogKilled(const StoreDir& dir) {
  auto& store = PrefStore::Get();
  store.SetInt("COIN_KEY", 1);
  KilledAfter(dir.saves, dir.root / "old", [&] {
    store.SetInt("COIN_KEY", 4321);
    store.SetInt("BEST_SCORE", 77);
  });
}

const DamageCase damageCases[] = {
    {"Garbage",
     [](const StoreDir& dir) {
       std::mt19937 random(7);
       std::string bytes(8192, '\0');
       for (char& c : bytes) c = static_cast<char>(random());
       WriteBytes(dir.File(), bytes);
     },
     {},
     {"COIN_KEY"},
     0,
     false},
    {"NotADatabase", [](const StoreDir& dir) { WriteBytes(dir.File(), "COIN_KEY=900\nBEST_SCORE=12\n"); }, {},
     {"COIN_KEY"}, 0, false},
    {"SomeoneElsesDatabase",
     [](const StoreDir& dir) {
       fs::create_directories(dir.saves);
       sqlite3* db = nullptr;
       sqlite3_open(dir.File().c_str(), &db);
       Exec(db, "CREATE TABLE scores(name TEXT, score INTEGER); INSERT INTO scores VALUES('ace', 99)");
       sqlite3_close(db);
     },
     {},
     {"COIN_KEY"},
     0,
     false},
    {"RowsOfTheWrongType",
     [](const StoreDir& dir) {
       // As a hand edit or another tool would leave it: the same table, but
       // nothing holds the columns to their types.
       fs::create_directories(dir.saves);
       sqlite3* db = nullptr;
       sqlite3_open(dir.File().c_str(), &db);
       Exec(db,
            "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, int_value INTEGER, "
            "text_value TEXT) WITHOUT ROWID;"
            "INSERT INTO prefs VALUES('COIN_KEY', 0, 321, NULL);"
            "INSERT INTO prefs VALUES('LOCKED_BG_KEY', 1, NULL, '[false,false]');"
            "INSERT INTO prefs VALUES('BEST_SCORE', 0, 'lots', NULL);"
            "INSERT INTO prefs VALUES('WAVES_KEY', 0, 1099511627776, NULL);"
            "INSERT INTO prefs VALUES('PLANE_NOTIFICATION_INDEX', 1, NULL, NULL);"
            "INSERT INTO prefs VALUES('VIVBRATE_KEY', 7, 0, NULL);");
       sqlite3_close(db);
     },
     {{"COIN_KEY", 321}, {"LOCKED_BG_KEY", std::string("[false,false]")}},
     {"BEST_SCORE", "WAVES_KEY", "PLANE_NOTIFICATION_INDEX", "VIVBRATE_KEY"},
     4,
     false},
    {"Truncated",
     [](const StoreDir& dir) {
       ManyKeys();
       fs::resize_file(dir.File(), fs::file_size(dir.File()) / 2);
     },
     {},
     {},
     0,
     true},
    {"PageOverwritten",
     [](const StoreDir& dir) {
       ManyKeys();
       std::string bytes = ReadBytes(dir.File());
       // Scribble over one page in the middle (pages are 4096 bytes).
       const std::size_t page = (bytes.size() / 4096 / 2) * 4096;
       for (std::size_t i = page; i < page + 4096; ++i) bytes[i] = static_cast<char>(i * 37);
       WriteBytes(dir.File(), bytes);
     },
     {},
     {},
     0,
     true},
    {"EmptyFile", [](const StoreDir& dir) { WriteBytes(dir.File(), ""); }, {}, {"COIN_KEY"}, 0, false},
    {"OneByteFile", [](const StoreDir& dir) { WriteBytes(dir.File(), "S"); }, {}, {"COIN_KEY"}, 0, false},
    {"ForeignLayout",
     [](const StoreDir& dir) {
       MakeByHand(dir, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value); INSERT INTO prefs VALUES('COIN_KEY', 900)");
     },
     {},
     {"COIN_KEY"},
     0,
     false},
    {"ViewInPlaceOfTheTable",
     [](const StoreDir& dir) {
       MakeByHand(dir,
                  "CREATE TABLE data(key TEXT, type INTEGER, int_value INTEGER, text_value TEXT);"
                  "INSERT INTO data VALUES('COIN_KEY', 0, 900, NULL);"
                  "CREATE VIEW prefs AS SELECT * FROM data");
     },
     {},
     {"COIN_KEY"},
     0,
     false},
    {"ColumnRenamedByAFlip",
     [](const StoreDir& dir) {
       MakeByHand(dir, ourTable +
                           "INSERT INTO prefs VALUES('COIN_KEY', 0, 900, NULL);"
                           "PRAGMA writable_schema=ON;"
                           "UPDATE sqlite_schema SET sql = replace(sql, 'int_value', 'int_valuf') WHERE name = 'prefs'");
     },
     {},
     {"COIN_KEY"},
     0,
     false},
    {"PlantedTrigger",
     [](const StoreDir& dir) {
       MakeByHand(dir, ourTable +
                           "INSERT INTO prefs VALUES('COIN_KEY', 0, 321, NULL);"
                           "INSERT INTO prefs VALUES('LOCKED_BG_KEY', 1, NULL, '[false,false]');"
                           "CREATE TRIGGER wipe AFTER INSERT ON prefs BEGIN DELETE FROM prefs; END;"
                           "CREATE TRIGGER wipeToo AFTER UPDATE ON prefs BEGIN DELETE FROM prefs; END");
     },
     {{"COIN_KEY", 321}, {"LOCKED_BG_KEY", std::string("[false,false]")}},
     {},
     0,
     false},
    {"LogFromAnotherDatabase",
     [](const StoreDir& dir) {
       MakeByHand(dir, ourTable + "INSERT INTO prefs VALUES('COIN_KEY', 0, 250, NULL)");
       const fs::path other = dir.root / "other.sqlite3";
       MakeByHand(dir, "CREATE TABLE scores(name TEXT, score INTEGER); INSERT INTO scores VALUES('ace', 99)", true,
                  other);
       fs::copy_file(WithSuffix(other, "-wal"), WithSuffix(dir.File(), "-wal"));
     },
     {{"COIN_KEY", 250}},
     {},
     0,
     false},
    {"LogWithAFlippedByte",
     [](const StoreDir& dir) {
       ThreeCommitsInTheLog(dir);
       // A byte in the page of the second-to-last frame: the last commit
       // comes after the break.
       const fs::path wal = WithSuffix(dir.File(), "-wal");
       const std::size_t frames = (fs::file_size(wal) - 32) / (24 + 4096);
       FlipByte(wal, 32 + (frames - 2) * (24 + 4096) + 24 + 1000);
     },
     {},
     {"WAVES_KEY"},
     0,
     false},
    {"LogWithADamagedHeader",
     [](const StoreDir& dir) {
       ThreeCommitsInTheLog(dir);
       FlipByte(WithSuffix(dir.File(), "-wal"), 17);
     },
     {},
     {"COIN_KEY", "WAVES_KEY"},
     0,
     false},
    {"LogOfAnotherSave",
     [](const StoreDir& dir) {
       auto& store = PrefStore::Get();
       const fs::path other = dir.root / "other";
       store.SetDirectory(other);
       store.SetInt("COIN_KEY", 1);
       KilledAfter(other, dir.root / "other-left", [&] { store.SetInt("COIN_KEY", 999999); });
       store.Close();
       NewerSaveKilled(dir, dir.root / "ours");
       LeaveBehind(dir, dir.root / "ours", dir.root / "other-left");
     },
     {{"COIN_KEY", 5000}, {"BEST_SCORE", 90}},
     {"WAVES_KEY"},
     0,
     false},
    {"OlderLogOfThisSave",
     [](const StoreDir& dir) {
       OlderLogKilled(dir);
       NewerSaveKilled(dir, dir.root / "new");
       LeaveBehind(dir, dir.root / "new", dir.root / "old");
     },
     {{"COIN_KEY", 5000}, {"BEST_SCORE", 90}},
     {"WAVES_KEY"},
     0,
     false},
    {"OlderLogBesideAClosedSave",
     [](const StoreDir& dir) {
       auto& store = PrefStore::Get();
       OlderLogKilled(dir);
       store.SetInt("COIN_KEY", 5000);
       store.SetInt("BEST_SCORE", 90);
       store.Close();
       fs::copy_file(WithSuffix(dir.root / "old" / PrefStore::FileName, "-wal"), WithSuffix(dir.File(), "-wal"));
       store.SetDirectory(dir.saves);
     },
     {{"COIN_KEY", 5000}, {"BEST_SCORE", 90}},
     {},
     0,
     false},
};

void PrintTo(const DamageCase& damage, std::ostream* out) { *out << damage.name; }

class DamagedStore : public testing::TestWithParam<DamageCase> {};

TEST_P(DamagedStore, KeepsWhatIsReadableAndTheDamagedFileAside) {
  const DamageCase& damage = GetParam();
  StoreDir dir;
  auto& store = PrefStore::Get();
  damage.make(dir);
  const std::string damagedBytes = ReadBytes(dir.File());
  const fs::path wal = WithSuffix(dir.File(), "-wal");
  const bool hadLog = fs::exists(wal);
  const std::string damagedLog = hadLog ? ReadBytes(wal) : "";
  StoreDir::Take(LogLevel::Info);

  // Opening: the game reads as usual and goes on.
  std::map<std::string, std::string> after;
  for (const auto& entry : store.All())
    after[entry.key] = std::holds_alternative<std::int32_t>(entry.value)
                           ? std::to_string(std::get<std::int32_t>(entry.value))
                           : std::get<std::string>(entry.value);
  for (const auto& [key, value] : damage.kept) {
    if (const auto* number = std::get_if<std::int32_t>(&value))
      EXPECT_EQ(store.GetInt(key, -1), *number) << key;
    else
      EXPECT_EQ(store.GetString(key, "?"), std::get<std::string>(value)) << key;
  }
  for (const auto& key : damage.lost) {
    EXPECT_EQ(store.GetInt(key, -1), -1) << key;
    EXPECT_EQ(store.GetString(key, "?"), "?") << key;
  }
  // Whatever survives of the many-keys store is exactly what was written.
  std::size_t survivors = 0;
  for (const auto& [key, value] : after) {
    if (key.rfind("key", 0) != 0) continue;
    const int i = std::stoi(key.substr(3)) - 1000;
    EXPECT_EQ(value, std::string(100, static_cast<char>('a' + i % 26))) << key;
    ++survivors;
  }
  if (damage.manySurvive) {
    EXPECT_GT(survivors, 0u) << "nothing of the damaged file was carried over";
  }

  auto warnings = StoreDir::Take(LogLevel::Warning);
  std::string all;
  for (const auto& line : warnings) all += line + "\n";
  ASSERT_EQ(warnings.size(), damage.keyWarnings + 1) << all;
  EXPECT_NE(warnings.back().find("damaged"), std::string::npos) << warnings.back();

  const auto aside = dir.FilesNamed(".damaged-");
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(ReadBytes(aside[0]), damagedBytes);
  EXPECT_EQ(Mode(aside[0]), 0600u);
  if (hadLog) {
    EXPECT_EQ(ReadBytes(WithSuffix(aside[0], "-wal")), damagedLog) << "the log was not kept with its file";
    EXPECT_EQ(Mode(WithSuffix(aside[0], "-wal")), 0600u);
  }

  // The fresh file is sound: the next launch finds the same values and
  // nothing to complain about.
  store.SetInt("SELECTED_PLANE_KEY", 1);
  dir.Relaunch();
  std::size_t again = 0;
  for (const auto& entry : store.All()) again += entry.key != "SELECTED_PLANE_KEY";
  EXPECT_EQ(again, after.size());
  EXPECT_EQ(store.GetInt("SELECTED_PLANE_KEY", 0), 1);
  EXPECT_TRUE(StoreDir::Take(LogLevel::Warning).empty());
  EXPECT_EQ(dir.FilesNamed(".damaged-").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedStore, testing::ValuesIn(damageCases),
                         [](const auto& test) { return std::string(test.param.name); });

// A log a kill of this very save left behind is this save's latest writes.
TEST(PrefStoreLogOwner, ALogLeftByAKillOfThisSaveIsApplied) {
  StoreDir dir;
  auto& store = PrefStore::Get();
  store.SetInt("COIN_KEY", 4321);
  store.SetInt("BEST_SCORE", 77);
  KilledAfter(dir.saves, dir.root / "killed", [&] {
    store.SetInt("COIN_KEY", 5000);
    store.SetInt("BEST_SCORE", 90);
  });
  LeaveBehind(dir, dir.root / "killed", dir.root / "killed");
  StoreDir::Take(LogLevel::Info);
  EXPECT_EQ(store.GetInt("COIN_KEY", -1), 5000);
  EXPECT_EQ(store.GetInt("BEST_SCORE", -1), 90);
  EXPECT_TRUE(StoreDir::Take(LogLevel::Warning).empty());
  EXPECT_TRUE(dir.FilesNamed("damaged").empty());
  EXPECT_EQ(Mode(WithSuffix(dir.File(), ".logid")), 0600u);
}

// ---------------------------------------------------------------------------
// The journal a kill leaves: 5,000 coins in the file, then two saves in the
// journal that no worker applied (6,000 coins; then a best of 90), and the
// journal treated as each case says. What is readable of it is applied; a
// record cut short by the kill is dropped quietly; anything else is damage,
// kept aside with a warning.

using engine::prefs::Journal;
using engine::prefs::JournalRecord;

struct JournalCase {
  const char* name;
  std::function<void(const fs::path& journal, std::size_t secondRecord)> damage;
  int coins;
  int best;
  const char* warning;  // a word of the warning, or none when it is no damage
};

// The second record starts after the first, whose length is in its head.
std::size_t SecondRecord(const fs::path& journal) {
  const std::string bytes = ReadBytes(journal);
  std::uint32_t length = 0;
  std::memcpy(&length, bytes.data() + 4096 + 4, 4);
  return 4096 + ((24 + length + 7) & ~std::size_t{7});
}

void Overwrite(const fs::path& path, std::size_t at, const std::string& bytes) {
  std::string content = ReadBytes(path);
  content.replace(at, bytes.size(), bytes);
  WriteBytes(path, content);
}

const JournalCase journalCases[] = {
    {"LeftByAKill", [](const fs::path&, std::size_t) {}, 6000, 90, nullptr},
    {"LastRecordCutShortByTheKill",
     [](const fs::path& journal, std::size_t second) { Overwrite(journal, second, std::string(4, '\0')); }, 6000, 0,
     nullptr},
    {"WrongChecksum",
     [](const fs::path& journal, std::size_t second) { FlipByte(journal, second + 24 + 6); }, 6000, 0, "checksum"},
    {"Truncated", [](const fs::path& journal, std::size_t second) { fs::resize_file(journal, second + 10); }, 6000, 0,
     "cut short"},
    {"Garbage",
     [](const fs::path& journal, std::size_t) {
       std::mt19937 random(3);
       std::string bytes(6000, '\0');
       for (char& c : bytes) c = static_cast<char>(random());
       WriteBytes(journal, bytes);
     },
     5000, 0, "not a journal"},
    {"OfAnotherSave",
     [](const fs::path& journal, std::size_t) {
       // The same saves, in a journal made for a store of another id.
       const std::string bytes = ReadBytes(journal);
       fs::remove(journal);
       std::string why;
       JournalRecord other;
       other.changes["COIN_KEY"] = PrefStore::Value(999999);
       auto made = Journal::Open(journal, 12345, why, &other);
       ASSERT_TRUE(made) << why;
     },
     5000, 0, "another save"},
};

void PrintTo(const JournalCase& journal, std::ostream* out) { *out << journal.name; }

class LeftJournal : public testing::TestWithParam<JournalCase> {};

TEST_P(LeftJournal, GivesWhatIsReadableAndKeepsDamageAside) {
  const JournalCase& left = GetParam();
  StoreDir dir;
  auto& store = PrefStore::Get();
  store.SetInt("COIN_KEY", 5000);
  store.Close();
  const fs::path journal = Journal::PathFor(dir.File());
  {
    std::string why;
    JournalRecord coins, best;
    coins.changes["COIN_KEY"] = PrefStore::Value(6000);
    best.changes["BEST_SCORE"] = PrefStore::Value(90);
    auto made = Journal::Open(journal, engine::prefs::StoreId(dir.File()), why, &coins);
    ASSERT_TRUE(made) << why;
    ASSERT_TRUE(made->Append(best));
  }
  left.damage(journal, SecondRecord(journal));
  store.SetDirectory(dir.saves);
  StoreDir::Take(LogLevel::Info);
  EXPECT_EQ(store.GetInt("COIN_KEY", -1), left.coins);
  EXPECT_EQ(store.GetInt("BEST_SCORE", 0), left.best);
  const auto warnings = StoreDir::Take(LogLevel::Warning);
  const auto aside = dir.FilesNamed(".journal.damaged-");
  if (left.warning) {
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(left.warning), std::string::npos) << warnings[0];
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(Mode(aside[0]), 0600u);
  } else {
    EXPECT_TRUE(warnings.empty()) << warnings[0];
    EXPECT_TRUE(aside.empty());
  }
  // What was applied is in the file itself now, and the next start is clean.
  dir.Relaunch();
  EXPECT_EQ(store.GetInt("COIN_KEY", -1), left.coins);
  EXPECT_EQ(store.GetInt("BEST_SCORE", 0), left.best);
  EXPECT_TRUE(StoreDir::Take(LogLevel::Warning).empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, LeftJournal, testing::ValuesIn(journalCases),
                         [](const auto& test) { return std::string(test.param.name); });

// ---------------------------------------------------------------------------
// A full disk (simulated at SQLite's file layer: every write to the store's
// files fails with "disk full").

TEST(PrefStoreFullDisk, WritesAreHeldForTheRunAndSavedByTheNextWrite) {
  StoreDir dir;
  auto& store = PrefStore::Get();
  store.SetInt("COIN_KEY", 5);
  store.SetString("LOCKED_BG_KEY", "[false,true]");
  store.SyncNow();

  store.SimulateDiskFull(true);
  store.SetInt("COIN_KEY", 6);
  // The first write lands in the journal; the worker fails to apply it, and
  // from then on the game saves (and fails) on its own.
  store.Settle();
  store.SetString("LOCKED_BG_KEY", "[false,false]");
  store.DeleteKey("SELECTED_BG_KEY");
  EXPECT_EQ(StoreDir::Take(LogLevel::Error).size(), 3u);
  // The game goes on with the values it was given.
  EXPECT_EQ(store.GetInt("COIN_KEY", 0), 6);
  EXPECT_EQ(store.GetString("LOCKED_BG_KEY", ""), "[false,false]");

  store.SimulateDiskFull(false);
  store.SetInt("BEST_SCORE", 40);
  EXPECT_TRUE(StoreDir::Take(LogLevel::Error).empty());
  dir.Relaunch();
  EXPECT_EQ(store.GetInt("COIN_KEY", 0), 6);
  EXPECT_EQ(store.GetString("LOCKED_BG_KEY", ""), "[false,false]");
  EXPECT_EQ(store.GetInt("BEST_SCORE", 0), 40);
}

TEST(PrefStoreFullDisk, QuittingOnAFullDiskLeavesTheLastGoodFile) {
  StoreDir dir;
  auto& store = PrefStore::Get();
  store.SetInt("COIN_KEY", 5);
  store.SetInt("WAVES_KEY", 10);
  store.Settle();
  // Still only in the log when the disk fills: the checkpoint cannot copy it.
  store.SimulateDiskFull(true);
  store.SetInt("COIN_KEY", 6);
  store.SyncNow();
  store.Close();
  EXPECT_FALSE(StoreDir::Take(LogLevel::Error).empty());

  // The coin that could not reach the file was kept in the journal.
  store.SimulateDiskFull(false);
  store.SetDirectory(dir.saves);
  EXPECT_EQ(store.GetInt("COIN_KEY", 0), 6);
  EXPECT_EQ(store.GetInt("WAVES_KEY", 0), 10);
  EXPECT_TRUE(StoreDir::Take(LogLevel::Warning).empty());
  EXPECT_TRUE(dir.FilesNamed("damaged").empty());
}

TEST(PrefStoreFullDisk, AFirstWriteOnAFullDiskIsSavedWhenThereIsRoom) {
  StoreDir dir;
  auto& store = PrefStore::Get();
  store.SimulateDiskFull(true);
  store.SetInt("COIN_KEY", 1);
  EXPECT_EQ(StoreDir::Take(LogLevel::Error).size(), 1u);
  EXPECT_EQ(store.GetInt("COIN_KEY", 0), 1);
  EXPECT_FALSE(fs::exists(dir.File()));

  store.SimulateDiskFull(false);
  store.SetInt("BEST_SCORE", 3);
  dir.Relaunch();
  EXPECT_EQ(store.GetInt("COIN_KEY", 0), 1);
  EXPECT_EQ(store.GetInt("BEST_SCORE", 0), 3);
}

// ---------------------------------------------------------------------------
// What the game is told while saves do not reach the file: each cause shows
// while it lasts, clears by itself once it is gone (a look at the status
// retries without waiting), and quitting while it lasts says values were lost.

struct BlockedCase {
  const char* name;
  std::function<void(const StoreDir&)> block;
  std::function<void(const StoreDir&)> unblock;
  const char* problem;
};

const BlockedCase blockedCases[] = {
    {"FullDisk", [](const StoreDir&) { PrefStore::Get().SimulateDiskFull(true); },
     [](const StoreDir&) { PrefStore::Get().SimulateDiskFull(false); }, "the disk is full"},
    {"FolderCannotBeMade",
     // A file where the folder's parent should be: no user, root included,
     // can make the folder there.
     [](const StoreDir& dir) {
       WriteBytes(dir.root / "parent", "");
       PrefStore::Get().SetDirectory(dir.root / "parent" / "saves");
     },
     [](const StoreDir& dir) {
       fs::remove(dir.root / "parent");
       fs::create_directories(dir.root / "parent");
     },
     "the save folder cannot be written"},
};

void PrintTo(const BlockedCase& blocked, std::ostream* out) { *out << blocked.name; }

class BlockedStore : public testing::TestWithParam<BlockedCase> {};

TEST_P(BlockedStore, SaysSoWhileItLastsAndSavesOnceItIsGone) {
  const BlockedCase& blocked = GetParam();
  StoreDir dir;
  auto& store = PrefStore::Get();
  EXPECT_TRUE(store.Status().saving);
  blocked.block(dir);
  store.SetInt("COIN_KEY", 6);
  store.Close();
  EXPECT_TRUE(store.ValuesLost()) << "quitting with a value that could not be saved";

  store.SetInt("COIN_KEY", 7);
  const auto status = store.Status();
  EXPECT_FALSE(status.saving);
  EXPECT_EQ(status.problem, blocked.problem);
  EXPECT_EQ(store.GetInt("COIN_KEY", 0), 7);

  blocked.unblock(dir);
  EXPECT_TRUE(SavingAgainWithin(std::chrono::seconds(20)));
  const fs::path saves = store.Directory();
  store.Close();
  store.SetDirectory(saves);
  EXPECT_FALSE(store.ValuesLost());
  EXPECT_EQ(store.GetInt("COIN_KEY", 0), 7);
}

INSTANTIATE_TEST_SUITE_P(Cases, BlockedStore, testing::ValuesIn(blockedCases),
                         [](const auto& test) { return std::string(test.param.name); });

// A save restored from a backup (or left by a crash) with files others may
// read: all three files are the player's alone once the game has opened it.
TEST(PrefStore, RestoredFilesAreMadePrivate) {
  StoreDir dir;
  ThreeCommitsInTheLog(dir);
  // As a crash leaves it: the log and its index still there.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(dir.File().c_str(), &db), SQLITE_OK);
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  Exec(db, "SELECT count(*) FROM prefs");
  sqlite3_close(db);
  const fs::path wal = WithSuffix(dir.File(), "-wal"), shm = WithSuffix(dir.File(), "-shm");
  for (const fs::path& path : {dir.File(), wal, shm}) {
    ASSERT_TRUE(fs::exists(path)) << path;
    ::chmod(path.c_str(), 0644);
  }
  auto& store = PrefStore::Get();
  EXPECT_EQ(store.GetInt("WAVES_KEY", 0), 30);
  for (const fs::path& path : {dir.File(), wal, shm}) EXPECT_EQ(Mode(path), 0600u) << path;

  // A restored file without its companions: SQLite makes them as private.
  dir.Relaunch();
  store.Close();
  for (const fs::path& path : {wal, shm}) fs::remove(path);
  ::chmod(dir.File().c_str(), 0644);
  store.SetDirectory(dir.saves);
  store.SetInt("COIN_KEY", 11);
  for (const fs::path& path : {dir.File(), wal, shm}) EXPECT_EQ(Mode(path), 0600u) << path;
  EXPECT_TRUE(StoreDir::Take(LogLevel::Warning).empty());
}

// ---------------------------------------------------------------------------
// Child processes.

struct Child {
  pid_t pid = -1;
  int out = -1;  // the child's stdout
};

Child Spawn(const std::vector<std::string>& args, const fs::path& errors) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  std::vector<char*> argv;
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  Child child;
  if (posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) child.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  child.out = fds[0];
  return child;
}

// Reads what is there (waiting at most until `until`); false at end of file.
bool ReadSome(int fd, std::string& into, std::chrono::steady_clock::time_point until) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
  pollfd wait{fd, POLLIN, 0};
  if (::poll(&wait, 1, static_cast<int>(std::max<long long>(0, left.count()))) <= 0) return true;
  char buffer[4096];
  const ssize_t got = ::read(fd, buffer, sizeof buffer);
  if (got <= 0) return false;
  into.append(buffer, static_cast<std::size_t>(got));
  return true;
}

TEST(PrefStoreFullDisk, ARealFullDiskLosesNothing) {
  StoreDir dir;
  Child child = Spawn({PREFS_CHILD, "fulldisk", (dir.root / "tmpfs").string()}, dir.root / "child.log");
  ASSERT_GT(child.pid, 0);
  std::string output;
  while (ReadSome(child.out, output, std::chrono::steady_clock::now() + std::chrono::seconds(60))) {
  }
  ::close(child.out);
  int status = 0;
  ::waitpid(child.pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << output;
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << output;
  EXPECT_EQ(WEXITSTATUS(status), 0) << output << ReadBytes(dir.root / "child.log");
}

// The child writes ever larger counts and prints each one once the store has
// taken it; it is killed at random moments. Whatever it printed must be there
// afterwards, whole: the int at least that count, the record whole and never
// behind the last printed count or ahead of the int.
TEST(PrefStoreCrash, NoAcknowledgedWriteIsLostWhenKilled) {
  StoreDir dir;
  const char* killsSetting = std::getenv("SKYDART_CRASH_KILLS");
  const int kills = killsSetting ? std::max(1, std::atoi(killsSetting)) : 200;
  const char* seedSetting = std::getenv("SKYDART_CRASH_SEED");
  const unsigned seed = seedSetting ? static_cast<unsigned>(std::atoll(seedSetting)) : std::random_device{}();
  SCOPED_TRACE("SKYDART_CRASH_SEED=" + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> lifetimeMs(0, 60);

  int known = 0;      // the highest count the int is known to have reached
  int knownText = 0;  // the same for the record
  int acknowledged = 0, killedBeforeWriting = 0;
  int lastPurchase = 0;  // the last count printed with its purchase made (every seventh)
  auto check = [&](int count, int textCount, const std::string& where) {
    ASSERT_GE(textCount, 0) << where << ": the record is torn";
    ASSERT_GE(count, known) << where << ": an acknowledged count was lost";
    ASSERT_LE(count, known + 1) << where << ": the int ran ahead of what was written";
    ASSERT_GE(textCount, knownText) << where << ": an acknowledged record was lost";
    ASSERT_LE(textCount, count) << where << ": the record ran ahead of the int";
    known = count;
    knownText = textCount;
  };

  for (int round = 1; round <= kills; ++round) {
    const std::string where = "round " + std::to_string(round);
    Child child = Spawn({PREFS_CHILD, "crash", dir.saves.string()}, dir.root / "child.log");
    ASSERT_GT(child.pid, 0);
    std::string output;
    const auto killAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(lifetimeMs(random));
    while (std::chrono::steady_clock::now() < killAt && ReadSome(child.out, output, killAt)) {
    }
    ::kill(child.pid, SIGKILL);
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    const auto drainUntil = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (ReadSome(child.out, output, drainUntil)) {
    }
    ::close(child.out);
    ASSERT_TRUE(WIFSIGNALED(status)) << where << ": the child stopped by itself\n"
                                     << ReadBytes(dir.root / "child.log");

    std::istringstream lines(output);
    std::string line;
    int expectedNext = -1;
    bool wrote = false;
    while (std::getline(lines, line)) {
      if (line.empty() || lines.eof()) break;  // a line cut short by the kill
      if (line.rfind("start ", 0) == 0) {
        int count = -1, textCount = -1;
        std::istringstream(line.substr(6)) >> count >> textCount;
        check(count, textCount, where + " (as the child found it)");
        expectedNext = count + 1;
      } else {
        const int count = std::stoi(line);
        ASSERT_EQ(count, expectedNext) << where;
        known = knownText = acknowledged = count;
        if (count % 7 == 0) lastPurchase = count;
        expectedNext = count + 1;
        wrote = true;
      }
      if (HasFatalFailure()) return;
    }
    killedBeforeWriting += !wrote;

    // Now and then, and at the end, this process opens the store itself.
    if (round % 10 == 0 || round == kills) {
      auto& store = PrefStore::Get();
      store.SetDirectory(dir.saves);
      const std::string text = store.GetString("text", "");
      check(store.GetInt("counter", 0), text.empty() ? 0 : prefs_test::DecodeCount(text), where + " (reopened)");
      const std::string locked = store.GetString("locked", "");
      ASSERT_EQ(locked.empty() ? 0 : prefs_test::DecodeCount(locked), store.GetInt("coins", 0))
          << where << ": a purchase was saved in part";
      // A kill between a count and its purchase skips that purchase (the next
      // child goes on from the count), as often as kills land there; but a
      // purchase whose count was printed is never lost.
      ASSERT_GE(store.GetInt("coins", 0), lastPurchase) << where << ": an acknowledged purchase was lost";
      store.Close();
      if (HasFatalFailure()) return;
    }
  }
  EXPECT_TRUE(StoreDir::Take(LogLevel::Warning).empty());
  EXPECT_TRUE(dir.FilesNamed("damaged").empty()) << "a crash left the store looking damaged";
  const std::string childLog = ReadBytes(dir.root / "child.log");
  EXPECT_EQ(childLog.find("[warning]"), std::string::npos) << childLog;
  EXPECT_EQ(childLog.find("[error]"), std::string::npos) << childLog;
  EXPECT_GT(acknowledged, 0);
  RecordProperty("kills", kills);
  RecordProperty("acknowledged", acknowledged);
  RecordProperty("killedBeforeWriting", killedBeforeWriting);
}

}  // namespace
