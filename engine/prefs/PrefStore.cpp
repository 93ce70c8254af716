#include "engine/prefs/PrefStore.h"

#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "engine/Identity.h"
#include "engine/Log.h"
#include "engine/prefs/Checkpointer.h"
#include "engine/prefs/FileLayer.h"
#include "engine/prefs/Survey.h"

// The store is one SQLite file in WAL mode with synchronous=NORMAL. A commit
// then only appends to the WAL with write(), so once a Set returns the value is
// in the kernel's hands and survives the process being killed. Durability
// against power loss comes from checkpoints (which sync the WAL, then the
// database), and those run on a worker thread with its own connection: the
// game's connection has automatic checkpoints off, so the game thread never
// waits on a disk sync.
//
// Nor does it wait on a lock. Everything the file holds is read once, when it
// is first looked at (the only moment that waits, and only up to a bound, for
// another program that holds the file), and reads are answered from memory
// after that. A write that meets another program's lock, a full disk or a
// folder it cannot write is held in memory: reads see it, and it is saved by
// the next write or by the next look at the store's status, a few times a
// second, without waiting. A file that could not be read at all is never
// written: what the game changes meanwhile was worked out from defaults.

namespace engine {

using namespace prefs;

namespace {

using Clock = std::chrono::steady_clock;

// How often held writes (or a file that could not be read) are tried again
// when only reads and status looks come in.
constexpr auto retryInterval = std::chrono::milliseconds(250);
// SQLite's smallest page; a database file shorter than this holds nothing.
constexpr std::uintmax_t smallestDatabase = 512;

// Why a write did not reach the file, in the player's words.
std::string Reason(int rc) {
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return "another program is using the save file";
    case SQLITE_FULL:
      return "the disk is full";
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
      return "the save folder cannot be written";
    default:
      return "the disk reported an error";
  }
}

// The store's files are the player's alone, whatever mode a restored copy or
// a crash left them with. SQLite gives a new -wal and -shm the database
// file's mode, so the database file is made private first.
void MakePrivate(const fs::path& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0777) != 0600)
    ::chmod(path.c_str(), 0600);
}

void MakeStorePrivate(const fs::path& file) {
  MakePrivate(file);
  MakePrivate(WithSuffix(file, "-wal"));
  MakePrivate(WithSuffix(file, "-shm"));
}

std::uintmax_t FileSize(const fs::path& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 ? static_cast<std::uintmax_t>(info.st_size) : 0;
}

// Every connection to a store refuses what a planted schema could run.
void Harden(sqlite3* db) {
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
  sqlite3_exec(db, "PRAGMA trusted_schema=OFF", nullptr, nullptr, nullptr);
  sqlite3_extended_result_codes(db, 1);
}

std::string Keys(const std::map<std::string, std::optional<Value>>& values) {
  std::string keys;
  for (const auto& entry : values) keys += (keys.empty() ? "" : ", ") + entry.first;
  return keys;
}

}  // namespace

struct PrefStore::Impl {
  enum class State {
    Closed,  // not looked at yet (or closed)
    Absent,  // no file yet: reads give defaults, the first write makes it
    Open,
    Unread,  // the file is there but could not be read: nothing is written into it
    Failed,  // the file could not be opened or made for writing: writes are held
  };

  std::mutex mutex;
  fs::path dir = DefaultDirectory();
  State state = State::Closed;
  sqlite3* db = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* removeOne = nullptr;
  sqlite3_stmt* removeAll = nullptr;
  std::unique_ptr<Checkpointer> checkpointer;

  // What the file holds: read when it is opened, kept up to date by every
  // write that reaches it.
  std::map<std::string, Value> saved;
  // Writes this run could not save yet: reads see them, and every later save
  // takes them along. A key without a value was deleted.
  std::map<std::string, std::optional<Value>> unsaved;
  bool unsavedDeleteAll = false;
  // Why the held writes are not reaching the file (for the player), and the
  // fuller story for the log.
  std::string problem;
  std::string openFailure;
  bool valuesLost = false;
  Clock::time_point nextTry{};
  std::chrono::milliseconds lockWait = DefaultLockWait;
  bool looked = false;  // the file has been looked at once this run
  bool read = false;    // and read: what the game shows came from it
  // Problems already logged this run, so a menu that reads every frame does
  // not repeat them.
  std::set<std::string> reported;

