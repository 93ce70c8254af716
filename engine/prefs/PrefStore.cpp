#include "engine/prefs/PrefStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <random>
#include <cerrno>
#include <chrono>
#include <cstdio>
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
#include "engine/prefs/Journal.h"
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
//
// On the desktop a save does not reach SQLite on the game thread at all. It
// is copied into the journal (Journal.h), a file mapped into memory that
// survives a kill, and the worker applies it to SQLite a few milliseconds
// later. Even one system call per save costs more after a pause between
// saves (a streak of coins in flight) than a frame can give it, and the
// journal needs none. The worker looks for another program's changes and for
// a file moved away before it applies; the game thread takes in what it found
// at its next read or write. Should the worker fail to apply (another
// program's lock, a full disk, damage), the game goes back to saving through
// SQLite itself, as above, until a save gets through; the journal keeps every
// save meanwhile, so a kill or a quit loses none of them.

namespace engine {

using namespace prefs;

namespace {

using Clock = std::chrono::steady_clock;

// How often held writes (or a file that could not be read) are tried again
// when only reads and status looks come in.
constexpr auto retryInterval = std::chrono::milliseconds(250);
// How often reads look for changes another program made to the file (every
// write looks first, inside its own transaction).
constexpr auto outsideCheckInterval = std::chrono::milliseconds(20);
// SQLite's smallest page; a database file shorter than this holds nothing.
constexpr std::uintmax_t smallestDatabase = 512;
std::atomic<std::uint64_t> commitCount{0};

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

// Copies kept of single unreadable values.
constexpr std::size_t keptValueCopies = 8;
constexpr const char* valueCopyMark = ".damaged-value-";

fs::path ValueAsidePath(const fs::path& file, const std::string& content) {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (unsigned char c : content) hash = (hash ^ c) * 1099511628211ull;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return WithSuffix(file, std::string(valueCopyMark) + hex);
}

// Leaves at most `keep` copies of single values beside the store.
void PruneValueCopies(const fs::path& file, std::size_t keep) {
  std::vector<std::pair<fs::file_time_type, fs::path>> copies;
  std::error_code ec;
  const std::string prefix = file.filename().string() + valueCopyMark;
  for (const auto& entry : fs::directory_iterator(file.parent_path(), ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) != 0 || !entry.is_regular_file(ec)) continue;
    copies.emplace_back(entry.last_write_time(ec), entry.path());
  }
  if (copies.size() <= keep) return;
  std::sort(copies.begin(), copies.end());
  for (std::size_t i = 0; i + keep < copies.size(); ++i) fs::remove(copies[i].second, ec);
}

// The id a store file carries in its header (SQLite's user_version), which
// its journal names: a journal beside a file of another id is not its own.
// Kept within 31 bits, as SQLite reads the field as a signed number.
[[maybe_unused]] std::uint32_t NewStoreId() {
  std::random_device random;
  std::uint32_t id = 0;
  while (id == 0) id = random() & 0x7fffffffu;
  return id;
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
    Guest,   // another copy of the game writes the folder: its values are read, ours are held
  };
  enum class Folder { Ours, Taken };

  std::mutex mutex;
  fs::path dir = DefaultDirectory();
  State state = State::Closed;
  sqlite3* db = nullptr;
  // A save's statements, made once: a write is the game's most frequent use
  // of the store, and compiling "BEGIN IMMEDIATE" and "COMMIT" afresh each
  // time was a good part of its cost (more so after a pause, with SQLite's
  // parser gone cold).
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* commit = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* removeOne = nullptr;
  sqlite3_stmt* removeAll = nullptr;
  sqlite3_stmt* dataVersion = nullptr;
  std::unique_ptr<Checkpointer> checkpointer;
  // The journal of the file that is open (none for a guest, a file not read,
  // or a build without the worker). Records in it that the worker has not
  // applied yet are `pending`: reads see them over `saved`, which is the file.
  std::unique_ptr<Journal> journal;
  std::deque<JournalRecord> pending;
  // The worker gave up on the journal: saves go through SQLite here until
  // one gets through (they are still written into the journal first).
  bool journalPaused = false;
  // Every held write is in the journal too: quitting with them held loses
  // nothing, the next start saves them.
  bool heldJournaled = false;
  bool heldChanged = false;  // since they were last written into the journal
  // The last run's journal, left in place because no new one could be made:
  // removed once what it held is saved.
  bool staleJournal = false;
  // The worker's failure, taken in but not acted on yet (inside a transaction).
  std::optional<Checkpointer::News> workerFailure;
  bool logFollowed = false;  // taking over from another copy: its log is the one this copy read
  // The folder's lock, held while this copy of the game writes the folder.
  int lockFd = -1;
  // What SQLite said the file's version was when this run last read it or
  // wrote it: another program's commit changes it.
  sqlite3_int64 knownVersion = -1;
  Clock::time_point nextOutsideCheck{};
  // The file this run opened, to notice it being moved or deleted.
  dev_t fileDevice = 0;
  ino_t fileInode = 0;
  // An open transaction: its writes wait in unsaved, and what was held
  // before it began comes back if it is abandoned.
  int transactionDepth = 0;
  std::map<std::string, std::optional<Value>> unsavedBefore;
  // A scratch run: writes land here and nowhere else, reads see them first.
  bool scratching = false;
  // See DeferFileCreation: on, and whether all that is held is writes of
  // what the game had just read, waiting for the file to be made.
  bool deferCreation = false;
  bool heldUnchanged = false;
  std::map<std::string, std::optional<Value>> scratch;
  bool unsavedDeleteAllBefore = false;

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
  // The default each key last read as, while it was not stored: a write of
  // that same value changes nothing the player saw.
  std::map<std::string, Value> defaultsRead;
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
  void HoldRecords(std::vector<JournalRecord> records);
  bool ScanJournal(std::uint32_t storeId);
  void OpenJournal(std::uint32_t storeId);
  bool Journaling() const { return journal && !journalPaused && state == State::Open; }
  bool SaveToJournal();
  void LeaveJournal();
  void FoldApplied(std::uint64_t upTo);
  void TakeNews();
  void ActOnWorkerFailure(bool closing);
  void TakeInFile(std::map<std::string, Value> file);
  void CloseConnection(bool checkpointOnClose);
  void DropHeldWrites();

