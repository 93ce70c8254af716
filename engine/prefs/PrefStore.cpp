#include "engine/prefs/PrefStore.h"

#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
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

namespace engine {

using namespace prefs;

namespace {

constexpr int busyTimeoutMs = 2000;

}  // namespace

struct PrefStore::Impl {
  enum class State {
    Closed,  // not looked at yet (or closed)
    Absent,  // no file yet: reads give defaults, the first write makes it
    Open,
    Failed,  // could not be opened: reads see what this run holds, writes retry
  };

  std::mutex mutex;
  fs::path dir = DefaultDirectory();
  State state = State::Closed;
  sqlite3* db = nullptr;
  sqlite3_stmt* selectOne = nullptr;
  sqlite3_stmt* selectAll = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* removeOne = nullptr;
  sqlite3_stmt* removeAll = nullptr;
  std::unique_ptr<Checkpointer> checkpointer;

  // Writes this run could not save (a full disk, an I/O error): reads see
  // them, and every later write saves them too. Nothing marks a deleted key.
  std::map<std::string, std::optional<Value>> unsaved;
  bool unsavedDeleteAll = false;
  bool writesFailing = false;
  // Why the file could not be opened, when it could not.
  std::string openFailure;
  // The readable values of a damaged file that could not be moved aside.
  std::map<std::string, Value> rescued;
  // Problems already logged this run, so a menu that reads every frame does
  // not repeat them.
  std::set<std::string> reported;

  fs::path File() const { return dir / FileName; }

  void WarnOnce(const std::string& text) {
    if (reported.insert(text).second) Log::Warning(text);
  }
  void ErrorOnce(const std::string& text) {
    if (reported.insert(text).second) Log::Error(text);
  }

  bool Ensure(bool forWrite);
  bool OpenFile(const fs::path& file, bool fresh);
  bool Mend(const fs::path& file, Survey& survey);
  bool OpenFresh(const fs::path& file);
  void CloseConnection(bool checkpointOnClose);

  std::optional<Value> Read(const std::string& key);
  int Apply(const std::string& key, const std::optional<Value>& value);
  int ApplyUnsaved(const std::string* key, const std::optional<Value>* value);
  void Write(const std::string& key, std::optional<Value> value);
  void Saved();
  void Unreachable(int rc);
};

bool PrefStore::Impl::Ensure(bool forWrite) {
  if (state == State::Open) return true;
  if (state == State::Failed && !forWrite) return false;
  const fs::path file = File();
  if (!Exists(file)) {
    if (!forWrite) {
      state = State::Absent;
      return false;
    }
    return OpenFresh(file);
  }
  return OpenFile(file, false);
}

// The first write of a new store: the folder, an empty private file, then
// SQLite. A -wal left without its database (the player deleted only the main
// file) is moved aside, or SQLite would replay it onto the new file.
bool PrefStore::Impl::OpenFresh(const fs::path& file) {
  std::string why;
  if (!CreateDirectory(dir, why)) {
    openFailure = "could not make the folder " + dir.string() + ": " + why;
    state = State::Failed;
    return false;
  }
  const fs::path wal = WithSuffix(file, "-wal");
  if (Exists(wal)) {
    const fs::path aside = WithSuffix(AsidePath(file, "orphaned"), "-wal");
    std::error_code ec;
    fs::rename(wal, aside, ec);
    if (ec) fs::remove(wal, ec);
    Log::Warning("A write-ahead log without its saved progress file was moved aside as " + aside.string());
  }
  std::error_code ec;
  fs::remove(WithSuffix(file, "-shm"), ec);
  if (!CreatePrivateFile(file, why)) {
    openFailure = "could not make the file " + file.string() + ": " + why;
    state = State::Failed;
    return false;
  }
  return OpenFile(file, true);
}

bool PrefStore::Impl::OpenFile(const fs::path& file, bool fresh) {
  RegisterFileLayers();
  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, GameFileLayer());
  auto fail = [&](const std::string& what) {
    openFailure = "could not open " + file.string() + ": " + what;
    CloseConnection(false);
    state = State::Failed;
    return false;
  };
  if (rc != SQLITE_OK) return fail(ErrorText(db, rc));
  sqlite3_busy_timeout(db, busyTimeoutMs);
  sqlite3_extended_result_codes(db, 1);