  fs::path File() const { return dir / FileName; }
  bool Holding() const { return !unsaved.empty() || unsavedDeleteAll; }

  void WarnOnce(const std::string& text) {
    if (reported.insert(text).second) Log::Warning(text);
  }

  void Look();
  void Reread(bool waitForLock);
  bool OpenForWrite();
  bool OpenFile(const fs::path& file, bool fresh);
  bool Mend(const fs::path& file, Survey& survey);
  bool OpenFresh(const fs::path& file);
  void CloseConnection(bool checkpointOnClose);
  void DropHeldWrites();

  std::optional<Value> Read(const std::string& key);
  int Apply(const std::string& key, const std::optional<Value>& value);
  int ApplyUnsaved();
  bool Save();
  void Write(const std::string& key, std::optional<Value> value);
  void RetryIfDue();
};

// The first look at the store this run: an existing file is read in full.
void PrefStore::Impl::Look() {
  if (state != State::Closed) return;
  const fs::path file = File();
  if (!Exists(file)) {
    state = State::Absent;
    return;
  }
  OpenFile(file, false);
}

// A file that could not be read is tried again. Once it reads, the writes
// held meanwhile are dropped: they were worked out from defaults, and saving
// them would replace progress the game never saw.
void PrefStore::Impl::Reread(bool waitForLock) {
  const fs::path file = File();
  nextTry = Clock::now() + retryInterval;
  if (!Exists(file)) {
    state = State::Absent;
    return;
  }
  if (waitForLock) looked = false;
  if (OpenFile(file, false)) Log::Info("Saved progress can be read again");
}

void PrefStore::Impl::DropHeldWrites() {
  if (!Holding()) return;
  Log::Warning("Saved progress could be read only now; " + std::to_string(unsaved.size()) +
               " changes made while it could not be read were not saved, so as not to overwrite it" +
               (unsaved.empty() ? std::string() : ": " + Keys(unsaved)));
  unsaved.clear();
  unsavedDeleteAll = false;
  valuesLost = true;
}

bool PrefStore::Impl::OpenForWrite() {
  Look();
  switch (state) {
    case State::Open:
      return true;
    case State::Unread:
      Reread(false);
      return state == State::Open || (state == State::Absent && OpenFresh(File()));
    case State::Closed:
    case State::Absent:
    case State::Failed:
      return Exists(File()) ? OpenFile(File(), false) : OpenFresh(File());
  }
  return false;
}

