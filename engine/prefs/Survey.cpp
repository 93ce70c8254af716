/*
 * Judges whether a store file already on disk is sound and gathers the rows that still decode.
 * SurveyFile checks the file, then its schema, then scans the rows into a Survey; SurveyWithoutLog
 * runs the same pass over an in-memory copy of the database file. CheckLog walks the write-ahead
 * log separately, comparing its header with the note that LogIdText words, RecordLogId stores and
 * RecordedLogId reads back. Damage (a verdict on the file) is kept apart from failure (a fault of
 * the moment), and IsDamage sorts SQLite's codes between the two. Small helpers bind rows, choose
 * names and create private files.
 */
#include "engine/prefs/Survey.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "engine/prefs/FileLayer.h"

namespace engine::prefs {

// The mask drops SQLite's extended bits, so SQLITE_IOERR_READ (266, low byte 10) counts as
// SQLITE_IOERR. Only the codes listed are harmless to the file; a code left out of the list, such
// as SQLITE_CORRUPT, SQLITE_NOTADB or plain SQLITE_ERROR, is damage.
bool IsDamage(int rc) {
  switch (rc & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
    // Faults of the moment: another program's lock, the disk, the folder.
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_NOMEM:
    case SQLITE_PROTOCOL:
    case SQLITE_INTERRUPT:
      return false;
    default:
      return true;
  }
}

// The connection's message describes its latest call, so this must run before db is used again. If
// that call succeeded the message is "not an error", and the general text for rc stands in; a null
// db gets that text too.
std::string ErrorText(sqlite3* db, int rc) {
  std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  if (text.empty() || text == "not an error") text = sqlite3_errstr(rc);
  return text;
}

// Appends to the file name itself, where the / operator would start a new path component:
// prefs.sqlite3 and "-wal" give prefs.sqlite3-wal.
fs::path WithSuffix(const fs::path& path, const std::string& suffix) {
  fs::path result = path;
  result += suffix;
  return result;
}

// lstat does not follow links, so a link to nowhere still counts as a taken name.
bool Exists(const fs::path& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

fs::path AsidePath(const fs::path& file, const std::string& what) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const fs::path base = WithSuffix(file, "." + what + "-" + stamp);
  fs::path candidate = base;
  // A leftover log also rules a name out, because SQLite would pair it with a database moved
  // there. Each number is added to the base, giving -2 then -3, not -2-3.
  for (int n = 2; Exists(candidate) || Exists(WithSuffix(candidate, "-wal")); ++n)
    candidate = WithSuffix(base, "-" + std::to_string(n));
  return candidate;
}

bool CreatePrivateFile(const fs::path& path, std::string& why) {
  if (DiskFull()) {
    why = std::strerror(ENOSPC);
    return false;
  }
  // O_EXCL makes an existing file or link an error instead of reusing it. The umask may strip bits
  // from the mode given here, which is why it is set again on the open descriptor.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  ::fchmod(fd, 0600);
  ::close(fd);
  return true;
}

bool CreateDirectory(const fs::path& dir, std::string& why) {
  if (Exists(dir)) return true;
  if (DiskFull()) {
    why = std::strerror(ENOSPC);
    return false;
  }
  std::error_code ec;
  // An error here is ignored because the mkdir below then fails and reports its own reason.
  if (dir.has_parent_path()) fs::create_directories(dir.parent_path(), ec);
  // EEXIST means the folder appeared after the check above, which serves just as well.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    why = std::strerror(errno);
    return false;
  }
  ::chmod(dir.c_str(), 0700);
  return true;
}

