#include "engine/prefs/Checkpointer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "engine/Log.h"
#include "engine/prefs/FileLayer.h"
#include "engine/prefs/Survey.h"

namespace engine::prefs {

namespace {

using Clock = std::chrono::steady_clock;

// Writes come in bursts (a streak of coins, a purchase and its selection), so
// the worker lets a burst gather before it syncs: one sync covers it, still
// well within a tenth of a second of the first write.
constexpr auto gatherDelay = std::chrono::milliseconds(25);
constexpr auto retryDelay = std::chrono::seconds(1);
// How long the store must be left alone before the worker empties the log.
constexpr auto idleBeforeEmptying = std::chrono::seconds(1);
// A store written back to back is never idle for that long, so the log is
// also emptied once it has grown past this, even though that means holding
// the store (the game thread may wait a few milliseconds, once every few
// thousand writes). Without it the log grows by many megabytes a second.
constexpr std::uintmax_t logBound = 4u << 20;

}  // namespace

#if SKYDART_PREFS_WORKER

Checkpointer::Checkpointer(std::filesystem::path storeFile, std::mutex& store)
    : file(std::move(storeFile)), storeMutex(store) {
  thread = std::thread([this] { Run(); });
}

Checkpointer::~Checkpointer() {
  {
    std::lock_guard lock(mutex);
    stopping = true;
  }
  wake.notify_all();
  thread.join();
}

void Checkpointer::Poke() {
  commits.fetch_add(1, std::memory_order_relaxed);
  std::lock_guard lock(mutex);
  if (dirty) return;
  dirty = true;
  wake.notify_all();
}

void Checkpointer::SyncNow() {
  std::unique_lock lock(mutex);
  const std::uint64_t ticket = ++requested;
  wake.notify_all();
  wake.wait(lock, [&] { return completed >= ticket; });
}

#else

// The page's script (web/library.js). In a browser the store's files live in
// the page's memory, and a write lasts once the page has copied them into
// IndexedDB: each write asks for a copy soon (the page gathers a burst into
// one), and SyncNow, which the page calls when that copy is due or when it
// is being hidden or closed, checkpoints and has the files copied at once.
extern "C" void skydart_store_written(int now);

Checkpointer::Checkpointer(std::filesystem::path storeFile, std::mutex& store)
    : file(std::move(storeFile)), storeMutex(store) {}

Checkpointer::~Checkpointer() {
  Checkpoint(true);
  if (db) sqlite3_close(db);
  skydart_store_written(1);
}

void Checkpointer::Poke() {
  commits.fetch_add(1, std::memory_order_relaxed);
  skydart_store_written(0);
}

void Checkpointer::SyncNow() {
  Checkpoint(true);
  skydart_store_written(1);
}

#endif

void Checkpointer::Run() {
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
    if (emptyPending && LogSize() > logBound) {
      lock.unlock();
      EmptyLogHoldingStore();
      lock.lock();
      emptyPending = false;
    } else if (emptyPending) {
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
Checkpointer::Outcome Checkpointer::Checkpoint(bool forSync) {
  if (!db) {
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, WorkerFileLayer());
    if (rc != SQLITE_OK) {
      Failed(ErrorText(db, rc));
      sqlite3_close(db);
      db = nullptr;
      return Outcome::Retry;
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_exec(db, "PRAGMA trusted_schema=OFF; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  }
  SyncLogId();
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
void Checkpointer::EmptyLogIfIdle(std::uint64_t commitsAtCopy) {
  std::unique_lock store(storeMutex, std::try_to_lock);
  if (!store.owns_lock() || commits.load(std::memory_order_relaxed) != commitsAtCopy) return;
  EmptyLog();
}

// With nothing left to copy, a truncating checkpoint takes no sync, only a
// truncation; the game cannot be writing (see the callers). Making the
// truncation durable afterwards means the game's next log header lands in a
// file known to be empty.
void Checkpointer::EmptyLog() {
  int frames = 0, copied = 0;
  if (sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &frames, &copied) != SQLITE_OK) return;
  const int fd = ::open(WithSuffix(file, "-wal").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
  // The log that was being written is gone: a log of its name found later is
  // an old copy. (Killed before this, the note names a log that is empty.)
  if (LogSize() == 0) RecordLogId(file, LogIdText(nullptr));
}

// The note naming the log reaches the disk before the log it names does:
// the checkpoint that follows syncs the log.
void Checkpointer::SyncLogId() {
  struct stat info;
  const std::filesystem::path note = LogIdPath(file);
  if (::stat(note.c_str(), &info) != 0 || info.st_ino == syncedLogId) return;
  const int fd = ::open(note.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  const int dir = ::open(note.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  if (synced) syncedLogId = info.st_ino;
}

std::uintmax_t Checkpointer::LogSize() const {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(WithSuffix(file, "-wal"), ec);
  return ec ? 0 : size;
}

// The game cannot write while this holds the store: what it committed since
// the last copy is copied (and synced), then the log is emptied.
void Checkpointer::EmptyLogHoldingStore() {
  std::lock_guard store(storeMutex);
  int frames = 0, copied = 0;
  if (sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &frames, &copied) != SQLITE_OK) return;
  if (frames == copied) EmptyLog();
}

void Checkpointer::Failed(const std::string& why) {
  if (failing) return;
  failing = true;
  Log::Error("Could not sync saved progress to disk (" + why + "); it is kept in the write-ahead log and retried");
}

}  // namespace engine::prefs