// The first write of a new store: the folder, then the file, made complete
// under a temporary name and moved into place, so that a file with the
// store's name is never empty. A -wal left without its database (the player
// deleted only the main file) is moved aside, or SQLite would replay it onto
// the new file.
bool PrefStore::Impl::OpenFresh(const fs::path& file) {
  std::string why;
  auto fail = [&](const std::string& what, const std::string& reason) {
    openFailure = what;
    problem = reason;
    state = State::Failed;
    return false;
  };
  if (!CreateDirectory(dir, why))
    return fail("could not make the folder " + dir.string() + ": " + why,
                DiskFull() ? Reason(SQLITE_FULL) : Reason(SQLITE_CANTOPEN));
  const fs::path wal = WithSuffix(file, "-wal");
  std::error_code ec;
  if (Exists(wal)) {
    const fs::path aside = WithSuffix(AsidePath(file, "orphaned"), "-wal");
    fs::rename(wal, aside, ec);
    if (ec) fs::remove(wal, ec);
    Log::Warning("A write-ahead log without its saved progress file was moved aside as " + aside.string());
  }
  fs::remove(WithSuffix(file, "-shm"), ec);
  const fs::path made = WithSuffix(file, ".new");
  for (const char* part : {"", "-wal", "-shm", "-journal"}) fs::remove(WithSuffix(made, part), ec);
  if (!CreatePrivateFile(made, why))
    return fail("could not make the file " + file.string() + ": " + why,
                DiskFull() || why == std::strerror(ENOSPC) ? Reason(SQLITE_FULL) : Reason(SQLITE_CANTOPEN));
  RegisterFileLayers();
  sqlite3* fresh = nullptr;
  int rc = sqlite3_open_v2(made.c_str(), &fresh, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, GameFileLayer());
  // Nothing in it to protect yet: no journal, no syncs.
  if (rc == SQLITE_OK)
    rc = sqlite3_exec(fresh, "PRAGMA synchronous=OFF; PRAGMA journal_mode=OFF", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(fresh, tableSql, nullptr, nullptr, nullptr);
  const std::string error = ErrorText(fresh, rc);
  sqlite3_close(fresh);
  if (rc == SQLITE_OK) {
    fs::rename(made, file, ec);
    if (ec) rc = SQLITE_CANTOPEN;
  }
  if (rc != SQLITE_OK) {
    fs::remove(made, ec);
    return fail("could not make the file " + file.string() + ": " + (ec ? ec.message() : error), Reason(rc));
  }
  return OpenFile(file, true);
}

bool PrefStore::Impl::OpenFile(const fs::path& file, bool fresh) {
  RegisterFileLayers();
  const bool wasUnread = state == State::Unread;
  // Only the first look this run waits for another program's lock; after
  // that the game thread never does.
  const int lockWaitMs = looked ? 0 : static_cast<int>(lockWait.count());
  looked = true;
  MakeStorePrivate(file);

  // The log and the file's size are looked at before SQLite sees them: SQLite
  // silently drops a log it cannot apply, and takes a file too short to be a
  // database for an empty one.
  std::string damage;
  bool hadLog = false;
  if (!fresh) {
    const fs::path wal = WithSuffix(file, "-wal");
    hadLog = FileSize(wal) > 0;
    const LogCheck log = CheckLog(wal, PageSize(file));
    const std::uintmax_t size = FileSize(file);
    if (!log.damage.empty())
      damage = log.damage;
    else if (size == 0 && !log.commits)
      damage = "it is empty";
    else if (size > 0 && size < smallestDatabase)
      damage = "it is only " + std::to_string(size) + (size == 1 ? " byte" : " bytes") + " long";
  }

  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, GameFileLayer());
  auto unread = [&](const std::string& what, int code) {
    openFailure = "could not read " + file.string() + ": " + what;
    CloseConnection(false);
    if (fresh) {
      problem = Reason(code);
      state = State::Failed;
      return false;
    }
    // A file this run has read already (and looks at again, after damage
    // or a failed write) is not one the game knows nothing of: its held
    // writes stay held and are saved once it can be opened.
    if (read) {
      problem = Reason(code);
      state = State::Failed;
      return false;
    }
    if (!wasUnread)
      Log::Error("Saved progress cannot be read (" + openFailure +
                 "); the game starts from defaults and saves nothing until it can read it");
    problem = Reason(code);
    state = State::Unread;
    nextTry = Clock::now() + retryInterval;
    return false;
  };
  if (rc != SQLITE_OK) return unread(ErrorText(db, rc), rc);
  Harden(db);
  sqlite3_busy_timeout(db, lockWaitMs);

  // An existing file is looked through before anything is written to it
  // (switching a file to WAL mode writes its header), so a damaged one is kept
  // aside exactly as it was found.
  Survey survey;
  if (!fresh) {
    survey = SurveyFile(db);
    if (survey.failure != SQLITE_OK) return unread(survey.failureText, survey.failure);
    if (wasUnread) DropHeldWrites();
    // A log from another database can make the file look damaged as SQLite
    // reads it; what the file itself holds is then read without the log.
    if (!survey.damage.empty() && hadLog) {
      Survey alone = SurveyWithoutLog(file);
      for (auto& [key, value] : alone.readable)
        if (!survey.readable.count(key) && !survey.unreadable.count(key)) survey.readable.emplace(key, value);
    }
    if (survey.damage.empty()) survey.damage = damage;
  }
  if (survey.damage.empty()) {
    // Switching a new file to WAL mode goes through the old journal, which
    // syncs; there is nothing in it to protect yet.
    if (fresh) sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    std::string mode;
    rc = sqlite3_exec(
        db, "PRAGMA journal_mode=WAL",
        [](void* out, int, char** values, char**) {
          if (values[0]) *static_cast<std::string*>(out) = values[0];
          return 0;
        },
        &mode, nullptr);
    if (rc != SQLITE_OK && !IsDamage(rc)) return unread(ErrorText(db, rc), rc);
    if (rc != SQLITE_OK) survey.damage = ErrorText(db, rc);
    // A file system without shared memory keeps the old journal: still safe,
    // but every write then waits for a sync.
    if (rc == SQLITE_OK && mode != "wal")
      WarnOnce("Saved progress cannot use a write-ahead log here (journal mode " + mode + ")");
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_wal_autocheckpoint(db, 0);
  }
  if (!survey.damage.empty()) return Mend(file, survey);

  struct {
    sqlite3_stmt** slot;
    const char* sql;
  } statements[] = {
      {&upsert, "INSERT OR REPLACE INTO prefs(key, type, int_value, text_value) VALUES(?1, ?2, ?3, ?4)"},
      {&removeOne, "DELETE FROM prefs WHERE key = ?1"},
      {&removeAll, "DELETE FROM prefs"},
  };
  for (auto& [slot, sql] : statements) {
    rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, slot, nullptr);
    if (rc != SQLITE_OK) return unread(ErrorText(db, rc), rc);
  }
  sqlite3_busy_timeout(db, 0);
  MakeStorePrivate(file);
  saved = std::move(survey.readable);
  checkpointer = std::make_unique<Checkpointer>(file, mutex);
  state = State::Open;
  read = true;
  openFailure.clear();
  return true;
}