// SQLITE_STATIC makes SQLite keep the pointer without copying, so the text must stay alive and
// unchanged until the statement has run or the parameter is bound again. BindRow passes this duty
// on to its callers for both key and value.
void BindText(sqlite3_stmt* statement, int index, const std::string& text) {
  sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

void BindRow(sqlite3_stmt* statement, const std::string& key, const std::optional<Value>& value) {
  BindText(statement, 1, key);
  if (!value) return;
  if (const auto* number = std::get_if<std::int32_t>(&*value)) {
    sqlite3_bind_int(statement, 2, intType);
    sqlite3_bind_int(statement, 3, *number);
    // Bindings survive sqlite3_reset, so the column not in use is set to null explicitly;
    // otherwise a reused statement would store the previous row's value in it.
    sqlite3_bind_null(statement, 4);
  } else {
    sqlite3_bind_int(statement, 2, stringType);
    sqlite3_bind_null(statement, 3);
    BindText(statement, 4, std::get<std::string>(*value));
  }
}

// Each column's type is tested before its value is fetched, because SQLite converts silently: the
// text 'abc' fetched as an integer would come back as 0 and pass for a saved value.
std::optional<Value> DecodeRow(sqlite3_stmt* row, int first, std::string& why) {
  if (sqlite3_column_type(row, first) != SQLITE_INTEGER) {
    why = "its type is missing";
    return std::nullopt;
  }
  const sqlite3_int64 type = sqlite3_column_int64(row, first);
  if (type == intType) {
    if (sqlite3_column_type(row, first + 1) != SQLITE_INTEGER) {
      why = "an int without a number";
      return std::nullopt;
    }
    const sqlite3_int64 value = sqlite3_column_int64(row, first + 1);
    // SQLite integers have 64 bits. Without this test 2147483648 would become -2147483648 in the
    // cast below.
    if (value < INT32_MIN || value > INT32_MAX) {
      why = "an int out of range (" + std::to_string(value) + ")";
      return std::nullopt;
    }
    return Value(static_cast<std::int32_t>(value));
  }
  if (type == stringType) {
    if (sqlite3_column_type(row, first + 2) != SQLITE_TEXT) {
      why = "a string without text";
      return std::nullopt;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, first + 2));
    // The length is asked for after the text, so that it counts the bytes of the UTF-8 form just
    // fetched; zero bytes inside the string are kept.
    return Value(std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(row, first + 2))));
  }
  why = "an unknown type " + std::to_string(type);
  return std::nullopt;
}

// The leading letter keeps the types apart: the int 5 gives "i5", the string "5" gives "s5", and
// no value gives "-", which neither of the others can produce.
std::string Describe(const std::optional<Value>& value) {
  if (!value) return "-";
  if (const auto* number = std::get_if<std::int32_t>(&*value)) return "i" + std::to_string(*number);
  return "s" + std::get<std::string>(*value);
}