  Folder TakeFolder();
  void ReleaseFolder();
  bool OpenAsGuest(const fs::path& file);
  void TakeOverIfFree();
  sqlite3_int64 DataVersion();
  bool ReadIn(std::map<std::string, Value>& values);
  void NoticeOutsideChanges();
  bool NoticeVanished();
  void LookOutside(bool now);

  std::optional<Value> Read(const std::string& key);
  int Step(sqlite3_stmt* statement);
  int Apply(const std::string& key, const std::optional<Value>& value);
  int ApplyUnsaved();
  bool Save();
  void Write(const std::string& key, std::optional<Value> value);
  bool AsShown(const std::string& key, const std::optional<Value>& value);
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

// One copy of the game writes a folder at a time: a second one (another
// window, the headless driver, a test) that wrote "the balance as it knows
// it, plus one" would throw away what the first earned. The lock is an
// advisory lock on a file of its own, which the system lets go of when the
// process ends, however it ends. A folder the lock cannot be made in is
// used as before: its writes fail anyway or it is not shared.
#if !SKYDART_PREFS_WORKER
// In a browser each tab has its own copy of the save in memory, so the
// page's script settles which tab writes (web/pre.js), for the tab's life.
extern "C" int skydart_store_owner();
#endif

PrefStore::Impl::Folder PrefStore::Impl::TakeFolder() {
#if !SKYDART_PREFS_WORKER
  if (!skydart_store_owner()) return Folder::Taken;
#endif
  if (lockFd >= 0) return Folder::Ours;
  struct stat folder;
  if (::stat(dir.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) return Folder::Ours;
  // The save folder is the player's alone, whatever mode it was given.
  if (folder.st_uid == ::getuid() && (folder.st_mode & 0777) != 0700) ::chmod(dir.c_str(), 0700);
  const fs::path path = dir / LockFileName;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd < 0) {
    WarnOnce("Could not make the save folder's lock " + path.string() + ": " + std::strerror(errno));
    return Folder::Ours;
  }
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    WarnOnce("The save folder's lock " + path.string() + " is not a plain file; it is not used");
    return Folder::Ours;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    return error == EWOULDBLOCK ? Folder::Taken : Folder::Ours;
  }
  lockFd = fd;
  return Folder::Ours;
}

void PrefStore::Impl::ReleaseFolder() {
  if (lockFd < 0) return;
  ::close(lockFd);
  lockFd = -1;
}

// Another copy writes the folder. This one reads what is saved there (and
// keeps reading it, so its menus follow the other copy's progress), holds
// its own changes in memory, and never writes the file, not even a
// checkpoint on closing.
bool PrefStore::Impl::OpenAsGuest(const fs::path& file) {
  const int lockWaitMs = looked ? 0 : static_cast<int>(lockWait.count());
  looked = true;
  state = State::Guest;
  problem = GuestProblem;
  openFailure = "another copy of the game is using the save folder " + dir.string();
  nextTry = Clock::now() + retryInterval;
  saved.clear();
  WarnOnce("Another copy of the game is using the save folder " + dir.string() +
           "; this one shows the progress saved there but saves nothing until that copy quits");
  if (!Exists(file)) return false;
  RegisterFileLayers();
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, GameFileLayer()) != SQLITE_OK) {
    sqlite3_close(db);
    db = nullptr;
    return false;
  }
  Harden(db);
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_busy_timeout(db, lockWaitMs);
  sqlite3_prepare_v3(db, "PRAGMA data_version", -1, SQLITE_PREPARE_PERSISTENT, &dataVersion, nullptr);
  knownVersion = DataVersion();
  ReadIn(saved);
  sqlite3_busy_timeout(db, 0);
  return false;
}

