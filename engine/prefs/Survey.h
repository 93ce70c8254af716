#pragma once
// Looking through a store file that is already there, and the helpers that
// keep a damaged one aside: what a value's row must hold, which errors mean
// damage, and where a file kept aside goes.

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "engine/prefs/PrefStore.h"

namespace engine::prefs {

namespace fs = std::filesystem;
using Value = PrefStore::Value;

// The `type` column of a row.
constexpr int intType = 0;
constexpr int stringType = 1;

// The store's one table, as SQLite keeps its definition.
constexpr const char* tableSql =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, int_value INTEGER, text_value TEXT) "
    "WITHOUT ROWID";

// Busy, permission, I/O and full-disk errors are faults of the moment, and the
// file must be left exactly as it is. Any other error met in the store's own
// statements (corruption, "not a database", a schema that does not fit them)
// means the file is not a store the game can use: it is damaged.
bool IsDamage(int rc);
std::string ErrorText(sqlite3* db, int rc);

fs::path WithSuffix(const fs::path& path, const std::string& suffix);
// Whether anything (a file, a link, a folder) has that name.
bool Exists(const fs::path& path);

// A name beside the store for a file kept aside, stamped with the local time:
// prefs.sqlite3.damaged-20261223-071500 (with -2, -3 ... if that is taken).
fs::path AsidePath(const fs::path& file, const std::string& what);

// An empty file that only its owner may read, made before SQLite sees it:
// SQLite gives its -wal and -shm files the mode of the database file.
bool CreatePrivateFile(const fs::path& path, std::string& why);

// The folder is made on the first write, private to the player. A folder that
// is already there (a --prefs-dir the player chose) keeps its own mode.
bool CreateDirectory(const fs::path& dir, std::string& why);

void BindText(sqlite3_stmt* statement, int index, const std::string& text);

// Binds a row's key (?1) and, for a value rather than a removal, its type,
// int_value and text_value (?2 to ?4), as the upsert and the removal of one
// key take them.
void BindRow(sqlite3_stmt* statement, const std::string& key, const std::optional<Value>& value);

// The value of a row whose type, int_value and text_value are the columns
// from `first` on; nothing (and why) when the row does not hold a value of
// the type it claims.
std::optional<Value> DecodeRow(sqlite3_stmt* row, int first, std::string& why);

// A value as one short text, to tell two stored values apart.
std::string Describe(const std::optional<Value>& value);

// What a look through an existing file found.
struct Survey {
  std::map<std::string, Value> readable;
  std::map<std::string, std::string> unreadable;  // key, and why its value cannot be read
  std::set<std::string> debris;  // rows whose key is not one (read from a damaged page)
  std::string damage;            // why the file is damaged, empty when sound
  int failure = SQLITE_OK;       // a fault of the moment: leave the file alone
  std::string failureText;
};

// Reads everything that can be read from a file that is already there. A
// damaged b-tree stops a scan at the damage, so the rows are read from both
// ends: whatever lies on either side of a bad page is kept.
Survey SurveyFile(sqlite3* db);

// The same look at the database file alone, as if it had no log beside it:
// what the last checkpoint left there.
Survey SurveyWithoutLog(const fs::path& file);

// The write-ahead log beside a store, checked the way SQLite reads it when it
// opens the file: a header, then a chain of frames that carry the header's
// salts and a running checksum. SQLite applies the chain up to its last commit
// and silently drops the rest. A chain cut short by a kill is normal (that
// transaction was never acknowledged); a committed frame beyond a broken one,
// a broken header or a log of another page size means saved writes would be
// dropped, and the log is damaged.
//
// With `recorded` (the store's note of the log it is writing, see LogIdText),
// a log whose header does not match it was not begun by this save after its
// last look: it belongs to another save, or it is an older log of this one.
struct LogCheck {
  bool commits = false;  // the chain holds at least one commit
  bool foreign = false;  // another save's log, or an older one of this save
  std::string damage;    // empty when the log is sound (or empty, or absent)
};
LogCheck CheckLog(const fs::path& wal, std::uint32_t databasePageSize,
                  const std::optional<std::string>& recorded = std::nullopt);

// Beside the store, prefs.sqlite3.logid names the log the store is writing:
// its checkpoint sequence and salts, which SQLite draws afresh each time it
// starts a log, or "none" once the log has been emptied. It is written just
// before a log's header reaches the disk and after the log is emptied, so a
// log a kill leaves behind always matches it.
fs::path LogIdPath(const fs::path& file);
// The note for a log with this 32-byte header; "none\n" without one.
std::string LogIdText(const unsigned char* header);
// Writes the note under a temporary name and moves it into place (0600);
// false, with errno set, when it could not.
bool RecordLogId(const fs::path& file, const std::string& text);
// The note as it stands; nothing when there is none (a save an older game
// wrote) or it is not a note this game writes.
std::optional<std::string> RecordedLogId(const fs::path& file);

// The page size in a database file's header; 0 when the file is too short to
// have one.
std::uint32_t PageSize(const fs::path& file);

}  // namespace engine::prefs
