#include "engine/PrefStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "engine/Identity.h"
#include "engine/Log.h"

// The store is one SQLite file in WAL mode with synchronous=NORMAL. A commit
// then only appends to the WAL with write(), so once a Set returns the value is
// in the kernel's hands and survives the process being killed. Durability
// against power loss comes from checkpoints (which sync the WAL, then the
// database), and those run on a worker thread with its own connection: the
// game's connection has automatic checkpoints off, so the game thread never
// waits on a disk sync.

namespace engine {
namespace fs = std::filesystem;

namespace {

constexpr int intType = 0;
constexpr int stringType = 1;
constexpr int busyTimeoutMs = 2000;
// Writes come in bursts (a streak of coins, a purchase and its selection), so
// the worker lets a burst gather before it syncs: one sync covers it, still
// well within a tenth of a second of the first write.
constexpr auto gatherDelay = std::chrono::milliseconds(25);
constexpr auto retryDelay = std::chrono::seconds(1);
// How long the store must be left alone before the worker empties the log.
constexpr auto idleBeforeEmptying = std::chrono::seconds(1);

// ---------------------------------------------------------------------------
// The store's files go through a thin layer over SQLite's own file layer. It
// does two things.
//
// It keeps disk syncs off the game thread. In WAL mode a commit only appends
// to the log, with one exception: once a checkpoint has copied the whole log
// into the database, the next writer starts the log again from the top and
// syncs its new header (so that, after a power loss, old frames left further
// down cannot be replayed over newer pages). If that writer is the game, the
// game waits for the disk. So the game's connection is not allowed to start
// the log again (it asks for an exclusive lock on all reader slots to do it,
// and is told they are busy, as if a reader were there: it simply appends).
// The worker starts the log again instead, by truncating it to nothing at a
// moment when the game is not writing. The header the game then writes goes
// into an empty file, where nothing old is left to replay, so its sync is
// skipped; any other sync the game's connection asks for is made.
//
// And it lets a test make every write fail exactly as a full disk does
// (SQLite sees SQLITE_FULL from the file, not a made-up error of ours).

constexpr const char* gameVfsName = "skydart";
constexpr const char* workerVfsName = "skydart-worker";
std::atomic<bool> diskFull{false};
std::atomic<std::uint64_t> gameSyncs{0};
sqlite3_vfs* baseVfs = nullptr;
sqlite3_vfs gameVfs;
sqlite3_vfs workerVfs;

// The WAL file's header is 32 bytes; the reader slots are shared-memory locks
// 4 to 7 (the WAL format: write 0, checkpoint 1, recover 2, read slots 3+).
constexpr int walHeaderSize = 32;
constexpr int firstReaderSlot = 4;
constexpr int readerSlots = 4;

struct ShimFile {
  sqlite3_file base;
  sqlite3_file* real;  // the base layer's file, stored right after this one
  bool game;           // opened by the game's connection
  bool wal;
  bool headerOnEmptyLog;  // the game just wrote a log header into an empty file
};

ShimFile* Shim(sqlite3_file* file) { return reinterpret_cast<ShimFile*>(file); }
sqlite3_file* Real(sqlite3_file* file) { return Shim(file)->real; }

int ShimWrite(sqlite3_file* f, const void* buf, int amount, sqlite3_int64 offset) {
  if (diskFull.load(std::memory_order_relaxed)) return SQLITE_FULL;
  ShimFile* shim = Shim(f);
  if (shim->game && shim->wal && offset == 0 && amount == walHeaderSize) {
    sqlite3_int64 size = -1;
    shim->headerOnEmptyLog = Real(f)->pMethods->xFileSize(Real(f), &size) == SQLITE_OK && size == 0;
  }
  return Real(f)->pMethods->xWrite(Real(f), buf, amount, offset);
}

int ShimSync(sqlite3_file* f, int flags) {
  ShimFile* shim = Shim(f);
  if (shim->headerOnEmptyLog) {
    shim->headerOnEmptyLog = false;
    return SQLITE_OK;
  }
  if (shim->game) gameSyncs.fetch_add(1, std::memory_order_relaxed);
  return Real(f)->pMethods->xSync(Real(f), flags);
}

int ShimShmLock(sqlite3_file* f, int offset, int n, int flags) {
  const bool restartingLog = offset == firstReaderSlot && n == readerSlots &&
                             flags == (SQLITE_SHM_LOCK | SQLITE_SHM_EXCLUSIVE);
  if (Shim(f)->game && restartingLog) return SQLITE_BUSY;
  return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}

const sqlite3_io_methods shimMethods = {
    3,
    [](sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); },
    [](sqlite3_file* f, void* buf, int amount, sqlite3_int64 offset) {
      return Real(f)->pMethods->xRead(Real(f), buf, amount, offset);
    },
    ShimWrite,
    [](sqlite3_file* f, sqlite3_int64 size) { return Real(f)->pMethods->xTruncate(Real(f), size); },
    ShimSync,
    [](sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); },
    [](sqlite3_file* f, int lock) { return Real(f)->pMethods->xLock(Real(f), lock); },
    [](sqlite3_file* f, int lock) { return Real(f)->pMethods->xUnlock(Real(f), lock); },
    [](sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); },
    [](sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); },
    [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); },
    [](sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); },
    [](sqlite3_file* f, int region, int size, int extend, void volatile** out) {
      return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
    },
    ShimShmLock,
    [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); },
    [](sqlite3_file* f, int deleteFlag) { return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag); },
    [](sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
      return Real(f)->pMethods->xFetch(Real(f), offset, amount, out);
    },
    [](sqlite3_file* f, sqlite3_int64 offset, void* page) { return Real(f)->pMethods->xUnfetch(Real(f), offset, page); },
};