// The copy that wrote the folder has quit: this one becomes its writer,
// starting again from what that copy saved. What this one changed meanwhile
// was worked out from values that have moved on since, so it is dropped, and
// said so.
void PrefStore::Impl::TakeOverIfFree() {
  nextTry = Clock::now() + retryInterval;
  if (TakeFolder() == Folder::Taken) {
    // The other copy may have made the file only after this one looked.
    if (!db && Exists(File())) OpenAsGuest(File());
    LookOutside(false);
    return;
  }
  if (Holding()) {
    Log::Warning("The other copy of the game has let go of the save folder, so this one saves from now on; the " +
                 std::to_string(unsaved.size()) + " changes made here meanwhile were not saved: " + Keys(unsaved));
    valuesLost = true;
  } else {
    Log::Info("The other copy of the game has let go of the save folder; this one saves from now on");
  }
  unsaved.clear();
  unsavedDeleteAll = false;
  CloseConnection(false);
  saved.clear();
  problem.clear();
  openFailure.clear();
  read = false;
  // The log the other copy leaves is the one this copy has been following.
  logFollowed = true;
  Look();
  logFollowed = false;
}

sqlite3_int64 PrefStore::Impl::DataVersion() {
  if (!dataVersion) return -1;
  sqlite3_int64 version = -1;
  if (sqlite3_step(dataVersion) == SQLITE_ROW) version = sqlite3_column_int64(dataVersion, 0);
  sqlite3_reset(dataVersion);
  return version;
}

// Every value the file holds now; false when it cannot be read right now
// (another program's exclusive lock). A row that cannot be read is left out.
bool PrefStore::Impl::ReadIn(std::map<std::string, Value>& values) {
  sqlite3_stmt* rows = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT key, type, int_value, text_value FROM prefs", -1, &rows, nullptr);
  while (rc == SQLITE_OK || rc == SQLITE_ROW) {
    rc = sqlite3_step(rows);
    if (rc != SQLITE_ROW) break;
    const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(rows, 0));
    std::string why;
    if (auto value = DecodeRow(rows, 1, why); key && value) values.insert_or_assign(key, std::move(*value));
  }
  sqlite3_finalize(rows);
  return rc == SQLITE_DONE;
}

// Another program (the sqlite3 tool, a restored backup) committed to the file
// while the game runs: what it wrote is read in before the game reads or
// writes on, so the game neither shows nor saves over values it never saw.
// The game's own changes held since then stay the game's.
void PrefStore::Impl::NoticeOutsideChanges() {
  const sqlite3_int64 version = DataVersion();
  if (version < 0 || version == knownVersion) return;
  std::map<std::string, Value> file;
  if (!ReadIn(file)) return;
  knownVersion = version;
  if (state == State::Guest) {
    saved = std::move(file);
    return;
  }
  TakeInFile(std::move(file));
}

// What the file holds now, as read by this thread or the worker, replaces
// what the game knew of it; each value another program changed is named.
void PrefStore::Impl::TakeInFile(std::map<std::string, Value> file) {
  // The worker emptying the log also counts as a change; it changes no value.
  std::string changed;
  auto note = [&](const std::string& key, const std::string& was, const std::string& now) {
    changed += (changed.empty() ? "" : ", ") + key + " " + was + " to " + now;
  };
  for (const auto& [key, value] : file)
    if (auto it = saved.find(key); it == saved.end() || it->second != value)
      note(key, it == saved.end() ? std::string("unset") : Describe(it->second).substr(1), Describe(value).substr(1));
  for (const auto& [key, value] : saved)
    if (!file.count(key)) note(key, Describe(value).substr(1), "unset");
  saved = std::move(file);
  if (changed.empty()) return;
  std::string held;
  for (const auto& [key, value] : unsaved)
    if (changed.find(key + " ") != std::string::npos) held += (held.empty() ? "" : ", ") + key;
  Log::Warning("Another program changed the saved progress while the game ran (" + changed +
               "); the game goes on from its values" +
               (held.empty() ? std::string() : ", but keeps its own later changes of " + held));
}

// The folder (or the file) was moved or deleted while the game ran: writes
// would go on into a file nobody can find again. Everything this run knows is
// held instead, and saved afresh in the folder's place by the next save.
bool PrefStore::Impl::NoticeVanished() {
  struct stat info;
  if (::stat(File().c_str(), &info) == 0 && info.st_dev == fileDevice && info.st_ino == fileInode) return false;
  Log::Warning("The save folder " + dir.string() +
               " was moved or deleted while the game ran; the progress this run knows is saved there afresh");
  if (!unsavedDeleteAll)
    for (auto& [key, value] : saved)
      if (!unsaved.count(key)) unsaved.emplace(key, std::move(value));
  saved.clear();
  CloseConnection(false);
  ReleaseFolder();
  read = false;
  state = State::Failed;
  problem = "the save folder was moved or deleted";
  nextTry = Clock::now();
  return true;
}

// Reads look outside a few times a second at most; `now` looks at once.
void PrefStore::Impl::LookOutside(bool now) {
  // While the worker applies the journal, it is the one that looks: a read
  // asks it to, a few times a second at most, and takes in what it found.
  if (Journaling()) {
    TakeNews();
    const auto time = Clock::now();
    if (!now && time < nextOutsideCheck) return;
    nextOutsideCheck = time + outsideCheckInterval;
    checkpointer->Look();
    return;
  }
  if (!db || (state != State::Open && state != State::Guest)) return;
  const auto time = Clock::now();
  if (!now && time < nextOutsideCheck) return;
  nextOutsideCheck = time + outsideCheckInterval;
  if (state == State::Open && NoticeVanished()) return;
  NoticeOutsideChanges();
}

