#include "config/ProgressFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <optional>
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

// A kept flight as the file carries it: its name in the flights folder and
// its bytes.
struct Flight {
  std::string name;
  std::string bytes;
};

// The folder the game keeps its best flights in, beside the saves.
fs::path FlightsFolder() {
  fs::path dir = PrefStore::Get().Directory();
  if (dir.empty()) dir = PrefStore::DefaultDirectory();
  return dir / "flights";
}

// A name the game itself gives a kept flight ("best-None.skyflight",
// "daily-2026-12-25.skyflight"): letters, digits, '-', '_' and '.', never a
// path. Anything else in a file is refused, so an import writes nowhere but
// the flights folder.
bool IsFlightName(const std::string& name) {
  static const std::string suffix = ".skyflight";
  if (name.size() <= suffix.size() || name.size() > ProgressFile::maxKeyLength) return false;
  if (name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) return false;
  if (name.front() == '.' || name.find("..") != std::string::npos) return false;
  for (unsigned char c : name)
    if (!std::isalnum(c) && c != '-' && c != '_' && c != '.') return false;
  return true;
}

constexpr char base64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64(const std::string& bytes) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t word = 0;
    for (std::size_t k = 0; k < 3; ++k)
      word = word << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    for (std::size_t k = 0; k < 4; ++k)
      text += k <= n ? base64Digits[(word >> (18 - 6 * k)) & 63] : '=';
  }
  return text;
}

// The bytes of base64 text, or nothing when it is not well formed.
std::optional<std::string> FromBase64(const std::string& text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    std::uint32_t word = 0;
    int pad = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const char c = text[i + k];
      const char* at = c ? std::strchr(base64Digits, c) : nullptr;
      if (c == '=' && i + 4 == text.size() && k >= 2) {
        ++pad;
        word <<= 6;
        continue;
      }
      if (!at || pad > 0) return std::nullopt;
      word = word << 6 | static_cast<std::uint32_t>(at - base64Digits);
    }
    for (int k = 0; k < 3 - pad; ++k) bytes += static_cast<char>((word >> (16 - 8 * k)) & 0xff);
  }
  return bytes;
}

// The kept flights as they are now, in name order. A flight that cannot be
// read is left out of an export rather than failing it.
std::vector<Flight> KeptFlights() {
  std::vector<Flight> flights;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(FlightsFolder(), ec)) {
    const std::string name = entry.path().filename().string();
    if (!IsFlightName(name) || !entry.is_regular_file(ec)) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.bad() && bytes.size() <= ProgressFile::maxFlightBytes) flights.push_back({name, std::move(bytes)});
  }
  std::sort(flights.begin(), flights.end(), [](const Flight& a, const Flight& b) { return a.name < b.name; });
  return flights;
}

json Document(const std::vector<PrefStore::Entry>& entries, const std::vector<Flight>& flights) {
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
  json kept = json::array();
  for (const Flight& flight : flights) kept.push_back({{"name", flight.name}, {"data", Base64(flight.bytes)}});
  json doc = {{"format", ProgressFile::formatVersion},
              {"game", GameId()},
              {"values", std::move(values)},
              {"flights", std::move(kept)}};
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

// The checked values (and, from the second format on, the kept flights) of a
// sound document, or why it is not one. A first-format file has no flights:
// `flights` is then empty and `hasFlights` false.
std::string Parse(const std::string& text, std::vector<PrefStore::Entry>& entries, std::vector<Flight>& flights,
                  bool& hasFlights) {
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
  flights.clear();
  hasFlights = format->get<std::int64_t>() >= 2;
  if (!hasFlights) return {};
  const auto kept = doc.find("flights");
  if (kept == doc.end() || !kept->is_array()) return "it is damaged (it has no list of flights)";
  if (kept->size() > ProgressFile::maxValues) return "it holds too many flights";
  std::set<std::string> names;
  for (const json& item : *kept) {
    if (!item.is_object() || !item.contains("name") || !item["name"].is_string() || !item.contains("data") ||
        !item["data"].is_string())
      return "it is damaged (a flight is not a name and its data)";
    const std::string name = item["name"].get<std::string>();
    if (!IsFlightName(name)) return "it is damaged (a flight's name is not one the game gives)";
    if (!names.insert(name).second) return "it is damaged (" + name + " appears twice)";
    auto bytes = FromBase64(item["data"].get<std::string>());
    if (!bytes) return "it is damaged (" + name + " is not well formed)";
    if (bytes->size() > ProgressFile::maxFlightBytes) return "it is damaged (" + name + " is too large)";
    flights.push_back({name, std::move(*bytes)});
  }
  return {};
}

}  // namespace