// A damaged file: its readable values are carried into a fresh file, and the
// file itself (with its -wal) is kept aside under a stamped name, so a player
// or a developer can still look at what it held.
bool PrefStore::Impl::Mend(const fs::path& file, Survey& survey) {
  for (const auto& [key, why] : survey.unreadable)
    WarnOnce("The saved value of \"" + key + "\" cannot be read (" + why + "); it reads as its default");
  CloseConnection(false);
  const fs::path aside = AsidePath(file, "damaged");
  std::error_code ec;
  fs::rename(file, aside, ec);
  if (!ec && Exists(WithSuffix(file, "-wal"))) {
    fs::rename(WithSuffix(file, "-wal"), WithSuffix(aside, "-wal"), ec);
    if (ec) {
      // The new file must not pick up the old log; put the old file back.
      std::error_code undo;
      fs::rename(aside, file, undo);
    }
  }
  if (ec) {
    openFailure = "the file " + file.string() + " is damaged (" + survey.damage + ") and could not be moved aside (" +
                  ec.message() + "); its " + std::to_string(survey.readable.size()) +
                  " readable values are used for this run";
    Log::Error("Saved progress cannot be mended: " + openFailure);
    saved = std::move(survey.readable);
    problem = Reason(SQLITE_CANTOPEN);
    state = State::Failed;
    return false;
  }
  MakePrivate(aside);
  MakePrivate(WithSuffix(aside, "-wal"));
  fs::remove(WithSuffix(file, "-shm"), ec);
  Log::Warning("The saved progress file " + file.string() + " was damaged (" + survey.damage + "); it is kept as " +
               aside.filename().string() + " and its " + std::to_string(survey.readable.size()) +
               " readable values were carried over" +
               (survey.debris.empty() ? std::string()
                                      : " (" + std::to_string(survey.debris.size()) + " unreadable rows were not)"));
  // Until the fresh file holds them, the carried values are unsaved writes:
  // reads see them and the next save takes them along.
  if (!unsavedDeleteAll)
    for (auto& [key, value] : survey.readable)
      if (!unsaved.count(key)) unsaved.emplace(key, std::move(value));
  saved.clear();
  if (!OpenFresh(file)) return false;
  if (!Save())
    Log::Error("Could not write the carried values into the fresh file (" + problem +
               "); they are kept for this run and saved with the next write");
  return true;
}