namespace {

// Keys are names the game chose; a key with control bytes in it is the
// remains of a damaged page, not a value anybody saved.
bool LooksLikeKey(const std::string& key) {
  if (key.empty()) return false;
  // The unsigned type matters: as negative chars, the bytes of non-ASCII UTF-8 letters would fall
  // below 0x20 and be refused.
  for (unsigned char c : key)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

// The query must yield key, type, int_value and text_value in that order. Results add to what the
// survey already holds, so the function can run several times over the same table.
void ScanRows(sqlite3* db, const char* sql, Survey& survey) {
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  while (rc == SQLITE_OK || rc == SQLITE_ROW) {
    rc = sqlite3_step(statement);
    if (rc != SQLITE_ROW) break;
    // The pointer is null for an empty or NULL key, and a std::string must not be built from a
    // null pointer.
    const auto* bytes = sqlite3_column_blob(statement, 0);
    std::string key(bytes ? static_cast<const char*>(bytes) : "",
                    static_cast<std::size_t>(sqlite3_column_bytes(statement, 0)));
    if (sqlite3_column_type(statement, 0) != SQLITE_TEXT || !LooksLikeKey(key)) {
      survey.debris.insert(key);
      continue;
    }
    // The second scan meets most rows again; the first reading of a key stands.
    if (survey.readable.count(key) || survey.unreadable.count(key)) continue;
    std::string why;
    if (auto value = DecodeRow(statement, 1, why))
      survey.readable.emplace(std::move(key), std::move(*value));
    else
      survey.unreadable.emplace(std::move(key), why);
  }
  // Rows read before the error stay in the survey. The first damage text is kept, so a later scan
  // cannot replace the earlier reason.
  if (rc != SQLITE_DONE && rc != SQLITE_OK) {
    if (IsDamage(rc)) {
      if (survey.damage.empty()) survey.damage = ErrorText(db, rc);
    } else if (survey.failure == SQLITE_OK) {
      survey.failure = rc;
      survey.failureText = ErrorText(db, rc);
    }
  }
  sqlite3_finalize(statement);
}

}  // namespace

// Look at failure before relying on the maps: a scan stopped by a fault of the moment leaves only
// the rows read up to then.
Survey SurveyFile(sqlite3* db) {
  Survey survey;
  sqlite3_stmt* check = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(check);
    // The check answers with one row "ok", or with rows describing problems, of which the first is
    // enough. Having a row is a success, so rc is reset for the test below.
    if (rc == SQLITE_ROW) {
      const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
      if (!verdict || std::strcmp(verdict, "ok") != 0) survey.damage = verdict ? verdict : "failed its check";
      rc = SQLITE_OK;
    }
  }
  sqlite3_finalize(check);
  if (rc != SQLITE_OK && rc != SQLITE_DONE) {
    // A fault of the moment ends the survey here, while damage lets it go on to save what rows it
    // can.
    if (!IsDamage(rc)) {
      survey.failure = rc;
      survey.failureText = ErrorText(db, rc);
      return survey;
    }
    survey.damage = ErrorText(db, rc);
  }
  // SQLite refuses a file shorter than its header says (a truncated copy)
  // unless told to read what is there; only rows are read from here on.
  if (!survey.damage.empty()) sqlite3_exec(db, "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr);

  // The schema must be exactly the game's one table: anything else (another
  // program's tables, a view or a trigger planted in the file) is not a store
  // the game can trust or write.
  sqlite3_stmt* schema = nullptr;
  rc = sqlite3_prepare_v2(db, "SELECT type, name, sql FROM sqlite_schema", -1, &schema, nullptr);
  int objects = 0;
  bool ours = false, prefsTable = false;
  while (rc == SQLITE_OK && (rc = sqlite3_step(schema)) == SQLITE_ROW) {
    auto column = [&](int i) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(schema, i));
      return std::string(text ? text : "");
    };
    ++objects;
    const bool table = column(0) == "table" && column(1) == "prefs";
    prefsTable |= table;
    // The definition is compared as text, so a table with the same columns but other spacing or
    // constraints is not ours.
    ours |= table && column(2) == tableSql;
    rc = SQLITE_OK;
  }
  if (rc == SQLITE_DONE) rc = SQLITE_OK;
  sqlite3_finalize(schema);
  if (rc != SQLITE_OK) {
    if (IsDamage(rc)) {
      if (survey.damage.empty()) survey.damage = ErrorText(db, rc);
    } else {
      survey.failure = rc;
      survey.failureText = ErrorText(db, rc);
    }
    return survey;
  }
  // An empty database is a store that was made but never written (an older
  // version stopped between making the file and its first commit).
  if (objects == 0) return survey;
  if (!prefsTable) {
    if (survey.damage.empty()) survey.damage = "it holds no saved progress";
    return survey;
  }
  if (!ours || objects != 1) {
    if (survey.damage.empty()) survey.damage = "its layout is not the game's";
    // Whatever of it can be read as rows of ours is still carried over; a
    // layout the rows cannot be read from (a view, other columns) yields none.
  }
  ScanRows(db, "SELECT key, type, int_value, text_value FROM prefs ORDER BY key", survey);
  // With keys a to e and the page holding c damaged, the first scan can yield a and b, and this
  // one e and d.
  if (survey.failure == SQLITE_OK)
    ScanRows(db, "SELECT key, type, int_value, text_value FROM prefs ORDER BY key DESC", survey);
  // One bad row marks the whole file damaged even when its pages passed the check; the good rows
  // remain in readable.
  if (survey.damage.empty() && (!survey.unreadable.empty() || !survey.debris.empty()))
    survey.damage = "some values cannot be read";
  return survey;
}


