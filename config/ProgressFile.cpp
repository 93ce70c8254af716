#include "config/ProgressFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

#include "engine/Identity.h"
#include "engine/Log.h"
#include "engine/prefs/PrefStore.h"

namespace config {

namespace fs = std::filesystem;
using json = nlohmann::json;
using engine::PrefStore;

namespace {

std::string Checksum(const json& body) {
  const std::string text = body.dump(-1, ' ', false, json::error_handler_t::replace);
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return hex;
}

std::string GameId() { return engine::AppIdentity::Get().appId; }

json Document(const std::vector<PrefStore::Entry>& entries) {
  json values = json::array();
  for (const auto& entry : entries) {
    json item = {{"key", entry.key}};
    if (const auto* number = std::get_if<std::int32_t>(&entry.value)) {
      item["type"] = "int";
      item["value"] = *number;
    } else {
      item["type"] = "string";
      item["value"] = std::get<std::string>(entry.value);
    }
    values.push_back(std::move(item));
  }
  json doc = {{"format", ProgressFile::formatVersion}, {"game", GameId()}, {"values", std::move(values)}};
  doc["checksum"] = Checksum(doc);
  return doc;
}

// Writes text to path through a private temporary file renamed over it, so
// a reader never sees half a file and an old file is replaced whole.
bool WritePrivate(const fs::path& path, const std::string& text, std::string& why) {
  const fs::path part = fs::path(path.string() + ".part");
  ::unlink(part.c_str());
  const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      why = n < 0 ? std::strerror(errno) : "nothing could be written";
      ::close(fd);
      ::unlink(part.c_str());
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    why = std::strerror(errno);
    ::unlink(part.c_str());
    return false;
  }
  if (::rename(part.c_str(), path.c_str()) != 0) {
    why = std::strerror(errno);
    ::unlink(part.c_str());
    return false;
  }
  return true;
}

// Reads at most limit + 1 bytes of a regular file (so an oversized one is
// told apart without reading it all).
bool ReadBounded(const fs::path& path, std::uintmax_t limit, std::string& text, std::string& why) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    why = errno == ENOENT ? "there is no file " + path.string() : "cannot open " + path.string() + " (" +
                                                                      std::strerror(errno) + ")";
    return false;
  }
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    why = path.string() + " is not a file";
    return false;
  }
  text.clear();
  char buffer[16384];
  while (text.size() <= limit) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = "cannot read " + path.string() + " (" + std::strerror(errno) + ")";
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return true;
}

std::string Stamp() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
  return text;
}

// The checked values of a sound document, or why it is not one.
std::string Parse(const std::string& text, std::vector<PrefStore::Entry>& entries) {
  if (text.size() > ProgressFile::maxBytes) return "it is too large to be saved progress";
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return "it is not a saved progress file";
  const auto game = doc.find("game");
  const auto format = doc.find("format");
  if (game == doc.end() || !game->is_string() || format == doc.end() || !format->is_number_integer())
    return "it is not a saved progress file";
  if (game->get<std::string>() != GameId()) return "it is another game's file";
  if (format->get<std::int64_t>() > ProgressFile::formatVersion)
    return "it comes from a newer version of the game";
  if (format->get<std::int64_t>() < 1) return "it is not a saved progress file";
  const auto checksum = doc.find("checksum");
  if (checksum == doc.end() || !checksum->is_string()) return "it is damaged (it has no checksum)";
  const std::string claimed = checksum->get<std::string>();
  doc.erase("checksum");
  if (claimed != Checksum(doc)) return "it is damaged (its checksum does not match)";
  const auto values = doc.find("values");
  if (values == doc.end() || !values->is_array()) return "it is damaged (it has no list of values)";
  if (values->size() > ProgressFile::maxValues) return "it holds too many values";
  std::set<std::string> seen;
  entries.clear();
  for (const json& item : *values) {
    if (!item.is_object() || !item.contains("key") || !item["key"].is_string() || !item.contains("type") ||
        !item.contains("value"))
      return "it is damaged (a value is not a key, a type and a value)";
    const std::string key = item["key"].get<std::string>();
    if (key.empty() || key.size() > ProgressFile::maxKeyLength) return "it is damaged (a key is empty or too long)";
    if (!seen.insert(key).second) return "it is damaged (" + key + " appears twice)";
    const json& type = item["type"];
    const json& value = item["value"];
    if (type == "int") {
      if (!value.is_number_integer() || value.get<std::int64_t>() < INT32_MIN || value.get<std::int64_t>() > INT32_MAX)
        return "it is damaged (" + key + " should be a whole number)";
      entries.push_back({key, static_cast<std::int32_t>(value.get<std::int64_t>())});
    } else if (type == "string") {
      if (!value.is_string()) return "it is damaged (" + key + " should be text)";
      if (value.get_ref<const std::string&>().size() > ProgressFile::maxStringLength)
        return "it is damaged (" + key + " is too long)";
      entries.push_back({key, value.get<std::string>()});
    } else {
      return "it is damaged (" + key + " has an unknown type)";
    }
  }
  return {};
}

}  // namespace

