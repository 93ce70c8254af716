#pragma once
// The worker that makes committed writes durable: after a write it waits for
// the burst to end, then checkpoints, which syncs the WAL and the database.
//
// It also starts the log afresh (see FileLayer.h), but only when the game
// cannot be writing: on SyncNow, while the game thread waits for it with the
// store's lock held, or once the store has been left alone for a second, and
// then only if it can take the store's lock without waiting and nothing was
// committed since the log was copied. In play the log just grows between
// those moments; emptying it right after every checkpoint would hold the
// store's lock just when the next coin of a streak comes in.
//
// On the desktop it also applies the journal (see Journal.h): the records the
// game thread has written there go into SQLite in order, one transaction at a
// time, and the worker tells the game what it found (see News).
//
// A build without threads (the web page) defines SKYDART_PREFS_WORKER as 0:
// there is then no worker, writes stay in the log, and SyncNow (on pause and
// quit) checkpoints and empties it on the game thread.

#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

#include "engine/prefs/Journal.h"

#ifndef SKYDART_PREFS_WORKER
#define SKYDART_PREFS_WORKER 1
#endif

namespace engine::prefs {

class Checkpointer final {
 public:
  // With a journal (null without one), `device` and `inode` name the store
  // file the game opened: writes into a file moved away are not applied.
  Checkpointer(std::filesystem::path storeFile, std::mutex& store, Journal* records = nullptr, dev_t device = 0,
               ino_t inode = 0);
  // The journal's last records are applied, a last checkpoint is made, then
  // the worker's connection closes.
  ~Checkpointer();

  Checkpointer(const Checkpointer&) = delete;
  Checkpointer& operator=(const Checkpointer&) = delete;

  // A write was committed (called under the store's lock).
  void Poke();
  // A record was written into the journal: a worker that is asleep is woken,
  // one that is watching the journal finds it on its own (no system call).
  void Journaled();

  // The game would like to know of another program's changes to the file:
  // the worker looks soon, even with nothing to apply.
  void Look();

  // Returns once a checkpoint that began after this call has finished (called
  // under the store's lock, which the game thread holds meanwhile).
  void SyncNow();
  // Returns once every record published before the call is applied, or the
  // worker has given up on them (see News).
  void Drain();

  // What the worker found since the game last asked.
  struct News {
    std::uint64_t applied = 0;  // every record up to this one is in the file
    // The file as it stood when the worker began a transaction, with every
    // record up to snapshotAt in it: another program may have changed it.
    bool snapshot = false;
    std::uint64_t snapshotAt = 0;
    std::map<std::string, PrefStore::Value> values;
    // The records from applied + 1 on could not be applied: the worker
    // leaves them until Resume.
    int failure = SQLITE_OK;
    std::string failureText;
    bool vanished = false;  // the store file was moved or deleted
  };
  bool HasNews() const { return newsWaiting.load(std::memory_order_acquire); }
  News TakeNews();

  // The game applies the journal's records itself for a while (the worker
  // gave up on them, or the journal is full): the worker leaves the journal
  // alone until Resume. Pause waits for an apply under way.
  void Pause();
  void Resume();

 private:
  enum class Outcome {
    Done,
    Copied,  // the whole log is in the database: empty it when the store is idle
    Retry,
  };

  void Run();
  bool OpenConnection();
  void ApplyJournal();
  bool ApplyRecords(const std::vector<JournalRecord>& records, News& found, bool write);
  void Post(News&& found);
  void ResetJournalIfFull();
  Outcome Checkpoint(bool forSync);
  void EmptyLogIfIdle(std::uint64_t commitsAtCopy);
  void EmptyLog();
  void EmptyLogHoldingStore();
  void SyncLogId();
  std::uintmax_t LogSize() const;
  void Failed(const std::string& why);

  const std::filesystem::path file;
  std::mutex& storeMutex;
  sqlite3* db = nullptr;  // used by the worker thread only
  bool failing = false;   // worker thread only
  std::uintmax_t syncedLogId = 0;  // the inode of the log's note last synced
  std::atomic<std::uint64_t> commits{0};
  Journal* const journal;
  const dev_t fileDevice;
  const ino_t fileInode;
  bool snapshotTaken = false;       // worker thread only
  std::int64_t knownVersion = -1;   // worker thread only: data_version after its last commit
  std::mutex applyMutex;
  bool paused = false;  // under applyMutex
  bool halted = false;  // under applyMutex: an apply failed
  std::mutex newsMutex;
  News news;
  std::atomic<bool> newsWaiting{false};
  std::atomic<bool> sleeping{false};
  std::atomic<bool> lookWanted{false};
  std::mutex mutex;
  std::condition_variable wake;
  bool dirty = false;
  bool stopping = false;
  std::uint64_t requested = 0;
  std::uint64_t syncRequested = 0;
  std::uint64_t completed = 0;
  std::thread thread;
};

}  // namespace engine::prefs