bool PrefStore::Impl::OpenForWrite() {
  Look();
  switch (state) {
    case State::Open:
      return true;
    case State::Guest:
      return false;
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
  if (TakeFolder() == Folder::Taken) return OpenAsGuest(file);
  // Another copy may have made the file since this one looked.
  if (Exists(file)) return OpenFile(file, false);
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
#if SKYDART_PREFS_WORKER
  // The id its journal will name.
  const std::string giveId = "PRAGMA user_version=" + std::to_string(NewStoreId());
  if (rc == SQLITE_OK) rc = sqlite3_exec(fresh, giveId.c_str(), nullptr, nullptr, nullptr);
#endif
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
  if (!fresh && TakeFolder() == Folder::Taken) return OpenAsGuest(file);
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
  LogCheck log;
  if (!fresh) {
    const fs::path wal = WithSuffix(file, "-wal");
    hadLog = FileSize(wal) > 0;
    log = CheckLog(wal, PageSize(file), logFollowed ? std::nullopt : RecordedLogId(file));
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
    // Another save's log, or an older one of this save, would put its pages
    // over this file's: what this file holds is read without it.
    survey = log.foreign ? SurveyWithoutLog(file) : SurveyFile(db);
    if (log.foreign) survey.damage = survey.damage.empty() ? damage : damage + "; " + survey.damage;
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
#if SKYDART_PREFS_WORKER
  // The store's id as SQLite reads it, log included (a save first given its
  // id may hold it only in the log); the file's own header for a file read
  // without its log.
  std::uint32_t storeId = 0;
  sqlite3_stmt* query = nullptr;
  if (!log.foreign && sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &query, nullptr) == SQLITE_OK &&
      sqlite3_step(query) == SQLITE_ROW)
    storeId = static_cast<std::uint32_t>(sqlite3_column_int64(query, 0));
  else
    storeId = StoreId(file);
  sqlite3_finalize(query);
  // What the last run saved into its journal and no worker applied comes
  // back as held writes, under anything held since: a damaged file carries
  // them into its fresh one, a sound one takes them at once (below).
  if (!fresh) ScanJournal(storeId);
#endif
  if (!survey.damage.empty()) return Mend(file, survey);

  struct {
    sqlite3_stmt** slot;
    const char* sql;
  } statements[] = {
      {&begin, "BEGIN IMMEDIATE"},
      {&commit, "COMMIT"},
      {&upsert, "INSERT OR REPLACE INTO prefs(key, type, int_value, text_value) VALUES(?1, ?2, ?3, ?4)"},
      {&removeOne, "DELETE FROM prefs WHERE key = ?1"},
      {&removeAll, "DELETE FROM prefs"},
      {&dataVersion, "PRAGMA data_version"},
  };
  for (auto& [slot, sql] : statements) {
    rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, slot, nullptr);
    if (rc != SQLITE_OK) return unread(ErrorText(db, rc), rc);
  }
  sqlite3_busy_timeout(db, 0);
  MakeStorePrivate(file);
  saved = std::move(survey.readable);
  knownVersion = DataVersion();
  if (struct stat info; ::stat(file.c_str(), &info) == 0) {
    fileDevice = info.st_dev;
    fileInode = info.st_ino;
  }
  state = State::Open;
  read = true;
  openFailure.clear();
#if SKYDART_PREFS_WORKER
  // A save made before the journal has no id yet: it is given one.
  if (storeId == 0) {
    const std::uint32_t id = NewStoreId();
    if (sqlite3_exec(db, ("PRAGMA user_version=" + std::to_string(id)).c_str(), nullptr, nullptr, nullptr) == SQLITE_OK)
      storeId = id;
  }
  if (storeId != 0) OpenJournal(storeId);
#endif
  checkpointer = std::make_unique<Checkpointer>(file, mutex, journal.get(), fileDevice, fileInode);
  return true;
}

// Records as held writes, older than anything held already.
void PrefStore::Impl::HoldRecords(std::vector<JournalRecord> records) {
  if (records.empty() || unsavedDeleteAll) return;
  std::map<std::string, std::optional<Value>> held;
  bool heldDeleteAll = false;
  for (auto& record : records) {
    if (record.deleteAll) {
      held.clear();
      heldDeleteAll = true;
    }
    for (auto& [key, value] : record.changes) held.insert_or_assign(key, std::move(value));
  }
  for (auto& [key, value] : unsaved) held.insert_or_assign(key, std::move(value));
  unsaved = std::move(held);
  unsavedDeleteAll = heldDeleteAll;
}