namespace {

std::string ReadFile(const fs::path& path) {
  std::string bytes;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  char buffer[65536];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(got));
  ::close(fd);
  return bytes;
}

std::uint32_t BigEndian32(const std::string& bytes, std::size_t at) {
  // Going through unsigned char stops a byte such as 0xff from being sign-extended over its
  // neighbours.
  const auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])); };
  return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

// The log's running checksum (two 32-bit sums over pairs of words, in the
// byte order the header's magic number names).
struct Checksum {
  std::uint32_t s1 = 0, s2 = 0;
  // The sums carry on from call to call, which is what chains each frame to those before it. From
  // zero, the words 1 and 2 give s1 = 1, s2 = 3; then 3 and 4 give s1 = 7, s2 = 14. Overflow wraps
  // by design. Leftover bytes short of eight are skipped, so sizes should be multiples of eight.
  void Add(const std::string& bytes, std::size_t at, std::size_t size, bool bigEndian) {
    for (std::size_t i = at; i + 8 <= at + size; i += 8) {
      std::uint32_t x0 = BigEndian32(bytes, i), x1 = BigEndian32(bytes, i + 4);
      if (!bigEndian) {
        x0 = __builtin_bswap32(x0);
        x1 = __builtin_bswap32(x1);
      }
      s1 += x0 + s2;
      s2 += x1 + s1;
    }
  }
};

// The lowest bit is left clear here because it tells the checksum's byte order, so CheckLog masks
// it out before comparing.
constexpr std::uint32_t walMagic = 0x377f0682;
constexpr std::uint32_t walVersion = 3007000;
constexpr std::size_t walHeader = 32;
constexpr std::size_t frameHeader = 24;

}  // namespace

Survey SurveyWithoutLog(const fs::path& file) {
  Survey survey;
  std::string bytes = ReadFile(file);
  // Bytes 18 and 19 say the file is in WAL mode; as a plain database image in
  // memory SQLite reads the file's own pages and nothing else.
  if (bytes.size() >= 100 && bytes[18] == 2 && bytes[19] == 2) bytes[18] = bytes[19] = 1;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr) != SQLITE_OK) {
    // SQLite usually hands back a connection even when opening fails, and it must still be closed.
    sqlite3_close(db);
    survey.damage = "it could not be read";
    return survey;
  }
  // SQLITE_DESERIALIZE_FREEONCLOSE gives this buffer to SQLite, which frees it even if the call
  // fails, so it must come from SQLite's allocator and not be freed here. Asking for at least one
  // byte makes null mean out of memory.
  auto* image = static_cast<unsigned char*>(sqlite3_malloc64(bytes.size() ? bytes.size() : 1));
  if (image && !bytes.empty()) std::memcpy(image, bytes.data(), bytes.size());
  const int rc = image ? sqlite3_deserialize(db, "main", image, static_cast<sqlite3_int64>(bytes.size()),
                                             static_cast<sqlite3_int64>(bytes.size()),
                                             SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY)
                       : SQLITE_NOMEM;
  if (rc == SQLITE_OK) {
    // Set before the survey runs its queries, so that a view named prefs fails to open instead of
    // running its own SQL.
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    survey = SurveyFile(db);
  } else {
    survey.damage = ErrorText(db, rc);
  }
  sqlite3_close(db);
  return survey;
}