  // An existing file is looked through before anything is written to it
  // (switching a file to WAL mode writes its header), so a damaged one is kept
  // aside exactly as it was found.
  Survey survey;
  if (!fresh) {
    survey = SurveyFile(db);
    if (survey.failure != SQLITE_OK) return fail(survey.failureText);
  }
  if (survey.damage.empty()) {
    // Switching a new, empty file to WAL mode goes through the old journal,
    // which syncs; there is nothing in it to protect yet.
    if (fresh) sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    std::string mode;
    rc = sqlite3_exec(
        db, "PRAGMA journal_mode=WAL",
        [](void* out, int, char** values, char**) {
          if (values[0]) *static_cast<std::string*>(out) = values[0];
          return 0;
        },
        &mode, nullptr);
    if (rc != SQLITE_OK && !IsDamage(rc)) return fail(ErrorText(db, rc));
    if (rc != SQLITE_OK) survey.damage = ErrorText(db, rc);
    // A file system without shared memory keeps the old journal: still safe,
    // but every write then waits for a sync.
    if (rc == SQLITE_OK && mode != "wal")
      WarnOnce("Saved progress cannot use a write-ahead log here (journal mode " + mode + ")");
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_wal_autocheckpoint(db, 0);
  }
  if (!survey.damage.empty()) return Mend(file, survey);

  rc = sqlite3_exec(db,
                    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
                    "int_value INTEGER, text_value TEXT) WITHOUT ROWID",
                    nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return fail(ErrorText(db, rc));
  struct {
    sqlite3_stmt** slot;
    const char* sql;
  } statements[] = {
      {&selectOne, "SELECT type, int_value, text_value FROM prefs WHERE key = ?1"},
      {&selectAll, "SELECT key, type, int_value, text_value FROM prefs ORDER BY key"},
      {&upsert, "INSERT OR REPLACE INTO prefs(key, type, int_value, text_value) VALUES(?1, ?2, ?3, ?4)"},
      {&removeOne, "DELETE FROM prefs WHERE key = ?1"},
      {&removeAll, "DELETE FROM prefs"},
  };
  for (auto& [slot, sql] : statements) {
    rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, slot, nullptr);
    if (rc != SQLITE_OK) return fail(ErrorText(db, rc));
  }
  // A file made by hand or restored from a backup may be readable by others.
  struct stat info;
  if (::stat(file.c_str(), &info) == 0 && (info.st_mode & 077) != 0) ::chmod(file.c_str(), 0600);
  checkpointer = std::make_unique<Checkpointer>(file, mutex);
  state = State::Open;
  openFailure.clear();
  rescued.clear();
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
    rescued = std::move(survey.readable);
    state = State::Failed;
    return false;
  }
  fs::remove(WithSuffix(file, "-shm"), ec);
  Log::Warning("The saved progress file " + file.string() + " was damaged (" + survey.damage + "); it is kept as " +
               aside.filename().string() + " and its " + std::to_string(survey.readable.size()) +
               " readable values were carried over" +
               (survey.debris.empty() ? std::string()
                                      : " (" + std::to_string(survey.debris.size()) + " unreadable rows were not)"));
  // Until the fresh file holds them, the carried values are unsaved writes:
  // reads see them and the next write saves them.
  for (auto& [key, value] : survey.readable)
    if (!unsaved.count(key)) unsaved.emplace(key, std::move(value));
  if (!OpenFresh(file)) return false;
  int rc = ApplyUnsaved(nullptr, nullptr);
  if (rc == SQLITE_OK) {
    Saved();
  } else {
    writesFailing = true;
    Log::Error("Could not write the carried values into the fresh file (" + ErrorText(db, rc) +
               "); they are kept for this run and saved with the next write");
  }
  return true;
}