// The journal the last run left beside this file. Its records beyond the
// applied mark are held; one that is damaged gives what it holds before the
// damage and is kept aside; one of another store is kept aside unapplied.
bool PrefStore::Impl::ScanJournal(std::uint32_t storeId) {
  const fs::path path = Journal::PathFor(File());
  JournalScan scan = Journal::Scan(path, storeId);
  if (!scan.exists) return false;
  // Nothing in a journal of another store is applied, damaged or not; one
  // with nothing left to apply holds nothing, and is simply replaced.
  const bool foreign = scan.foreign;
  if (foreign && scan.pending.empty() && scan.damage.empty()) return false;
  if (foreign || !scan.damage.empty()) {
    const fs::path aside = AsidePath(path, "damaged");
    std::error_code ec;
    fs::rename(path, aside, ec);
    MakePrivate(aside);
    const std::string kept = ec ? " (it could not be moved aside: " + ec.message() + ")"
                                : "; it is kept as " + aside.filename().string();
    if (foreign) {
      Log::Warning("The save journal " + path.string() + " belongs to another save" + kept +
                   " and none of its " + std::to_string(scan.pending.size()) + " saves were applied");
      return false;
    }
    Log::Warning("The save journal " + path.string() + " was damaged (" + scan.damage + ")" + kept + " and the " +
                 std::to_string(scan.pending.size()) + " saves read from it before the damage were applied");
  }
  if (scan.pending.empty()) return false;
  Log::Info(std::to_string(scan.pending.size()) + " saves the last run left in its journal are applied");
  HoldRecords(std::move(scan.pending));
  return true;
}

// A fresh journal for the file just opened. What is held (the last run's
// journal, values carried out of a damaged file) becomes its first record,
// written before the new journal replaces the old one.
void PrefStore::Impl::OpenJournal(std::uint32_t storeId) {
  JournalRecord first;
  const bool holding = Holding();
  if (holding) {
    first.deleteAll = unsavedDeleteAll;
    first.changes = unsaved;
  }
  std::string why;
  const fs::path path = Journal::PathFor(File());
  // An old journal that holds nothing to keep makes room for the new one (on
  // a disk that is nearly full).
  std::error_code ec;
  if (!holding) fs::remove(path, ec);
  journal = Journal::Open(path, storeId, why, holding ? &first : nullptr);
  journalPaused = false;
  if (!journal) {
    // Saves then go through SQLite as they do in a browser. A full disk is
    // told to the player by the notice for it, not here.
    const std::string text = "The save journal cannot be made (" + why + "); saves go to the file directly";
    if (errno == ENOSPC)
      Log::Info(text);
    else
      WarnOnce(text);
    // The old journal still holds what is held: it goes once that is saved.
    staleJournal = holding;
    return;
  }
  if (!holding) return;
  pending.push_back(std::move(first));
  unsaved.clear();
  unsavedDeleteAll = false;
  commitCount.fetch_add(1, std::memory_order_relaxed);
}

// One record for everything held: a single change, or a transaction's.
bool PrefStore::Impl::SaveToJournal() {
  JournalRecord record;
  record.deleteAll = unsavedDeleteAll;
  if (journalPaused) {
    // A retry of the same held writes adds nothing to the journal.
    if (heldJournaled && !heldChanged) return true;
    record.changes = unsaved;
    heldJournaled = journal->Append(record);
    heldChanged = !heldJournaled;
    return heldJournaled;
  }
  record.changes = std::move(unsaved);
  if (!journal->Append(record)) {
    unsaved = std::move(record.changes);
    return false;
  }
  unsaved.clear();
  unsavedDeleteAll = false;
  pending.push_back(std::move(record));
  commitCount.fetch_add(1, std::memory_order_relaxed);
  checkpointer->Journaled();
  return true;
}

// The game saves through SQLite itself from here on: the worker stops
// applying, and what it has not applied is held again (it stays in the
// journal too).
void PrefStore::Impl::LeaveJournal() {
  if (!journal || journalPaused) return;
  checkpointer->Pause();
  TakeNews();
  journalPaused = true;
  std::vector<JournalRecord> records(std::make_move_iterator(pending.begin()), std::make_move_iterator(pending.end()));
  pending.clear();
  HoldRecords(std::move(records));
  heldJournaled = true;
  heldChanged = false;
}

void PrefStore::Impl::FoldApplied(std::uint64_t upTo) {
  while (!pending.empty() && pending.front().seq <= upTo) {
    JournalRecord& record = pending.front();
    if (record.deleteAll) saved.clear();
    for (auto& [key, value] : record.changes) {
      if (value)
        saved.insert_or_assign(key, std::move(*value));
      else
        saved.erase(key);
    }
    pending.pop_front();
  }
}

// What the worker found: how far it has applied, the file as another program
// may have changed it, or that it could not apply.
void PrefStore::Impl::TakeNews() {
  if (!checkpointer || !checkpointer->HasNews()) return;
  Checkpointer::News news = checkpointer->TakeNews();
  if (news.snapshot) {
    FoldApplied(news.snapshotAt);
    TakeInFile(std::move(news.values));
  }
  FoldApplied(news.applied);
  if (news.failure != SQLITE_OK) workerFailure = std::move(news);
}