int ShimOpen(bool game, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  ShimFile* shim = Shim(file);
  shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
  shim->game = game;
  shim->wal = (flags & SQLITE_OPEN_WAL) != 0;
  shim->headerOnEmptyLog = false;
  int rc = baseVfs->xOpen(baseVfs, name, shim->real, flags, outFlags);
  shim->base.pMethods = shim->real->pMethods ? &shimMethods : nullptr;
  return rc;
}

void RegisterVfs() {
  static std::once_flag once;
  std::call_once(once, [] {
    sqlite3_initialize();
    baseVfs = sqlite3_vfs_find(nullptr);
    for (sqlite3_vfs* vfs : {&gameVfs, &workerVfs}) {
      *vfs = *baseVfs;
      vfs->pNext = nullptr;
      vfs->szOsFile = static_cast<int>(sizeof(ShimFile)) + baseVfs->szOsFile;
    }
    gameVfs.zName = gameVfsName;
    gameVfs.xOpen = [](sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
      return ShimOpen(true, name, file, flags, outFlags);
    };
    workerVfs.zName = workerVfsName;
    workerVfs.xOpen = [](sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
      return ShimOpen(false, name, file, flags, outFlags);
    };
    sqlite3_vfs_register(&gameVfs, 0);
    sqlite3_vfs_register(&workerVfs, 0);
  });
}

// ---------------------------------------------------------------------------

// Corruption and "not a database" mean the file itself is damaged; every other
// error (busy, permission, I/O, full disk) is a fault of the moment, and the
// file must be left exactly as it is.
bool IsDamage(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string ErrorText(sqlite3* db, int rc) {
  std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  if (text.empty() || text == "not an error") text = sqlite3_errstr(rc);
  return text;
}

fs::path WithSuffix(const fs::path& path, const std::string& suffix) {
  fs::path result = path;
  result += suffix;
  return result;
}

bool Exists(const fs::path& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

// A name beside the store for a file kept aside, stamped with the local time:
// prefs.sqlite3.damaged-20261223-071500 (with -2, -3 ... if that is taken).
fs::path AsidePath(const fs::path& file, const std::string& what) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const fs::path base = WithSuffix(file, "." + what + "-" + stamp);
  fs::path candidate = base;
  for (int n = 2; Exists(candidate) || Exists(WithSuffix(candidate, "-wal")); ++n)
    candidate = WithSuffix(base, "-" + std::to_string(n));
  return candidate;
}

// An empty file that only its owner may read, made before SQLite sees it:
// SQLite gives its -wal and -shm files the mode of the database file.
bool CreatePrivateFile(const fs::path& path, std::string& why) {
  if (diskFull.load()) {
    why = std::strerror(ENOSPC);
    return false;
  }
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  ::fchmod(fd, 0600);
  ::close(fd);
  return true;
}

// The folder is made on the first write, private to the player. A folder that
// is already there (a --prefs-dir the player chose) keeps its own mode.
bool CreateDirectory(const fs::path& dir, std::string& why) {
  if (Exists(dir)) return true;
  if (diskFull.load()) {
    why = std::strerror(ENOSPC);
    return false;
  }
  std::error_code ec;
  if (dir.has_parent_path()) fs::create_directories(dir.parent_path(), ec);
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    why = std::strerror(errno);
    return false;
  }
  ::chmod(dir.c_str(), 0700);
  return true;
}

