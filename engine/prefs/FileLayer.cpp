#include "engine/prefs/FileLayer.h"

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

#include "engine/prefs/Survey.h"

namespace engine::prefs {

namespace {

constexpr const char* gameVfsName = "prefs-game";
constexpr const char* workerVfsName = "prefs-worker";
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
  const char* name;       // the file's path (SQLite keeps it until the file closes)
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
  // A new log is named beside the store before its header is written, so a
  // log on disk is never newer than the note. If the note cannot be written
  // the log is not begun either, and the write is held like any other.
  if (shim->wal && offset == 0 && amount == walHeaderSize && shim->name) {
    std::string store = shim->name;
    if (store.size() > 4 && store.compare(store.size() - 4, 4, "-wal") == 0) {
      store.resize(store.size() - 4);
      if (!RecordLogId(store, LogIdText(static_cast<const unsigned char*>(buf))))
        return errno == ENOSPC ? SQLITE_FULL : SQLITE_IOERR_WRITE;
    }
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

// The worker, which writes the journal's records into the store, may start
// the log again only while it empties it (see AllowLogRestart).
thread_local bool logRestartAllowed = false;

int ShimShmLock(sqlite3_file* f, int offset, int n, int flags) {
  const bool restartingLog = offset == firstReaderSlot && n == readerSlots &&
                             flags == (SQLITE_SHM_LOCK | SQLITE_SHM_EXCLUSIVE);
  if (restartingLog && (Shim(f)->game || !logRestartAllowed)) return SQLITE_BUSY;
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
  shim->name = name;
  int rc = baseVfs->xOpen(baseVfs, name, shim->real, flags, outFlags);
  shim->base.pMethods = shim->real->pMethods ? &shimMethods : nullptr;
  return rc;
}

}  // namespace

void RegisterFileLayers() {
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

LogRestart::LogRestart() { logRestartAllowed = true; }
LogRestart::~LogRestart() { logRestartAllowed = false; }

const char* GameFileLayer() { return gameVfsName; }
const char* WorkerFileLayer() { return workerVfsName; }

void SetDiskFull(bool full) { diskFull.store(full); }
bool DiskFull() { return diskFull.load(); }
std::uint64_t GameSyncCount() { return gameSyncs.load(); }

}  // namespace engine::prefs