// The worker could not apply the journal: the game takes over, as it would
// have had it met the failure itself.
void PrefStore::Impl::ActOnWorkerFailure(bool closing) {
  if (!workerFailure || transactionDepth > 0) return;
  const Checkpointer::News failure = std::move(*workerFailure);
  workerFailure.reset();
  LeaveJournal();
  if (failure.vanished) {
    if (NoticeVanished() && !closing) Save();
    return;
  }
  if (IsDamage(failure.failure)) {
    Log::Warning("Saved progress turned out damaged (" + failure.failureText + ")");
    CloseConnection(false);
    if (!closing) Save();
    return;
  }
  openFailure = failure.failureText;
  problem = Reason(failure.failure);
  nextTry = Clock::now() + retryInterval;
  if (!closing)
    Log::Error("Could not save " + Keys(unsaved) + " (" + openFailure +
               "); they are kept for this run and saved as soon as they can be");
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
  if (!pending.empty()) LeaveJournal();
  checkpointer.reset();
  journal.reset();
  journalPaused = false;
  workerFailure.reset();
  for (sqlite3_stmt** slot : {&begin, &commit, &upsert, &removeOne, &removeAll, &dataVersion}) {
    sqlite3_finalize(*slot);
    *slot = nullptr;
  }
  if (db) {
    // A damaged file is kept as it is: no checkpoint into it on the way out.
    if (!checkpointOnClose) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(db);
    db = nullptr;
    // Closed cleanly, the last connection removes the log: none is expected.
    if (checkpointOnClose && state == State::Open && !Exists(WithSuffix(File(), "-wal")))
      RecordLogId(File(), LogIdText(nullptr));
  }
  knownVersion = -1;
  state = State::Closed;
}

std::optional<Value> PrefStore::Impl::Read(const std::string& key) {
  if (scratching)
    if (auto it = scratch.find(key); it != scratch.end()) return it->second;
  Look();
  LookOutside(false);
  if (auto it = unsaved.find(key); it != unsaved.end()) return it->second;
  if (unsavedDeleteAll) return std::nullopt;
  for (auto record = pending.rbegin(); record != pending.rend(); ++record) {
    if (auto it = record->changes.find(key); it != record->changes.end()) return it->second;
    if (record->deleteAll) return std::nullopt;
  }
  if (auto it = saved.find(key); it != saved.end()) return it->second;
  return std::nullopt;
}