void PrefStore::Impl::CloseConnection(bool checkpointOnClose) {
  checkpointer.reset();
  for (sqlite3_stmt** slot : {&selectOne, &selectAll, &upsert, &removeOne, &removeAll}) {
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

// The file turned out damaged while in use: close it, so that the next read or
// write looks at it afresh and mends it.
void PrefStore::Impl::Unreachable(int rc) {
  if (IsDamage(rc)) CloseConnection(false);
}

std::optional<PrefStore::Value> PrefStore::Impl::Read(const std::string& key) {
  if (auto it = unsaved.find(key); it != unsaved.end()) return it->second;
  if (unsavedDeleteAll) return std::nullopt;
  if (!Ensure(false)) {
    if (state == State::Failed) ErrorOnce("Saved progress cannot be read: " + openFailure);
    auto it = rescued.find(key);
    if (it == rescued.end()) return std::nullopt;
    return it->second;
  }
  BindText(selectOne, 1, key);
  std::optional<Value> result;
  int rc = sqlite3_step(selectOne);
  std::string why;
  if (rc == SQLITE_ROW) {
    result = DecodeRow(selectOne, 0, why);
    if (!result) why = "The saved value of \"" + key + "\" cannot be read (" + why + "); it reads as its default";
  } else if (rc != SQLITE_DONE) {
    why = "Could not read saved progress (" + ErrorText(db, rc) + "); \"" + key + "\" reads as its default";
  }
  sqlite3_reset(selectOne);
  if (!why.empty()) WarnOnce(why);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) Unreachable(rc);
  return result;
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

// The held writes (and the new one, if any) in one transaction: all of them
// reach the file or none does.
int PrefStore::Impl::ApplyUnsaved(const std::string* key, const std::optional<Value>* value) {
  int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK && unsavedDeleteAll) {
    rc = sqlite3_step(removeAll);
    sqlite3_reset(removeAll);
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  for (auto it = unsaved.begin(); rc == SQLITE_OK && it != unsaved.end(); ++it) rc = Apply(it->first, it->second);
  if (rc == SQLITE_OK && key) rc = Apply(*key, *value);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK && !sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  return rc;
}

void PrefStore::Impl::Saved() {
  if (writesFailing)
    Log::Info("Saved progress is being written again (" + std::to_string(unsaved.size()) + " held values saved)");
  writesFailing = false;
  unsaved.clear();
  unsavedDeleteAll = false;
  if (checkpointer) checkpointer->Poke();
}

void PrefStore::Impl::Write(const std::string& key, std::optional<Value> value) {
  std::string why;
  if (Ensure(true)) {
    const bool alone = unsaved.empty() && !unsavedDeleteAll;
    int rc = alone ? Apply(key, value) : ApplyUnsaved(&key, &value);
    if (rc == SQLITE_OK) {
      Saved();
      return;
    }
    why = ErrorText(db, rc);
    Unreachable(rc);
  } else {
    why = openFailure;
  }
  unsaved[key] = std::move(value);
  writesFailing = true;
  Log::Error("Could not save \"" + key + "\" (" + why + "); it is kept for this run and saved with the next write");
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
}

std::filesystem::path PrefStore::Directory() const {
  std::lock_guard lock(impl->mutex);
  return impl->dir;
}

std::filesystem::path PrefStore::DefaultDirectory() {
  // The XDG rule: a relative XDG_DATA_HOME is ignored.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/') return fs::path(data) / AppIdentity::Get().dataFolder;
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
  return fs::path(home) / ".local" / "share" / AppIdentity::Get().dataFolder;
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
  // Deleting from a store that was never written needs no file.
  if (!Exists(impl->File()) && impl->state != Impl::State::Open) {
    impl->unsaved.erase(key);
    impl->rescued.erase(key);
    return;
  }
  impl->Write(key, std::nullopt);
}

void PrefStore::DeleteAll() {
  std::lock_guard lock(impl->mutex);
  impl->unsaved.clear();
  impl->rescued.clear();
  if (!Exists(impl->File()) && impl->state != Impl::State::Open) return;
  impl->unsavedDeleteAll = true;
  if (impl->Ensure(true)) {
    int rc = impl->ApplyUnsaved(nullptr, nullptr);
    if (rc == SQLITE_OK) {
      impl->Saved();
      return;
    }
    Log::Error("Could not clear saved progress (" + ErrorText(impl->db, rc) + "); it reads as cleared for this run");
    impl->Unreachable(rc);
  }
  impl->writesFailing = true;
}

void PrefStore::Flush() {
  std::lock_guard lock(impl->mutex);
  if (impl->checkpointer) impl->checkpointer->Poke();
}

void PrefStore::SyncNow() {
  std::lock_guard lock(impl->mutex);
  if ((!impl->unsaved.empty() || impl->unsavedDeleteAll) && impl->Ensure(true)) {
    int rc = impl->ApplyUnsaved(nullptr, nullptr);
    if (rc == SQLITE_OK)
      impl->Saved();
    else
      impl->Unreachable(rc);
  }
  if (impl->checkpointer) impl->checkpointer->SyncNow();
}

std::vector<PrefStore::Entry> PrefStore::All() {
  std::lock_guard lock(impl->mutex);
  std::map<std::string, Value> merged;
  if (impl->Ensure(false)) {
    int rc;
    while ((rc = sqlite3_step(impl->selectAll)) == SQLITE_ROW) {
      std::string key(reinterpret_cast<const char*>(sqlite3_column_text(impl->selectAll, 0)),
                      static_cast<std::size_t>(sqlite3_column_bytes(impl->selectAll, 0)));
      std::string why;
      if (auto value = DecodeRow(impl->selectAll, 1, why))
        merged.emplace(std::move(key), std::move(*value));
      else
        impl->WarnOnce("The saved value of \"" + key + "\" cannot be read (" + why + "); it reads as its default");
    }
    const std::string why = rc == SQLITE_DONE ? "" : ErrorText(impl->db, rc);
    sqlite3_reset(impl->selectAll);
    if (!why.empty()) {
      impl->WarnOnce("Could not read all saved progress (" + why + ")");
      impl->Unreachable(rc);
    }
  } else {
    merged = impl->rescued;
  }
  if (impl->unsavedDeleteAll) merged.clear();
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

void PrefStore::Close() {
  std::lock_guard lock(impl->mutex);
  if (!impl->unsaved.empty() || impl->unsavedDeleteAll) {
    int rc = impl->Ensure(true) ? impl->ApplyUnsaved(nullptr, nullptr) : SQLITE_CANTOPEN;
    if (rc == SQLITE_OK) {
      impl->Saved();
    } else {
      std::string keys;
      for (const auto& [key, value] : impl->unsaved) keys += (keys.empty() ? "" : ", ") + key;
      Log::Error("Closing with " + std::to_string(impl->unsaved.size()) +
                 " values that could not be saved: " + keys);
    }
  }
  impl->CloseConnection(true);
  impl->unsaved.clear();
  impl->unsavedDeleteAll = false;
  impl->writesFailing = false;
  impl->rescued.clear();
  impl->reported.clear();
}

void PrefStore::ReportUnreadable(const std::string& key, const std::string& problem) {
  std::lock_guard lock(impl->mutex);
  const bool inFile = !impl->unsaved.count(key) && !impl->unsavedDeleteAll;
  const std::optional<Value> stored = impl->Read(key);
  if (!impl->reported.insert(key + '\n' + Describe(stored)).second) return;
  if (!inFile || !stored || !impl->Ensure(false)) {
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
