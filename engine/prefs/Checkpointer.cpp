#include "engine/prefs/Checkpointer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

Checkpointer::Checkpointer(std::filesystem::path storeFile, std::mutex& store, Journal* records, dev_t device,
                           ino_t inode)
    : file(std::move(storeFile)), storeMutex(store), journal(records), fileDevice(device), fileInode(inode) {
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

void Checkpointer::Journaled() {
  // Ordered with the worker's own store to `sleeping` and its look at the
  // journal (both sequentially consistent): either it sees the record, or
  // this sees it asleep.
  if (!sleeping.load()) return;
  std::lock_guard lock(mutex);
  wake.notify_all();
}

void Checkpointer::Look() {
  if (lookWanted.exchange(true)) return;
  std::lock_guard lock(mutex);
  wake.notify_all();
}

void Checkpointer::SyncNow() {
  std::unique_lock lock(mutex);
  const std::uint64_t ticket = ++requested;
  syncRequested = ticket;
  wake.notify_all();
  wake.wait(lock, [&] { return completed >= ticket; });
}

void Checkpointer::Drain() {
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

Checkpointer::Checkpointer(std::filesystem::path storeFile, std::mutex& store, Journal* records, dev_t device,
                           ino_t inode)
    : file(std::move(storeFile)), storeMutex(store), journal(records), fileDevice(device), fileInode(inode) {}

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

// The page has no journal: its writes are SQLite's own.
void Checkpointer::Journaled() {}
void Checkpointer::Look() {}
void Checkpointer::Drain() {}

#endif

Checkpointer::News Checkpointer::TakeNews() {
  std::lock_guard lock(newsMutex);
  News taken = std::move(news);
  news = News{};
  news.applied = taken.applied;
  newsWaiting.store(false, std::memory_order_release);
  return taken;
}

void Checkpointer::Pause() {
  std::lock_guard lock(applyMutex);
  paused = true;
}

void Checkpointer::Resume() {
  std::lock_guard lock(applyMutex);
  paused = false;
  halted = false;
}

// A later snapshot holds everything an earlier one did; a failure stands
// until the game has taken it.
void Checkpointer::Post(News&& found) {
  std::lock_guard lock(newsMutex);
  news.applied = std::max(news.applied, found.applied);
  if (found.snapshot) {
    news.snapshot = true;
    news.snapshotAt = found.snapshotAt;
    news.values = std::move(found.values);
  }
  if (found.failure != SQLITE_OK) {
    news.failure = found.failure;
    news.failureText = std::move(found.failureText);
    news.vanished = found.vanished;
  }
  newsWaiting.store(true, std::memory_order_release);
}

// The worker sleeps until it is called. While the game is writing into the
// journal it looks at the journal every gatherDelay instead, so a save costs
// the game thread no system call to wake it; a second without records puts
// it back to sleep.
void Checkpointer::Run() {
  std::unique_lock lock(mutex);
  bool emptyPending = false;  // the log is copied and waits to be emptied at emptyAt
  Clock::time_point emptyAt;
  std::uint64_t commitsAtCopy = 0;
  bool watching = false;  // looking at the journal until watchUntil
  Clock::time_point watchUntil;
  auto called = [&] { return dirty || stopping || requested > completed; };
  auto recordsWaiting = [&] {
    return journal && (journal->Published() > journal->Applied() || lookWanted.load());
  };
  for (;;) {
    const auto now = Clock::now();
    const auto until = watching ? now + gatherDelay : emptyPending ? emptyAt : Clock::time_point::max();
    if (watching) {
      wake.wait_until(lock, until, called);
    } else {
      sleeping.store(true);
      wake.wait_until(lock, until, [&] { return called() || recordsWaiting(); });
      sleeping.store(false);
    }
    const bool records = recordsWaiting();
    if (!called() && !records) {
      if (watching && Clock::now() > watchUntil) watching = false;
      if (emptyPending && Clock::now() >= emptyAt) {
        emptyPending = false;
        lock.unlock();
        EmptyLogIfIdle(commitsAtCopy);
        lock.lock();
      }
      continue;
    }
    if (records) {
      if (!watching && !stopping && requested == completed)
        wake.wait_for(lock, gatherDelay, [&] { return stopping || requested > completed; });
      watching = true;
      watchUntil = Clock::now() + idleBeforeEmptying;
    } else if (!stopping && requested == completed) {
      wake.wait_for(lock, gatherDelay, [&] { return stopping || requested > completed; });
    }
    const std::uint64_t ticket = requested;
    const bool forSync = syncRequested > completed && !stopping;
    const bool last = stopping;
    dirty = false;
    lock.unlock();
    ApplyJournal();
    const std::uint64_t commitsBefore = commits.load(std::memory_order_relaxed);
    const Outcome outcome = Checkpoint(forSync);
    ResetJournalIfFull();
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

bool Checkpointer::OpenConnection() {
  if (db) return true;
  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, WorkerFileLayer());
  if (rc != SQLITE_OK) {
    Failed(ErrorText(db, rc));
    sqlite3_close(db);
    db = nullptr;
    return false;
  }
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
  sqlite3_exec(db, "PRAGMA trusted_schema=OFF; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  sqlite3_extended_result_codes(db, 1);
  return true;
}

// The records the game has published since the last apply go into the file
// in one transaction. Inside it, before anything is written, the worker looks
// for another program's changes (and, the first time, reads the file in
// full): nothing can come between that look and the writes, and the game
// takes in what it found at its next read or write.
void Checkpointer::ApplyJournal() {
  if (!journal) return;
  std::lock_guard lock(applyMutex);
  if (paused || halted) return;
  const std::uint64_t applied = journal->Applied();
  const bool look = lookWanted.exchange(false);
  if (journal->Published() <= applied) {
    // Nothing to apply: only a look for another program's changes, in a
    // read transaction, which no other program's lock stands in the way of.
    News found;
    found.applied = applied;
    if (look && OpenConnection() && ApplyRecords({}, found, false) && found.snapshot) Post(std::move(found));
    return;
  }
  News found;
  found.applied = applied;
  struct stat info;
  if (::stat(file.c_str(), &info) != 0 || info.st_dev != fileDevice || info.st_ino != fileInode) {
    found.failure = SQLITE_CANTOPEN;
    found.failureText = "the save folder was moved or deleted";
    found.vanished = true;
  } else if (!OpenConnection()) {
    found.failure = SQLITE_CANTOPEN;
    found.failureText = "could not open " + file.string();
  } else {
    const auto records = journal->Read(applied);
    if (!records.empty() && ApplyRecords(records, found, true)) {
      journal->SetApplied(records.back().seq);
      found.applied = records.back().seq;
    }
  }
  if (found.failure != SQLITE_OK) halted = true;
  Post(std::move(found));
}

bool Checkpointer::ApplyRecords(const std::vector<JournalRecord>& records, News& found, bool write) {
  auto step = [&](const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); };
  int rc = step(write ? "BEGIN IMMEDIATE" : "BEGIN");
  sqlite3_stmt* statement = nullptr;
  if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db, "PRAGMA data_version", -1, &statement, nullptr);
  std::int64_t version = -1;
  if (rc == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW) version = sqlite3_column_int64(statement, 0);
  sqlite3_finalize(statement);
  if (rc == SQLITE_OK && (!snapshotTaken || version != knownVersion)) {
    rc = sqlite3_prepare_v2(db, "SELECT key, type, int_value, text_value FROM prefs", -1, &statement, nullptr);
    int row = rc == SQLITE_OK ? sqlite3_step(statement) : rc;
    for (; row == SQLITE_ROW; row = sqlite3_step(statement)) {
      const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
      std::string why;
      if (auto value = DecodeRow(statement, 1, why); key && value) found.values.insert_or_assign(key, std::move(*value));
    }
    if (rc == SQLITE_OK && row != SQLITE_DONE) rc = row;
    sqlite3_finalize(statement);
    found.snapshot = rc == SQLITE_OK;
    found.snapshotAt = journal->Applied();
  }
  for (const JournalRecord& record : records) {
    if (rc == SQLITE_OK && record.deleteAll) rc = step("DELETE FROM prefs");
    for (auto it = record.changes.begin(); rc == SQLITE_OK && it != record.changes.end(); ++it) {
      const auto& [key, value] = *it;
      rc = sqlite3_prepare_v2(db,
                              value ? "INSERT OR REPLACE INTO prefs(key, type, int_value, text_value) VALUES(?1, ?2, ?3, ?4)"
                                    : "DELETE FROM prefs WHERE key = ?1",
                              -1, &statement, nullptr);
      if (rc != SQLITE_OK) break;
      BindRow(statement, key, value);
      rc = sqlite3_step(statement);
      if (rc == SQLITE_DONE) rc = SQLITE_OK;
      sqlite3_finalize(statement);
    }
  }
  if (rc == SQLITE_OK) rc = step("COMMIT");
  if (rc != SQLITE_OK) {
    if (!sqlite3_get_autocommit(db)) step("ROLLBACK");
    found.snapshot = false;
    found.values.clear();
    if (write) {
      found.failure = rc;
      found.failureText = ErrorText(db, rc);
    }
    return false;
  }
  snapshotTaken = true;
  knownVersion = version;
  if (write) commits.fetch_add(1, std::memory_order_relaxed);
  return true;
}

// The journal starts again from the top once everything in it is applied and
// it is past half full. The game thread must not be writing meanwhile, so
// this only happens when the store's lock is free at once.
void Checkpointer::ResetJournalIfFull() {
  if (!journal || !journal->Filling()) return;
  std::lock_guard apply(applyMutex);
  if (paused || halted) return;
  std::unique_lock store(storeMutex, std::try_to_lock);
  if (!store.owns_lock() || journal->Published() != journal->Applied()) return;
  journal->Reset();
}

// forSync: the game thread is waiting in SyncNow, holding the store's lock.
Checkpointer::Outcome Checkpointer::Checkpoint(bool forSync) {
  if (!OpenConnection()) return Outcome::Retry;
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
  const LogRestart restart;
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