// Runs a prepared statement that returns no rows; SQLITE_OK when it did.
int PrefStore::Impl::Step(sqlite3_stmt* statement) {
  const int rc = sqlite3_step(statement);
  sqlite3_reset(statement);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// One key, one autocommit statement.
int PrefStore::Impl::Apply(const std::string& key, const std::optional<Value>& value) {
  sqlite3_stmt* statement = value ? upsert : removeOne;
  BindRow(statement, key, value);
  int rc = sqlite3_step(statement);
  sqlite3_reset(statement);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// The held writes in one transaction, so that all of them reach the file or
// none does. Inside it, before anything is written, the file is looked at for
// another program's changes: nothing can come between that look and the
// writes.
int PrefStore::Impl::ApplyUnsaved() {
  if (!Holding()) return SQLITE_OK;
  int rc = Step(begin);
  if (rc == SQLITE_OK) NoticeOutsideChanges();
  if (rc == SQLITE_OK && unsavedDeleteAll) {
    rc = sqlite3_step(removeAll);
    sqlite3_reset(removeAll);
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  for (auto it = unsaved.begin(); rc == SQLITE_OK && it != unsaved.end(); ++it) rc = Apply(it->first, it->second);
  if (rc == SQLITE_OK) rc = Step(commit);
  if (rc == SQLITE_OK) commitCount.fetch_add(1, std::memory_order_relaxed);
  if (rc != SQLITE_OK && !sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  return rc;
}

// Saves what is held. False, with the problem noted, when it stays held.
bool PrefStore::Impl::Save() {
  nextTry = Clock::now() + retryInterval;
  if (journal && state == State::Open) {
    if (!Holding()) return true;
    if (!journalPaused) {
      if (SaveToJournal()) return true;
      // The journal is full: this save goes through SQLite, and once it is
      // in, the journal starts again from the top. Until then this one is
      // not in the journal.
      LeaveJournal();
      heldJournaled = false;
    } else {
      SaveToJournal();
    }
  }
  if (state == State::Open && NoticeVanished()) Log::Info("Saving the progress this run knows afresh");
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
  heldUnchanged = false;
  if (staleJournal) {
    std::error_code ec;
    fs::remove(Journal::PathFor(File()), ec);
    staleJournal = false;
  }
  // Everything the journal holds is in the file now: the worker takes the
  // journal back.
  if (journal && journalPaused) {
    journal->Reset();
    journalPaused = false;
    checkpointer->Resume();
  }
  if (checkpointer) checkpointer->Poke();
  return true;
}

void PrefStore::Impl::Write(const std::string& key, std::optional<Value> value) {
  if (scratching) {
    scratch.insert_or_assign(key, std::move(value));
    return;
  }
  Look();
  TakeNews();
  ActOnWorkerFailure(false);
  // While nothing can be saved, a write of the value the game has just read
  // (the balance the first screen stores again, say) is no change the
  // player made, so holding it would only report a loss that is none.
  if ((state == State::Guest || state == State::Unread) && AsShown(key, value)) return;
  // No file yet, and no change: it waits for one (or SyncNow) to make it.
  // A copy that finds another writing goes the usual way, which drops it.
  if (deferCreation && state == State::Absent && transactionDepth == 0 && (!Holding() || heldUnchanged) &&
      AsShown(key, value) && TakeFolder() == Folder::Ours) {
    unsaved.insert_or_assign(key, std::move(value));
    heldUnchanged = true;
    return;
  }
  heldUnchanged = false;
  unsaved.insert_or_assign(key, std::move(value));
  heldChanged = true;
  // A transaction saves its writes when it is committed; a guest never does.
  if (transactionDepth > 0 || state == State::Guest) return;
  if (state == State::Unread && Clock::now() < nextTry) {
    Log::Error("Could not save \"" + key + "\" (" + openFailure + "); it is kept for this run only");
    return;
  }
  if (Save()) return;
  // The first write of a run may be the one that finds another copy writing.
  if (state == State::Guest) {
    std::optional<Value> held = std::move(unsaved[key]);
    unsaved.erase(key);
    if (!AsShown(key, held)) unsaved.emplace(key, std::move(held));
    return;
  }
  Log::Error("Could not save \"" + key + "\" (" + openFailure + "); it is kept for this run and saved " +
             (state == State::Unread ? "only if the file can be read first" : "as soon as it can be"));
}

// Whether `value` is what the game last read under key.
bool PrefStore::Impl::AsShown(const std::string& key, const std::optional<Value>& value) {
  const std::optional<Value> current = Read(key);
  if (current) return value && *current == *value;
  const auto shown = defaultsRead.find(key);
  return !value || (shown != defaultsRead.end() && shown->second == *value);
}

void PrefStore::Impl::RetryIfDue() {
  LookOutside(false);
  if (Clock::now() < nextTry || transactionDepth > 0) return;
  if (state == State::Guest)
    TakeOverIfFree();
  else if (state == State::Unread)
    Reread(false);
  else if (Holding() && !heldUnchanged)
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

// A value stored with the other type (a number where text belongs, or the
// text "lots" as the coin balance) is one the game cannot read: it reads as
// the default and is reported like any other unreadable value, which keeps a
// copy of it before the game's next write replaces it.
std::int32_t PrefStore::GetInt(const std::string& key, std::int32_t defaultValue) {
  std::optional<Value> value;
  {
    std::lock_guard lock(impl->mutex);
    value = impl->Read(key);
    if (!value) impl->defaultsRead.insert_or_assign(key, Value(defaultValue));
  }
  if (!value) return defaultValue;
  if (const auto* number = std::get_if<std::int32_t>(&*value)) return *number;
  ReportUnreadable(key, key + " holds the text " + Describe(value).substr(1, 80) +
                            " where a number belongs; it reads as " + std::to_string(defaultValue));
  return defaultValue;
}

std::string PrefStore::GetString(const std::string& key, const std::string& defaultValue) {
  std::optional<Value> value;
  {
    std::lock_guard lock(impl->mutex);
    value = impl->Read(key);
    if (!value) impl->defaultsRead.insert_or_assign(key, Value(defaultValue));
  }
  if (!value) return defaultValue;
  if (auto* text = std::get_if<std::string>(&*value)) return std::move(*text);
  ReportUnreadable(key, key + " holds the number " + Describe(value).substr(1) + " where text belongs; it reads as \"" +
                            defaultValue.substr(0, 80) + "\"");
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
  if (impl->scratching) {
    impl->scratch.insert_or_assign(key, std::nullopt);
    return;
  }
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
  if (impl->scratching) {
    for (auto& [key, value] : impl->scratch) value.reset();
    Log::Warning("Progress is not cleared during a replay");
    return;
  }
  impl->Look();
  impl->unsaved.clear();
  if (impl->state == Impl::State::Absent) return;
  impl->unsavedDeleteAll = true;
  impl->heldChanged = true;
  if (!impl->Save())
    Log::Error("Could not clear saved progress (" + impl->openFailure + "); it reads as cleared for this run");
}

void PrefStore::BeginTransaction() {
  std::lock_guard lock(impl->mutex);
  impl->Look();
  if (impl->transactionDepth++ > 0) return;
  impl->unsavedBefore = impl->unsaved;
  impl->unsavedDeleteAllBefore = impl->unsavedDeleteAll;
}

void PrefStore::CommitTransaction() {
  std::lock_guard lock(impl->mutex);
  if (impl->transactionDepth == 0 || --impl->transactionDepth > 0) return;
  impl->unsavedBefore.clear();
  if (!impl->Holding() || impl->state == Impl::State::Guest) return;
  if (impl->state == Impl::State::Unread && Clock::now() < impl->nextTry) return;
  if (!impl->Save())
    Log::Error("Could not save " + Keys(impl->unsaved) + " (" + impl->openFailure +
               "); they are kept for this run and saved together as soon as they can be");
}

void PrefStore::AbandonTransaction() {
  std::lock_guard lock(impl->mutex);
  if (impl->transactionDepth == 0) return;
  impl->transactionDepth = 0;
  impl->unsaved = std::move(impl->unsavedBefore);
  impl->unsavedBefore.clear();
  impl->unsavedDeleteAll = impl->unsavedDeleteAllBefore;
}

void PrefStore::BeginScratch() {
  std::lock_guard lock(impl->mutex);
  impl->scratching = true;
  impl->scratch.clear();
}

void PrefStore::EndScratch() {
  std::lock_guard lock(impl->mutex);
  impl->scratching = false;
  impl->scratch.clear();
}

bool PrefStore::Scratching() const { return impl->scratching; }

void PrefStore::Flush() {
  std::lock_guard lock(impl->mutex);
  if (impl->Journaling())
    impl->checkpointer->Journaled();
  else if (impl->checkpointer)
    impl->checkpointer->Poke();
}

void PrefStore::SyncNow() {
  std::lock_guard lock(impl->mutex);
  if (impl->Holding() && impl->state != Impl::State::Unread) impl->Save();
  if (impl->checkpointer) impl->checkpointer->SyncNow();
  impl->TakeNews();
  impl->ActOnWorkerFailure(false);
}

void PrefStore::DeferFileCreation(bool on) {
  std::lock_guard lock(impl->mutex);
  impl->deferCreation = on;
}

void PrefStore::Settle() {
  std::lock_guard lock(impl->mutex);
  if (impl->checkpointer) impl->checkpointer->Drain();
  impl->TakeNews();
  impl->ActOnWorkerFailure(false);
}

std::vector<PrefStore::Entry> PrefStore::All() {
  std::lock_guard lock(impl->mutex);
  impl->Look();
  impl->TakeNews();
  std::map<std::string, Value> merged;
  if (!impl->unsavedDeleteAll) {
    merged = impl->saved;
    for (const auto& record : impl->pending) {
      if (record.deleteAll) merged.clear();
      for (const auto& [key, value] : record.changes) {
        if (value)
          merged.insert_or_assign(key, *value);
        else
          merged.erase(key);
      }
    }
  }
  for (const auto& [key, value] : impl->unsaved) {
    if (value)
      merged.insert_or_assign(key, *value);
    else
      merged.erase(key);
  }
  if (impl->scratching)
    for (const auto& [key, value] : impl->scratch) {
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
  impl->TakeNews();
  impl->ActOnWorkerFailure(false);
  impl->RetryIfDue();
  SaveStatus status;
  status.saving = (!impl->Holding() || impl->heldUnchanged) && impl->state != Impl::State::Unread &&
                  impl->state != Impl::State::Guest;
  if (!status.saving) status.problem = impl->problem;
  status.guest = impl->state == Impl::State::Guest;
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
  // The journal's last records go into the file first.
  if (impl->checkpointer && impl->journal) {
    impl->checkpointer->Drain();
    impl->TakeNews();
    impl->ActOnWorkerFailure(true);
  }
  if (impl->Holding()) {
    if (impl->state == Impl::State::Unread) impl->Reread(true);
    if (impl->db) sqlite3_busy_timeout(impl->db, static_cast<int>(impl->lockWait.count()));
    if (impl->state != Impl::State::Unread && impl->Holding()) impl->Save();
    if (impl->Holding() && impl->journal && impl->heldJournaled) {
      Log::Warning("Closing with " + std::to_string(impl->unsaved.size()) + " values not saved yet (" +
                   (impl->openFailure.empty() ? impl->problem : impl->openFailure) +
                   "); the journal keeps them and the next start saves them: " + Keys(impl->unsaved));
    } else if (impl->Holding()) {
      impl->valuesLost = true;
      Log::Error("Closing with " + std::to_string(impl->unsaved.size()) + " values that could not be saved (" +
                 (impl->openFailure.empty() ? impl->problem : impl->openFailure) + "): " + Keys(impl->unsaved));
    }
  }
  impl->CloseConnection(impl->state != Impl::State::Guest);
  impl->ReleaseFolder();
  impl->transactionDepth = 0;
  impl->unsavedBefore.clear();
  impl->saved.clear();
  impl->unsaved.clear();
  impl->unsavedDeleteAll = false;
  impl->heldUnchanged = false;
  impl->problem.clear();
  impl->openFailure.clear();
  impl->looked = false;
  impl->read = false;
  impl->reported.clear();
  impl->defaultsRead.clear();
}

bool PrefStore::ValuesLost() const {
  std::lock_guard lock(impl->mutex);
  return impl->valuesLost;
}

void PrefStore::ReportUnreadable(const std::string& key, const std::string& problem) {
  std::lock_guard lock(impl->mutex);
  // The copy kept aside is made from the file: the journal goes into it first.
  if (impl->Journaling() && !impl->pending.empty()) {
    impl->checkpointer->Drain();
    impl->TakeNews();
  }
  bool inFile = !impl->unsaved.count(key) && !impl->unsavedDeleteAll;
  for (const auto& record : impl->pending)
    if (record.deleteAll || record.changes.count(key)) inFile = false;
  const std::optional<Value> stored = impl->Read(key);
  if (!impl->reported.insert(key + '\n' + Describe(stored)).second) return;
  if (!inFile || !stored || impl->state != Impl::State::Open) {
    Log::Warning(problem);
    return;
  }
  // One copy is kept of each distinct unreadable value, however many
  // launches find it still stored: the copy's name comes from the key and
  // the value. A few of them are kept at most, the oldest going first.
  const fs::path aside = ValueAsidePath(impl->File(), key + '\n' + Describe(stored));
  if (Exists(aside)) {
    Log::Warning(problem + "; the saved progress as it was is kept already as " + aside.filename().string());
    return;
  }
  PruneValueCopies(impl->File(), keptValueCopies - 1);
  // VACUUM INTO writes a consistent copy (log included) into an empty file;
  // making that file first gives it the store's private mode.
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

std::uint64_t PrefStore::CommitCount() { return commitCount.load(std::memory_order_relaxed); }

}  // namespace engine
