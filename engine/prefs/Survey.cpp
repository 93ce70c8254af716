#include "engine/prefs/Survey.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "engine/prefs/FileLayer.h"

namespace engine::prefs {

bool IsDamage(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string ErrorText(sqlite3* db, int rc) {
  std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  if (text.empty() || text == "not an error") text = sqlite3_errstr(rc);
  return text;
}

fs::path WithSuffix(const fs::path& path, const std::string& suffix) {
  fs::path result = path;
  result += suffix;
  return result;
}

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
  for (int n = 2; Exists(candidate) || Exists(WithSuffix(candidate, "-wal")); ++n)
    candidate = WithSuffix(base, "-" + std::to_string(n));
  return candidate;
}

bool CreatePrivateFile(const fs::path& path, std::string& why) {
  if (DiskFull()) {
    why = std::strerror(ENOSPC);
    return false;
  }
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
  if (dir.has_parent_path()) fs::create_directories(dir.parent_path(), ec);
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    why = std::strerror(errno);
    return false;
  }
  ::chmod(dir.c_str(), 0700);
  return true;
}

void BindText(sqlite3_stmt* statement, int index, const std::string& text) {
  sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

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
    return Value(std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(row, first + 2))));
  }
  why = "an unknown type " + std::to_string(type);
  return std::nullopt;
}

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
  for (unsigned char c : key)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

void ScanRows(sqlite3* db, const char* sql, Survey& survey) {
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  while (rc == SQLITE_OK || rc == SQLITE_ROW) {
    rc = sqlite3_step(statement);
    if (rc != SQLITE_ROW) break;
    const auto* bytes = sqlite3_column_blob(statement, 0);
    std::string key(bytes ? static_cast<const char*>(bytes) : "",
                    static_cast<std::size_t>(sqlite3_column_bytes(statement, 0)));
    if (sqlite3_column_type(statement, 0) != SQLITE_TEXT || !LooksLikeKey(key)) {
      survey.debris.insert(key);
      continue;
    }
    if (survey.readable.count(key) || survey.unreadable.count(key)) continue;
    std::string why;
    if (auto value = DecodeRow(statement, 1, why))
      survey.readable.emplace(std::move(key), std::move(*value));
    else
      survey.unreadable.emplace(std::move(key), why);
  }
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

Survey SurveyFile(sqlite3* db) {
  Survey survey;
  sqlite3_stmt* check = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(check);
    if (rc == SQLITE_ROW) {
      const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
      if (!verdict || std::strcmp(verdict, "ok") != 0) survey.damage = verdict ? verdict : "failed its check";
      rc = SQLITE_OK;
    }
  }
  sqlite3_finalize(check);
  if (rc != SQLITE_OK && rc != SQLITE_DONE) {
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

  sqlite3_stmt* schema = nullptr;
  rc = sqlite3_prepare_v2(db, "SELECT count(*), count(CASE WHEN name = 'prefs' THEN 1 END) FROM sqlite_schema", -1,
                          &schema, nullptr);
  int objects = 0, prefsTables = 0;
  if (rc == SQLITE_OK && (rc = sqlite3_step(schema)) == SQLITE_ROW) {
    objects = sqlite3_column_int(schema, 0);
    prefsTables = sqlite3_column_int(schema, 1);
    rc = SQLITE_OK;
  }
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
  // An empty database is a store that was made but never written (the
  // process stopped between making the file and its first commit).
  if (objects == 0) return survey;
  if (prefsTables == 0) {
    if (survey.damage.empty()) survey.damage = "it holds no saved progress";
    return survey;
  }
  ScanRows(db, "SELECT key, type, int_value, text_value FROM prefs ORDER BY key", survey);
  if (survey.failure == SQLITE_OK)
    ScanRows(db, "SELECT key, type, int_value, text_value FROM prefs ORDER BY key DESC", survey);
  if (survey.damage.empty() && (!survey.unreadable.empty() || !survey.debris.empty()))
    survey.damage = "some values cannot be read";
  return survey;
}


}  // namespace engine::prefs