void BindText(sqlite3_stmt* statement, int index, const std::string& text) {
  sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

// The value of a row whose type, int_value and text_value are the columns
// from `first` on; nothing (and why) when the row does not hold a value of
// the type it claims.
std::optional<PrefStore::Value> DecodeRow(sqlite3_stmt* row, int first, std::string& why) {
  if (sqlite3_column_type(row, first) != SQLITE_INTEGER) {
    why = "its type is missing";
    return std::nullopt;
  }
  const sqlite3_int64 type = sqlite3_column_int64(row, first);
  if (type == intType) {
    if (sqlite3_column_type(row, first + 1) != SQLITE_INTEGER) {
      why = "an int without a number";
      return std::nullopt;
    }
    const sqlite3_int64 value = sqlite3_column_int64(row, first + 1);
    if (value < INT32_MIN || value > INT32_MAX) {
      why = "an int out of range (" + std::to_string(value) + ")";
      return std::nullopt;
    }
    return PrefStore::Value(static_cast<std::int32_t>(value));
  }
  if (type == stringType) {
    if (sqlite3_column_type(row, first + 2) != SQLITE_TEXT) {
      why = "a string without text";
      return std::nullopt;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, first + 2));
    return PrefStore::Value(std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(row, first + 2))));
  }
  why = "an unknown type " + std::to_string(type);
  return std::nullopt;
}

std::string Describe(const std::optional<PrefStore::Value>& value) {
  if (!value) return "-";
  if (const auto* number = std::get_if<std::int32_t>(&*value)) return "i" + std::to_string(*number);
  return "s" + std::get<std::string>(*value);
}

// What a look through an existing file found.
struct Survey {
  std::map<std::string, PrefStore::Value> readable;
  std::map<std::string, std::string> unreadable;  // key, and why its value cannot be read
  std::set<std::string> debris;  // rows whose key is not one (read from a damaged page)
  std::string damage;            // why the file is damaged, empty when sound
  int failure = SQLITE_OK;       // a fault of the moment: leave the file alone
  std::string failureText;
};