std::string ProgressFile::Text() { return Document(PrefStore::Get().All()).dump(1, '\t', false, json::error_handler_t::replace) + "\n"; }

ProgressFile::Result ProgressFile::Export(const fs::path& path) {
  Result result;
  const std::vector<PrefStore::Entry> entries = PrefStore::Get().All();
  std::string why;
  // On a fresh install with no documents folder the save folder is not made
  // yet: make it, as the first save would.
  std::error_code ec;
  if (path.has_parent_path() && path.parent_path() == PrefStore::Get().Directory())
    fs::create_directories(path.parent_path(), ec);
  if (!WritePrivate(path, Document(entries).dump(1, '\t', false, json::error_handler_t::replace) + "\n", why)) {
    result.message = "Could not save your progress to " + path.string() + " (" + why + ")";
    result.note = "Could not save your progress (" + why + ")\nto " + path.string();
    engine::Log::Error(result.message);
    return result;
  }
  result.ok = true;
  result.values = static_cast<int>(entries.size());
  result.message = "Progress saved to " + path.string();
  result.note = "Progress saved to\n" + path.string();
  engine::Log::Info(result.message);
  return result;
}

std::string ProgressFile::Check(const std::string& text) {
  std::vector<PrefStore::Entry> entries;
  return Parse(text, entries);
}

ProgressFile::Result ProgressFile::Import(const fs::path& path) {
  Result result;
  auto refuse = [&](const std::string& why) {
    result.message = "Progress not imported: " + why + ". Nothing was changed.";
    result.note = "Progress not imported: " + why + ".\nNothing was changed.";
    engine::Log::Warning(result.message);
    return result;
  };
  std::string text, why;
  if (!ReadBounded(path, maxBytes, text, why)) return refuse(why);
  std::vector<PrefStore::Entry> entries;
  if (std::string problem = Parse(text, entries); !problem.empty()) return refuse(path.filename().string() + ": " + problem);

  // The progress it replaces is kept beside the saves first, in this same
  // format, so importing that copy puts it back.
  PrefStore& store = PrefStore::Get();
  const fs::path folder = store.Directory();
  std::error_code ec;
  fs::create_directories(folder, ec);
  const fs::path copy = folder / ("skydart-progress.before-import-" + Stamp() + ".json");
  if (!WritePrivate(copy, Document(store.All()).dump(1, '\t', false, json::error_handler_t::replace) + "\n", why))
    return refuse("a copy of your progress could not be kept (" + why + ")");

  store.BeginTransaction();
  try {
    store.DeleteAll();
    for (const auto& entry : entries) {
      if (const auto* number = std::get_if<std::int32_t>(&entry.value))
        store.SetInt(entry.key, *number);
      else
        store.SetString(entry.key, std::get<std::string>(entry.value));
    }
  } catch (...) {
    store.AbandonTransaction();
    return refuse("the saves could not be written");
  }
  store.CommitTransaction();
  store.Flush();
  result.ok = true;
  result.copy = copy;
  result.values = static_cast<int>(entries.size());
  result.message = "Progress imported (" + std::to_string(entries.size()) + " values); the old one is kept as " +
                   copy.filename().string();
  result.note = "Progress imported: " + std::to_string(entries.size()) +
                " values.\nYour old progress is kept in the save folder.";
  if (const auto status = store.Status(); !status.saving) {
    result.saved = false;
    result.message += "; it is not saved yet (" + status.problem + ")";
    result.note = "Progress imported, but not saved yet:\n" + status.problem + ".";
  }
  engine::Log::Info(result.message + " in " + folder.string());
  return result;
}

fs::path ProgressFile::DefaultPath() {
  std::error_code ec;
  if (const char* docs = std::getenv("XDG_DOCUMENTS_DIR"); docs && *docs && fs::is_directory(docs, ec))
    return fs::path(docs) / FileName;
  if (const char* home = std::getenv("HOME"); home && *home && fs::is_directory(fs::path(home) / "Documents", ec))
    return fs::path(home) / "Documents" / FileName;
  return PrefStore::Get().Directory() / FileName;
}

}  // namespace config
