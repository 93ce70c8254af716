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
// A build without threads (the web page) defines SKYDART_PREFS_WORKER as 0:
// there is then no worker, writes stay in the log, and SyncNow (on pause and
// quit) checkpoints and empties it on the game thread.

#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <thread>

#ifndef SKYDART_PREFS_WORKER
#define SKYDART_PREFS_WORKER 1
#endif

namespace engine::prefs {

class Checkpointer final {
 public:
  Checkpointer(std::filesystem::path storeFile, std::mutex& store);
  // A last checkpoint, then the worker's connection closes.
  ~Checkpointer();

  Checkpointer(const Checkpointer&) = delete;
  Checkpointer& operator=(const Checkpointer&) = delete;

  // A write was committed (called under the store's lock).
  void Poke();

  // Returns once a checkpoint that began after this call has finished (called
  // under the store's lock, which the game thread holds meanwhile).
  void SyncNow();

 private:
  enum class Outcome {
    Done,
    Copied,  // the whole log is in the database: empty it when the store is idle
    Retry,
  };

  void Run();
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
  std::mutex mutex;
  std::condition_variable wake;
  bool dirty = false;
  bool stopping = false;
  std::uint64_t requested = 0;
  std::uint64_t completed = 0;
  std::thread thread;
};

}  // namespace engine::prefs