// Keys are names the game chose; a key with control bytes in it is the
// remains of a damaged page, not a value anybody saved.
bool LooksLikeKey(const std::string& key) {
  if (key.empty()) return false;
  for (unsigned char c : key)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

void ScanRows(sqlite3* db, const char* sql, Survey& survey) {
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  while (rc == SQLITE_OK || rc == SQLITE_ROW) {
    rc = sqlite3_step(statement);
    if (rc != SQLITE_ROW) break;
    const auto* bytes = sqlite3_column_blob(statement, 0);
    std::string key(bytes ? static_cast<const char*>(bytes) : "",
                    static_cast<std::size_t>(sqlite3_column_bytes(statement, 0)));
    if (sqlite3_column_type(statement, 0) != SQLITE_TEXT || !LooksLikeKey(key)) {
      survey.debris.insert(key);
      continue;
    }
    if (survey.readable.count(key) || survey.unreadable.count(key)) continue;
    std::string why;
    if (auto value = DecodeRow(statement, 1, why))
      survey.readable.emplace(std::move(key), std::move(*value));
    else
      survey.unreadable.emplace(std::move(key), why);
  }
  if (rc != SQLITE_DONE && rc != SQLITE_OK) {
    if (IsDamage(rc)) {
      if (survey.damage.empty()) survey.damage = ErrorText(db, rc);
    } else if (survey.failure == SQLITE_OK) {
      survey.failure = rc;
      survey.failureText = ErrorText(db, rc);
    }
  }
  sqlite3_finalize(statement);
}

// Reads everything that can be read from a file that is already there. A
// damaged b-tree stops a scan at the damage, so the rows are read from both
// ends: whatever lies on either side of a bad page is kept.
Survey SurveyFile(sqlite3* db) {
  Survey survey;
  sqlite3_stmt* check = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(check);
    if (rc == SQLITE_ROW) {
      const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
      if (!verdict || std::strcmp(verdict, "ok") != 0) survey.damage = verdict ? verdict : "failed its check";
      rc = SQLITE_OK;
    }
  }
  sqlite3_finalize(check);
  if (rc != SQLITE_OK && rc != SQLITE_DONE) {
    if (!IsDamage(rc)) {
      survey.failure = rc;
      survey.failureText = ErrorText(db, rc);
      return survey;
    }
    survey.damage = ErrorText(db, rc);
  }
  // SQLite refuses a file shorter than its header says (a truncated copy)
  // unless told to read what is there; only rows are read from here on.
  if (!survey.damage.empty()) sqlite3_exec(db, "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr);

  sqlite3_stmt* schema = nullptr;
  rc = sqlite3_prepare_v2(db, "SELECT count(*), count(CASE WHEN name = 'prefs' THEN 1 END) FROM sqlite_schema", -1,
                          &schema, nullptr);
  int objects = 0, prefsTables = 0;
  if (rc == SQLITE_OK && (rc = sqlite3_step(schema)) == SQLITE_ROW) {
    objects = sqlite3_column_int(schema, 0);
    prefsTables = sqlite3_column_int(schema, 1);
    rc = SQLITE_OK;
  }
  sqlite3_finalize(schema);
  if (rc != SQLITE_OK) {
    if (IsDamage(rc)) {
      if (survey.damage.empty()) survey.damage = ErrorText(db, rc);
    } else {
      survey.failure = rc;
      survey.failureText = ErrorText(db, rc);
    }
    return survey;
  }
  // An empty database is a store that was made but never written (the
  // process stopped between making the file and its first commit).
  if (objects == 0) return survey;
  if (prefsTables == 0) {
    if (survey.damage.empty()) survey.damage = "it holds no saved progress";
    return survey;
  }
  ScanRows(db, "SELECT key, type, int_value, text_value FROM prefs ORDER BY key", survey);
  if (survey.failure == SQLITE_OK)
    ScanRows(db, "SELECT key, type, int_value, text_value FROM prefs ORDER BY key DESC", survey);
  if (survey.damage.empty() && (!survey.unreadable.empty() || !survey.debris.empty()))
    survey.damage = "some values cannot be read";
  return survey;
}

// ---------------------------------------------------------------------------

// The worker that makes committed writes durable: after a write it waits for
// the burst to end, then checkpoints, which syncs the WAL and the database.
//
// It also starts the log afresh (see the file layer above), but only when the
// game cannot be writing: on SyncNow, while the game thread waits for it with
// the store's lock held, or once the store has been left alone for a second,
// and then only if it can take the store's lock without waiting and nothing
// was committed since the log was copied. In play the log just grows between
// those moments; emptying it right after every checkpoint would hold the
// store's lock just when the next coin of a streak comes in.
class Checkpointer final {
 public:
  Checkpointer(fs::path file, std::mutex& storeMutex) : file(std::move(file)), storeMutex(storeMutex) {
    thread = std::thread([this] { Run(); });
  }

  // A last checkpoint, then the worker's connection closes.
  ~Checkpointer() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    wake.notify_all();
    thread.join();
  }

  Checkpointer(const Checkpointer&) = delete;
  Checkpointer& operator=(const Checkpointer&) = delete;

  // A write was committed (called under the store's lock).
  void Poke() {
    commits.fetch_add(1, std::memory_order_relaxed);
    std::lock_guard lock(mutex);
    if (dirty) return;
    dirty = true;
    wake.notify_all();
  }

  // Returns once a checkpoint that began after this call has finished (called
  // under the store's lock, which the game thread holds meanwhile).
  void SyncNow() {
    std::unique_lock lock(mutex);
    const std::uint64_t ticket = ++requested;
    wake.notify_all();
    wake.wait(lock, [&] { return completed >= ticket; });
  }

 private:
  enum class Outcome {
    Done,
    Copied,  // the whole log is in the database: empty it when the store is idle
    Retry,
  };
  using Clock = std::chrono::steady_clock;

  void Run() {
    std::unique_lock lock(mutex);
    bool emptyPending = false;  // the log is copied and waits to be emptied at emptyAt
    Clock::time_point emptyAt;
    std::uint64_t commitsAtCopy = 0;
    auto called = [&] { return dirty || stopping || requested > completed; };
    for (;;) {
      if (!emptyPending) {
        wake.wait(lock, called);
      } else if (!wake.wait_until(lock, emptyAt, called)) {
        emptyPending = false;
        lock.unlock();
        EmptyLogIfIdle(commitsAtCopy);
        lock.lock();
        continue;
      }
      if (!stopping && requested == completed)
        wake.wait_for(lock, gatherDelay, [&] { return stopping || requested > completed; });
      const std::uint64_t ticket = requested;
      const bool forSync = requested > completed && !stopping;
      const bool last = stopping;
      dirty = false;
      lock.unlock();
      const std::uint64_t commitsBefore = commits.load(std::memory_order_relaxed);
      const Outcome outcome = Checkpoint(forSync);
      lock.lock();
      completed = ticket;
      wake.notify_all();
      if (last) break;
      emptyPending = outcome == Outcome::Copied;
      if (emptyPending) {
        emptyAt = Clock::now() + idleBeforeEmptying;
        commitsAtCopy = commitsBefore;
      } else if (outcome == Outcome::Retry) {
        dirty = true;
        wake.wait_for(lock, retryDelay, [&] { return stopping || requested > completed; });
      }
    }
    lock.unlock();
    if (db) sqlite3_close(db);
  }

  // forSync: the game thread is waiting in SyncNow, holding the store's lock.
  Outcome Checkpoint(bool forSync) {
    if (!db) {
      int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, workerVfsName);
      if (rc != SQLITE_OK) {
        Failed(ErrorText(db, rc));
        sqlite3_close(db);
        db = nullptr;
        return Outcome::Retry;
      }
      sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    }
    int frames = 0, copied = 0;
    int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &frames, &copied);
    // Busy: another process is checkpointing the same file right now.
    if (rc == SQLITE_BUSY) return Outcome::Retry;
    if (rc != SQLITE_OK) {
      Failed(ErrorText(db, rc));
      return Outcome::Retry;
    }
    if (failing) {
      failing = false;
      Log::Info("Saved progress is reaching the disk again");
    }
    if (frames <= 0 || copied != frames) return Outcome::Done;
    if (!forSync) return Outcome::Copied;
    EmptyLog();
    return Outcome::Done;
  }

  // The store has been idle since the log was copied: empty it, unless the
  // game is writing right now or has committed since (then there is something
  // to copy again, and a truncating checkpoint would copy and sync it while
  // holding the store).
  void EmptyLogIfIdle(std::uint64_t commitsAtCopy) {
    std::unique_lock store(storeMutex, std::try_to_lock);
    if (!store.owns_lock() || commits.load(std::memory_order_relaxed) != commitsAtCopy) return;
    EmptyLog();
  }

  // With nothing left to copy, a truncating checkpoint takes no sync, only a
  // truncation; the game cannot be writing (see the callers). Making the
  // truncation durable afterwards means the game's next log header lands in a
  // file known to be empty.
  void EmptyLog() {
    int frames = 0, copied = 0;
    if (sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &frames, &copied) != SQLITE_OK) return;
    const int fd = ::open(WithSuffix(file, "-wal").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      ::fsync(fd);
      ::close(fd);
    }
  }

  void Failed(const std::string& why) {
    if (failing) return;
    failing = true;
    Log::Error("Could not sync saved progress to disk (" + why + "); it is kept in the write-ahead log and retried");
  }

  const fs::path file;
  std::mutex& storeMutex;
  sqlite3* db = nullptr;  // used by the worker thread only
  bool failing = false;   // worker thread only
  std::atomic<std::uint64_t> commits{0};
  std::mutex mutex;
  std::condition_variable wake;
  bool dirty = false;
  bool stopping = false;
  std::uint64_t requested = 0;
  std::uint64_t completed = 0;
  std::thread thread;
};

}  // namespace

// ---------------------------------------------------------------------------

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
  RegisterVfs();
  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, gameVfsName);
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

PrefStore::PrefStore() : impl(new Impl) {}

PrefStore::~PrefStore() {
  Close();
  delete impl;
}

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

void PrefStore::SimulateDiskFull(bool full) { diskFull.store(full); }

std::uint64_t PrefStore::GameSyncCount() { return gameSyncs.load(); }

}  // namespace engine