void PrefStore::Impl::CloseConnection(bool checkpointOnClose) {
  checkpointer.reset();
  for (sqlite3_stmt** slot : {&upsert, &removeOne, &removeAll}) {
    sqlite3_finalize(*slot);
    *slot = nullptr;
  }
  if (db) {
    // A damaged file is kept as it is: no checkpoint into it on the way out.
    if (!checkpointOnClose) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(db);
    db = nullptr;
  }
  state = State::Closed;
}

std::optional<Value> PrefStore::Impl::Read(const std::string& key) {
  Look();
  if (auto it = unsaved.find(key); it != unsaved.end()) return it->second;
  if (unsavedDeleteAll) return std::nullopt;
  if (auto it = saved.find(key); it != saved.end()) return it->second;
  return std::nullopt;
}

// One key, one autocommit statement.
int PrefStore::Impl::Apply(const std::string& key, const std::optional<Value>& value) {
  sqlite3_stmt* statement = value ? upsert : removeOne;
  BindText(statement, 1, key);
  if (value) {
    if (const auto* number = std::get_if<std::int32_t>(&*value)) {
      sqlite3_bind_int(statement, 2, intType);
      sqlite3_bind_int(statement, 3, *number);
      sqlite3_bind_null(statement, 4);
    } else {
      sqlite3_bind_int(statement, 2, stringType);
      sqlite3_bind_null(statement, 3);
      BindText(statement, 4, std::get<std::string>(*value));
    }
  }
  int rc = sqlite3_step(statement);
  sqlite3_reset(statement);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// The held writes in one go: a single one as its own statement, several in
// one transaction, so that all of them reach the file or none does.
int PrefStore::Impl::ApplyUnsaved() {
  if (!Holding()) return SQLITE_OK;
  if (unsaved.size() == 1 && !unsavedDeleteAll) return Apply(unsaved.begin()->first, unsaved.begin()->second);
  int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK && unsavedDeleteAll) {
    rc = sqlite3_step(removeAll);
    sqlite3_reset(removeAll);
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  for (auto it = unsaved.begin(); rc == SQLITE_OK && it != unsaved.end(); ++it) rc = Apply(it->first, it->second);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK && !sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  return rc;
}

// Saves what is held. False, with the problem noted, when it stays held.
bool PrefStore::Impl::Save() {
  nextTry = Clock::now() + retryInterval;
  if (!OpenForWrite()) return false;
  int rc = ApplyUnsaved();
  if (rc != SQLITE_OK && IsDamage(rc)) {
    // The file turned out damaged while in use: look at it afresh, which
    // keeps it aside and carries its values (and these) into a fresh file.
    Log::Warning("Saved progress turned out damaged (" + ErrorText(db, rc) + ")");
    CloseConnection(false);
    if (!OpenForWrite()) return false;
    rc = ApplyUnsaved();
  }
  if (rc != SQLITE_OK) {
    openFailure = ErrorText(db, rc);
    problem = Reason(rc);
    return false;
  }
  if (!problem.empty())
    Log::Info("Saved progress is being written again (" + std::to_string(unsaved.size()) + " held values saved)");
  problem.clear();
  if (unsavedDeleteAll) saved.clear();
  for (auto& [key, value] : unsaved) {
    if (value)
      saved.insert_or_assign(key, std::move(*value));
    else
      saved.erase(key);
  }
  unsaved.clear();
  unsavedDeleteAll = false;
  if (checkpointer) checkpointer->Poke();
  return true;
}

void PrefStore::Impl::Write(const std::string& key, std::optional<Value> value) {
  Look();
  unsaved.insert_or_assign(key, std::move(value));
  if (state == State::Unread && Clock::now() < nextTry) {
    Log::Error("Could not save \"" + key + "\" (" + openFailure + "); it is kept for this run only");
    return;
  }
  if (Save()) return;
  Log::Error("Could not save \"" + key + "\" (" + openFailure + "); it is kept for this run and saved " +
             (state == State::Unread ? "only if the file can be read first" : "as soon as it can be"));
}

void PrefStore::Impl::RetryIfDue() {
  if (Clock::now() < nextTry) return;
  if (state == State::Unread)
    Reread(false);
  else if (Holding())
    Save();
}

// ---------------------------------------------------------------------------

PrefStore& PrefStore::Get() {
  static PrefStore store;
  return store;
}

PrefStore::PrefStore() : impl(std::make_unique<Impl>()) {}

PrefStore::~PrefStore() { Close(); }

void PrefStore::SetDirectory(std::filesystem::path dir) {
  Close();
  std::lock_guard lock(impl->mutex);
  impl->dir = std::move(dir);
  impl->valuesLost = false;
}

std::filesystem::path PrefStore::Directory() const {
  std::lock_guard lock(impl->mutex);
  return impl->dir;
}

std::filesystem::path PrefStore::DefaultDirectory() {
  // The XDG rule: a relative XDG_DATA_HOME is ignored.
  const std::string& folder = AppIdentity::Get().dataFolder;
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/') return fs::path(data) / folder;
  std::string home;
  if (const char* env = std::getenv("HOME"); env && *env) home = env;
  if (home.empty()) {
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
      home = found->pw_dir;
  }
  if (home.empty()) home = ".";
  return fs::path(home) / ".local" / "share" / folder;
}

std::int32_t PrefStore::GetInt(const std::string& key, std::int32_t defaultValue) {
  std::lock_guard lock(impl->mutex);
  auto value = impl->Read(key);
  if (value)
    if (const auto* number = std::get_if<std::int32_t>(&*value)) return *number;
  return defaultValue;
}

std::string PrefStore::GetString(const std::string& key, const std::string& defaultValue) {
  std::lock_guard lock(impl->mutex);
  auto value = impl->Read(key);
  if (value)
    if (auto* text = std::get_if<std::string>(&*value)) return std::move(*text);
  return defaultValue;
}

bool PrefStore::HasKey(const std::string& key) {
  std::lock_guard lock(impl->mutex);
  return impl->Read(key).has_value();
}

void PrefStore::SetInt(const std::string& key, std::int32_t value) {
  std::lock_guard lock(impl->mutex);
  impl->Write(key, Value(value));
}

void PrefStore::SetString(const std::string& key, const std::string& value) {
  std::lock_guard lock(impl->mutex);
  impl->Write(key, Value(value));
}

void PrefStore::DeleteKey(const std::string& key) {
  std::lock_guard lock(impl->mutex);
  impl->Look();
  // Deleting from a store that was never written needs no file.
  if (impl->state == Impl::State::Absent) {
    impl->unsaved.erase(key);
    return;
  }
  impl->Write(key, std::nullopt);
}

void PrefStore::DeleteAll() {
  std::lock_guard lock(impl->mutex);
  impl->Look();
  impl->unsaved.clear();
  if (impl->state == Impl::State::Absent) return;
  impl->unsavedDeleteAll = true;
  if (!impl->Save())
    Log::Error("Could not clear saved progress (" + impl->openFailure + "); it reads as cleared for this run");
}

void PrefStore::Flush() {
  std::lock_guard lock(impl->mutex);
  if (impl->checkpointer) impl->checkpointer->Poke();
}

void PrefStore::SyncNow() {
  std::lock_guard lock(impl->mutex);
  if (impl->Holding() && impl->state != Impl::State::Unread) impl->Save();
  if (impl->checkpointer) impl->checkpointer->SyncNow();
}

std::vector<PrefStore::Entry> PrefStore::All() {
  std::lock_guard lock(impl->mutex);
  impl->Look();
  std::map<std::string, Value> merged;
  if (!impl->unsavedDeleteAll) merged = impl->saved;
  for (const auto& [key, value] : impl->unsaved) {
    if (value)
      merged.insert_or_assign(key, *value);
    else
      merged.erase(key);
  }
  std::vector<Entry> entries;
  entries.reserve(merged.size());
  for (auto& [key, value] : merged) entries.push_back({key, std::move(value)});
  return entries;
}

PrefStore::SaveStatus PrefStore::Status() {
  std::lock_guard lock(impl->mutex);
  impl->Look();
  impl->RetryIfDue();
  SaveStatus status;
  status.saving = !impl->Holding() && impl->state != Impl::State::Unread;
  if (!status.saving) status.problem = impl->problem;
  status.valuesLost = impl->valuesLost;
  return status;
}

void PrefStore::SetLockWait(std::chrono::milliseconds wait) {
  std::lock_guard lock(impl->mutex);
  impl->lockWait = wait;
}

// Quitting may wait (up to the same bound as starting) for another
// program's lock; what still cannot be saved then is lost, and said so.
void PrefStore::Close() {
  std::lock_guard lock(impl->mutex);
  if (impl->Holding()) {
    if (impl->state == Impl::State::Unread) impl->Reread(true);
    if (impl->db) sqlite3_busy_timeout(impl->db, static_cast<int>(impl->lockWait.count()));
    if (impl->state != Impl::State::Unread && impl->Holding()) impl->Save();
    if (impl->Holding()) {
      impl->valuesLost = true;
      Log::Error("Closing with " + std::to_string(impl->unsaved.size()) + " values that could not be saved (" +
                 (impl->openFailure.empty() ? impl->problem : impl->openFailure) + "): " + Keys(impl->unsaved));
    }
  }
  impl->CloseConnection(true);
  impl->saved.clear();
  impl->unsaved.clear();
  impl->unsavedDeleteAll = false;
  impl->problem.clear();
  impl->openFailure.clear();
  impl->looked = false;
  impl->read = false;
  impl->reported.clear();
}

bool PrefStore::ValuesLost() const {
  std::lock_guard lock(impl->mutex);
  return impl->valuesLost;
}

void PrefStore::ReportUnreadable(const std::string& key, const std::string& problem) {
  std::lock_guard lock(impl->mutex);
  const bool inFile = !impl->unsaved.count(key) && !impl->unsavedDeleteAll;
  const std::optional<Value> stored = impl->Read(key);
  if (!impl->reported.insert(key + '\n' + Describe(stored)).second) return;
  if (!inFile || !stored || impl->state != Impl::State::Open) {
    Log::Warning(problem);
    return;
  }
  // VACUUM INTO writes a consistent copy (log included) into an empty file;
  // making that file first gives it the store's private mode.
  const fs::path aside = AsidePath(impl->File(), "damaged");
  std::string why;
  int rc = SQLITE_CANTOPEN;
  if (CreatePrivateFile(aside, why)) {
    sqlite3_stmt* copy = nullptr;
    rc = sqlite3_prepare_v2(impl->db, "VACUUM INTO ?1", -1, &copy, nullptr);
    if (rc == SQLITE_OK) {
      const std::string target = aside.string();
      BindText(copy, 1, target);
      rc = sqlite3_step(copy);
      if (rc == SQLITE_DONE) rc = SQLITE_OK;
      why = ErrorText(impl->db, rc);
    }
    sqlite3_finalize(copy);
  }
  if (rc == SQLITE_OK) {
    Log::Warning(problem + "; the saved progress as it was is kept as " + aside.filename().string());
  } else {
    std::error_code ec;
    if (Exists(aside) && fs::file_size(aside, ec) == 0) fs::remove(aside, ec);
    Log::Warning(problem);
    Log::Error("Could not keep a copy of the saved progress aside (" + why + ")");
  }
}

void PrefStore::SimulateDiskFull(bool full) { SetDiskFull(full); }

std::uint64_t PrefStore::GameSyncCount() { return prefs::GameSyncCount(); }

}  // namespace engine