std::uint32_t PageSize(const fs::path& file) {
  unsigned char header[18];
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  const ssize_t got = ::pread(fd, header, sizeof header, 0);
  ::close(fd);
  if (got != static_cast<ssize_t>(sizeof header)) return 0;
  const std::uint32_t size = static_cast<std::uint32_t>(header[16]) << 8 | header[17];
  // 65536 does not fit the two-byte field, so the format stores it as 1; the bytes 0x10 0x00 mean
  // 4096.
  return size == 1 ? 65536 : size;
}

// The log is read a frame at a time: a log grown huge (a writer that never
// let the worker empty it) costs time here, never memory.
LogCheck CheckLog(const fs::path& wal, std::uint32_t databasePageSize, const std::optional<std::string>& recorded) {
  LogCheck check;
  // O_NONBLOCK keeps the open from hanging on a pipe of that name, which the regular-file test
  // then passes over.
  const int fd = ::open(wal.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return check;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0) {
    ::close(fd);
    return check;
  }
  const auto size = static_cast<std::uint64_t>(info.st_size);
  auto readAt = [&](std::string& into, std::size_t amount, std::uint64_t offset) {
    into.resize(amount);
    std::size_t got = 0;
    // pread may return fewer bytes than asked, so it is repeated until the amount is complete, or
    // an error or the end of the file stops it.
    while (got < amount) {
      const ssize_t n = ::pread(fd, into.data() + got, amount - got, static_cast<off_t>(offset + got));
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    return got == amount;
  };
  std::string header;
  if (size < walHeader || !readAt(header, walHeader, 0)) {
    ::close(fd);
    check.damage = "its write-ahead log is cut short";
    return check;
  }
  const std::uint32_t magic = BigEndian32(header, 0);
  const std::uint32_t pageSize = BigEndian32(header, 8);
  const bool bigEndian = (magic & 1) != 0;
  Checksum sum;
  // The header's checksum covers its first 24 bytes, and the same sums go on as the starting point
  // for the first frame.
  sum.Add(header, 0, 24, bigEndian);
  // A power of two shares no bit with the number below it: 4096 & 4095 is 0, while 4097 & 4096 is
  // not. The upper limit also bounds the frame buffer.
  const bool pageSizeValid = pageSize >= 512 && pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0;
  if ((magic & ~1u) != walMagic || BigEndian32(header, 4) != walVersion || !pageSizeValid ||
      sum.s1 != BigEndian32(header, 24) || sum.s2 != BigEndian32(header, 28)) {
    ::close(fd);
    check.damage = "its write-ahead log has a damaged header";
    return check;
  }
  // Zero is PageSize's answer for a file without a full header, and then there is nothing to
  // compare.
  if (databasePageSize != 0 && databasePageSize != pageSize) {
    ::close(fd);
    check.damage = "its write-ahead log belongs to another database";
    return check;
  }
  // Compared only once the header has proved intact, so a broken header is not reported as
  // foreign. A "none" note matches no header, so a log with a valid one is foreign then.
  if (recorded && *recorded != LogIdText(reinterpret_cast<const unsigned char*>(header.data()))) {
    ::close(fd);
    check.foreign = true;
    check.damage = "its write-ahead log belongs to another save or is older than it";
    return check;
  }
  const std::uint32_t salt1 = BigEndian32(header, 16), salt2 = BigEndian32(header, 20);
  bool chainBroken = false;
  std::string frame;
  const std::uint64_t frameSize = frameHeader + pageSize;
  // A partial frame at the end is ignored. With 4096-byte pages a frame takes 4120 bytes, so a
  // 9000-byte log has frames at 32 and 4152, and the 728 bytes from 8272 on are not looked at.
  for (std::uint64_t at = walHeader; at + frameSize <= size; at += frameSize) {
    if (!readAt(frame, static_cast<std::size_t>(frameSize), at)) break;
    // SQLite starts a log again from the top with new salts, so frames with other salts are
    // leftovers of an earlier round, not lost writes.
    const bool ofThisLog = BigEndian32(frame, 8) == salt1 && BigEndian32(frame, 12) == salt2;
    // This word holds the database's size in pages after a commit, and zero in a frame that does
    // not end a transaction.
    const bool commit = BigEndian32(frame, 4) != 0;
    if (!chainBroken) {
      // Worked out on a copy, so sum moves on only when the frame proves good.
      Checksum next = sum;
      next.Add(frame, 0, 8, bigEndian);
      next.Add(frame, frameHeader, pageSize, bigEndian);
      if (ofThisLog && BigEndian32(frame, 0) != 0 && next.s1 == BigEndian32(frame, 16) &&
          next.s2 == BigEndian32(frame, 20)) {
        sum = next;
        check.commits |= commit;
        continue;
      }
      // Later checksums build on this frame's, so the chain cannot resume. The breaking frame
      // itself is not reported, since a kill in mid-write leaves just such a frame; only a commit
      // after it counts as damage.
      chainBroken = true;
      continue;
    }
    // Frames of this log past the break: a commit among them was a write the
    // game was told had been saved.
    if (ofThisLog && commit) {
      check.damage = "its write-ahead log is damaged, and saved writes in it cannot be applied";
      break;
    }
  }
  ::close(fd);
  return check;
}

fs::path LogIdPath(const fs::path& file) { return WithSuffix(file, ".logid"); }

std::string LogIdText(const unsigned char* header) {
  if (!header) return "none\n";
  auto word = [&](int at) {
    return static_cast<unsigned>(header[at]) << 24 | static_cast<unsigned>(header[at + 1]) << 16 |
           static_cast<unsigned>(header[at + 2]) << 8 | static_cast<unsigned>(header[at + 3]);
  };
  char text[40];
  // The fixed widths make the note 31 characters long with its newline, the length RecordedLogId
  // insists on.
  std::snprintf(text, sizeof text, "log %08x %08x %08x\n", word(12), word(16), word(20));
  return text;
}

bool RecordLogId(const fs::path& file, const std::string& text) {
  if (DiskFull()) {
    errno = ENOSPC;
    return false;
  }
  const fs::path note = LogIdPath(file), made = WithSuffix(note, ".new");
  // Made afresh, never through a link planted in its place.
  int fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  // A temporary file left by an interrupted run is removed and the creation tried once more.
  if (fd < 0 && errno == EEXIST && ::unlink(made.c_str()) == 0)
    fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::fchmod(fd, 0600);
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  // Saved at once because close may change errno.
  const int writeError = errno;
  ::close(fd);
  // The rename replaces the old note in one step, so a reader finds either the old note or the new
  // one whole.
  if (!written || ::rename(made.c_str(), note.c_str()) != 0) {
    const int error = written ? errno : writeError;
    ::unlink(made.c_str());
    // A short write need not set errno, so EIO stands in to keep the promise that errno is set on
    // failure.
    errno = error ? error : EIO;
    return false;
  }
  return true;
}

std::optional<std::string> RecordedLogId(const fs::path& file) {
  const int fd = ::open(LogIdPath(file).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  // Larger than a valid note, so that one with extra text after it shows up as too long.
  char text[64];
  const ssize_t got = ::read(fd, text, sizeof text);
  ::close(fd);
  if (got <= 0) return std::nullopt;
  std::string note(text, static_cast<std::size_t>(got));
  unsigned a, b, c;
  char end;
  // The final %c must take the newline, which makes four conversions. A note that fails this
  // counts as absent, and CheckLog, given no note, skips its test for a foreign log.
  if (note == "none\n" || (note.size() == 31 && std::sscanf(note.c_str(), "log %8x %8x %8x%c", &a, &b, &c, &end) == 4 &&
                           end == '\n'))
    return note;
  return std::nullopt;
}

}  // namespace engine::prefs
