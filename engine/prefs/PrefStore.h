#pragma once
// The device's persistent key-value store: 32-bit integers and strings by
// string key, with an explicit flush. One process-wide store, opened lazily.
//
// Every Set... survives the process being killed at any instant once it
// returns (on the desktop it is in the save journal, see prefs/Journal.h). A worker thread makes it
// durable against power loss shortly afterwards; the game thread never waits
// on a disk sync, nor on another program's lock. A damaged file never stops
// the game and never silently loses progress (readable keys are kept, the
// damaged file is kept aside). A write that cannot reach the file is held in
// memory and saved as soon as it can be; Status() says when that is so.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class PrefStore final {
 public:
  using Value = std::variant<std::int32_t, std::string>;
  struct Entry {
    std::string key;
    Value value;
  };

  // The file inside Directory(). Beside it SQLite keeps its "-wal" and "-shm"
  // files; a damaged file is kept as "prefs.sqlite3.damaged-YYYYMMDD-HHMMSS".
  static constexpr const char* FileName = "prefs.sqlite3";

  // The process-wide store.
  static PrefStore& Get();

  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;

  // Where the store lives: the user's data folder by default, under the
  // folder name the game's identity gives ($XDG_DATA_HOME/NAME, else
  // ~/.local/share/NAME). Nothing is created
  // until the first write. Closes any open file first.
  void SetDirectory(std::filesystem::path dir);
  std::filesystem::path Directory() const;
  static std::filesystem::path DefaultDirectory();

  // Reading a key never written, or written with the other type, gives the
  // caller's default. Reads are answered from memory: the file is read in
  // full when it is first looked at (which alone may wait, up to the lock
  // wait below, for another program that holds it).
  std::int32_t GetInt(const std::string& key, std::int32_t defaultValue);
  std::string GetString(const std::string& key, const std::string& defaultValue);
  bool HasKey(const std::string& key);

  void SetInt(const std::string& key, std::int32_t value);
  void SetString(const std::string& key, const std::string& value);
  void DeleteKey(const std::string& key);
  void DeleteAll();

  // Writes made between Begin and Commit reach the file together or not at
  // all (a purchase: the coins paid, the item unlocked, the item chosen).
  // Reads in between see them. A Begin inside another joins it; Abandon
  // forgets every write made since the outermost Begin.
  void BeginTransaction();
  void CommitTransaction();
  void AbandonTransaction();

  // A scratch run (a replay watched in the game): from Begin to End every
  // write is kept in memory only, reads see those writes over the stored
  // values, and End forgets them all. Nothing written in between reaches
  // the file, not even if the game quits before End.
  void BeginScratch();
  void EndScratch();
  bool Scratching() const;

  // Makes the writes so far committed (each Set already is; Flush also wakes
  // the worker so they reach the disk within about 100 ms).
  void Flush();

  // Makes everything durable now (the game pauses or quits).
  void SyncNow();

  // While on, and while the store has no file yet, a write of the value the
  // game has just read (the balance the first screen stores again) is no
  // change the player made: it waits in memory, and reads see it, until the
  // next write that is a change, or SyncNow, makes the file. It is for a
  // page, where making the file is a good part of a phone's first start;
  // which copy of the game writes is settled there before the store is
  // first looked at. Off unless turned on.
  void DeferFileCreation(bool on);

  // For tests: returns once every write so far is in the file (on the
  // desktop a write lands in the save journal first, and the worker puts it
  // into the file moments later), or the store has found why it cannot be,
  // and has taken in what the worker found there meanwhile.
  void Settle();

  // Every key in the store, sorted by key (for the headless driver's dump).
  std::vector<Entry> All();

  // Closes the file and stops the worker (after a final sync). Held writes
  // get a last try, which may wait for another program's lock as long as
  // the first look at the file does.
  void Close();

  // Whether the game's changes are reaching the file.
  struct SaveStatus {
    bool saving = true;       // false while changes are held in memory only
    std::string problem;      // why, in a few words ("the disk is full")
    bool valuesLost = false;  // this run gave up changes it could not save
    bool guest = false;       // another copy writes the save: changes here are dropped
  };
  // Also tries the held writes again, a few times a second at most, without
  // waiting: a screen that shows the status once a frame keeps them moving.
  SaveStatus Status();

  // Whether this run (since the last SetDirectory) gave up changes it could
  // not save: at quit, held writes that still failed; or writes made while
  // the file could not be read, dropped once it could.
  bool ValuesLost() const;

  // One copy of the game writes a save folder at a time. Another one that
  // finds the folder taken reads the progress there (and keeps up with the
  // first copy's changes), holds its own changes in memory only, and says so
  // in Status(); when the first copy quits, it takes the folder over and
  // starts again from what is saved, dropping what it held.
  static constexpr const char* LockFileName = "prefs.lock";
  static constexpr const char* GuestProblem = "another copy of the game is using this save";

  // How long the first look at an existing file, and the last try at quit,
  // wait for another program's lock.
  static constexpr std::chrono::milliseconds DefaultLockWait{3000};
  void SetLockWait(std::chrono::milliseconds wait);

  // A reader found the value under key unusable (a lock list that is not a
  // list of booleans, say): logs problem as a warning once per stored value,
  // and keeps a copy of the file aside first, so the value is not lost when
  // the game next writes that key.
  void ReportUnreadable(const std::string& key, const std::string& problem);

  // For tests: while on, every write to the store's files fails as it does
  // on a full disk.
  void SimulateDiskFull(bool full);

  // For tests: how many disk syncs the game's own connection has asked for
  // since the process started. Reads and writes make none (the worker syncs);
  // only closing does.
  static std::uint64_t GameSyncCount();

  // For tests: how many transactions the game has committed to a store file
  // since the process started (a purchase must be one).
  static std::uint64_t CommitCount();

  ~PrefStore();

 private:
  PrefStore();
  struct Impl;
  std::unique_ptr<Impl> impl;
};

}  // namespace engine