std::string ProgressFile::Text() { return Document(PrefStore::Get().All(), KeptFlights()).dump(1, '\t', false, json::error_handler_t::replace) + "\n"; }

ProgressFile::Result ProgressFile::Export(const fs::path& path) {
  Result result;
  const std::vector<PrefStore::Entry> entries = PrefStore::Get().All();
  const std::vector<Flight> flights = KeptFlights();
  std::string why;
  // On a fresh install with no documents folder the save folder is not made
  // yet: make it, as the first save would.
  std::error_code ec;
  if (path.has_parent_path() && path.parent_path() == PrefStore::Get().Directory())
    fs::create_directories(path.parent_path(), ec);
  if (!WritePrivate(path, Document(entries, flights).dump(1, '\t', false, json::error_handler_t::replace) + "\n", why)) {
    result.message = "Could not save your progress to " + path.string() + " (" + why + ")";
    result.note = "Could not save your progress (" + why + ")\nto " + path.string();
    engine::Log::Error(result.message);
    return result;
  }
  result.ok = true;
  result.values = static_cast<int>(entries.size());
  result.flights = static_cast<int>(flights.size());
  result.message = "Progress saved to " + path.string();
  result.note = "Progress saved to\n" + path.string();
  engine::Log::Info(result.message);
  return result;
}

std::string ProgressFile::Check(const std::string& text) {
  std::vector<PrefStore::Entry> entries;
  std::vector<Flight> flights;
  bool hasFlights = false;
  return Parse(text, entries, flights, hasFlights);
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
  std::vector<Flight> flights;
  bool hasFlights = false;
  if (std::string problem = Parse(text, entries, flights, hasFlights); !problem.empty())
    return refuse(path.filename().string() + ": " + problem);

  // A second copy of the game on this save saves nothing and keeps no
  // flights: the values would be dropped when the first copy quits, and the
  // file's flights would replace the first copy's own. It changes nothing.
  PrefStore& store = PrefStore::Get();
  if (store.Status().guest) return refuse("another copy of the game is using this save");

  // The progress it replaces is kept beside the saves first, in this same
  // format, so importing that copy puts it back.
  const fs::path folder = store.Directory();
  std::error_code ec;
  fs::create_directories(folder, ec);
  const fs::path copy = folder / ("skydart-progress.before-import-" + Stamp() + ".json");
  const std::vector<Flight> before = KeptFlights();
  if (!WritePrivate(copy, Document(store.All(), before).dump(1, '\t', false, json::error_handler_t::replace) + "\n",
                    why))
    return refuse("a copy of your progress could not be kept (" + why + ")");

  // A file with flights brings its own set: each is written beside its
  // final name first, so a full disk refuses the import before any value
  // changes; they take their places once the values are in. A first-format
  // file says nothing of flights and leaves them as they are.
  const fs::path flightsFolder = FlightsFolder();
  auto staged = [&](const Flight& flight) { return flightsFolder / (flight.name + ".import"); };
  auto dropStaged = [&] {
    for (const Flight& flight : flights) ::unlink(staged(flight).c_str());
  };
  if (hasFlights && !flights.empty()) {
    fs::create_directories(flightsFolder, ec);
    for (const Flight& flight : flights)
      if (!WritePrivate(staged(flight), flight.bytes, why)) {
        dropStaged();
        return refuse("the flights could not be written (" + why + ")");
      }
  }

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
    dropStaged();
    return refuse("the saves could not be written");
  }
  store.CommitTransaction();
  store.Flush();
  if (hasFlights) {
    std::set<std::string> incoming;
    for (const Flight& flight : flights) {
      incoming.insert(flight.name);
      ::rename(staged(flight).c_str(), (flightsFolder / flight.name).c_str());
    }
    // The flights the file does not have go: they are in the kept copy.
    for (const Flight& flight : before)
      if (!incoming.contains(flight.name)) ::unlink((flightsFolder / flight.name).c_str());
  }
  result.ok = true;
  result.copy = copy;
  result.values = static_cast<int>(entries.size());
  result.flights = static_cast<int>(flights.size());
  result.message = "Progress imported (" + std::to_string(entries.size()) + " values, " +
                   std::to_string(flights.size()) + " flights); the old one is kept as " +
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
