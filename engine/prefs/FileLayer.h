#pragma once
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

#include <cstdint>

namespace engine::prefs {

// Neither connection starts the log again in place, over frames a kill might
// leave behind under a newer note (see Survey.h, LogIdText): the worker's
// writes append too. Only while one of these lives on the worker's thread
// (it empties the log) may the worker's connection start the log afresh.
struct LogRestart final {
  LogRestart();
  ~LogRestart();
  LogRestart(const LogRestart&) = delete;
  LogRestart& operator=(const LogRestart&) = delete;
};

// Registers both layers with SQLite (once per process).
void RegisterFileLayers();

// The names to open the game's and the worker's connections with.
const char* GameFileLayer();
const char* WorkerFileLayer();

// While on, every write to the store's files fails as on a full disk.
void SetDiskFull(bool full);
bool DiskFull();

// Disk syncs the game's connection has asked for since the process started.
std::uint64_t GameSyncCount();

}  // namespace engine::prefs
