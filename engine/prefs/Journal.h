#pragma once
// The store's journal: where a save lands first on the desktop. It is a file
// beside the store ("prefs.sqlite3.journal") mapped into memory and shared
// with the system's page cache, so a save is a copy into memory and nothing
// more, yet it survives the process being killed at any instant: the kernel
// holds the page and writes it out whatever becomes of the process.
//
// Each save is one record (a single change, or a purchase's several changes
// together) with a sequence number and a checksum, and a commit word written
// last: a record whose commit word is missing was cut short by a kill before
// its save returned, and is dropped. The worker thread applies the records
// to SQLite in order and then advances the applied mark in the header; a
// start (or a copy taking the folder over) replays what lies beyond the mark
// before anything is read.
//
// The header names the store it belongs to by the id kept in the database
// file's header (SQLite's user_version), so a journal copied beside another
// save, or left from another one, is never applied to it.
//
// Threads: Append, Reset and the game's reads of Published() belong to the
// game thread (Reset also to the worker, holding the store's lock); Read and
// SetApplied to the worker.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/prefs/PrefStore.h"

namespace engine::prefs {

struct JournalRecord {
  std::uint64_t seq = 0;
  bool deleteAll = false;  // every key goes before the changes apply
  std::map<std::string, std::optional<PrefStore::Value>> changes;  // no value: the key was deleted
};

// What a look at a journal left by an earlier run found.
struct JournalScan {
  bool exists = false;
  bool foreign = false;  // it belongs to another store: nothing in it is applied
  std::string damage;    // why it cannot be trusted past `pending`; empty when sound
  std::vector<JournalRecord> pending;  // records beyond the applied mark, in order
};

class Journal final {
 public:
  static constexpr const char* Suffix = ".journal";
  static constexpr std::size_t Capacity = 256u << 10;

  static std::filesystem::path PathFor(const std::filesystem::path& storeFile);

  // Reads a journal with read(), never mapping it: a damaged or cut-short
  // file is looked through as it is.
  static JournalScan Scan(const std::filesystem::path& path, std::uint32_t storeId);

  // Makes a new journal for this store (sized, its pages touched, mapped) in
  // place of any journal there, holding `first` (when given) as its first
  // record, so that what an old journal held is never missing from both.
  // Nothing, and why, when it cannot be made.
  static std::unique_ptr<Journal> Open(const std::filesystem::path& path, std::uint32_t storeId, std::string& why,
                                       JournalRecord* first = nullptr);

  ~Journal();
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  // Game thread. False when there is no room left (nothing is written).
  bool Append(JournalRecord& record);
  std::uint64_t Published() const { return published.load(); }
  std::uint64_t Applied() const { return applied.load(std::memory_order_acquire); }
  // The records written but not yet applied, oldest first.
  std::vector<JournalRecord> Unapplied() const;
  // Every record is in the store: marks them applied, and the journal starts
  // again from the top. Whoever calls it holds the store's lock, and the
  // worker is not applying.
  void Reset();
  // More than half full: worth starting again once everything is applied.
  bool Filling() const { return tail.load(std::memory_order_relaxed) > Capacity / 2; }

  // Worker: the records from `after` (exclusive) up to what is published.
  std::vector<JournalRecord> Read(std::uint64_t after) const;
  void SetApplied(std::uint64_t seq);

 private:
  Journal() = default;
  std::vector<JournalRecord> ReadRange(std::uint64_t after, std::uint64_t upTo) const;

  int fd = -1;
  unsigned char* map = nullptr;
  std::size_t size = 0;
  std::atomic<std::size_t> tail{0};  // where the next record goes, in the record area
  std::atomic<std::uint64_t> published{0};
  std::atomic<std::uint64_t> applied{0};
  std::atomic<std::uint64_t> base{1};  // the first record's sequence number
};

// The store id in a database file's header; 0 when it has none (a save made
// before the journal, or a file too short to have a header).
std::uint32_t StoreId(const std::filesystem::path& file);

}  // namespace engine::prefs
